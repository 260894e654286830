#pragma once

#include <QString>

// The value the settings hold when no folder was ever stored.
inline constexpr const char* NoStoredFolder = "xyxy";

// Where a folder tree starts for a stored folder: the folder itself when it
// can be opened, else the user's documents folder, else his home.
QString StartFolderFor(const QString& stored);

// The stored start folder under the setting name ("BaseDir",
// "ClipartBaseDir") of the settings' root section, and storing the
// folder shown at the end (nothing for an empty folder).
QString ReadStartFolder(const QString& settingName);
void WriteStartFolder(const QString& settingName, const QString& folder);
