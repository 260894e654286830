#pragma once

#include <QString>

// The manual beside the program: "<name up to its first dot>_<language>.pdf",
// else the German one, else "<name without its extension>.pdf"; empty when
// none of them exists.
QString FindManual(const QString& programFile, const QString& languageCode, const QString& germanCode);
