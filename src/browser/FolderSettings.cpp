/*
 * Turns a stored setting into a folder that a tree can start from, falling back to the documents
 * folder and then home. It also writes the folder shown at the end back under a setting name in
 * the settings' root section.
 */
#include "browser/FolderSettings.h"

#include "base/VQRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool CanOpen(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace

QString StartFolderFor(const QString& stored)
{
    // The sentinel value skips the filesystem check; a relative stored path is made absolute and
    // cleaned.
    if (stored != QLatin1String(NoStoredFolder) && CanOpen(stored))
        return QDir::cleanPath(QFileInfo(stored).absoluteFilePath());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (CanOpen(documents))
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

QString ReadStartFolder(const QString& settingName)
{
    return StartFolderFor(VQRegistry().ReadString(QString(), settingName, QString::fromLatin1(NoStoredFolder)));
}

void WriteStartFolder(const QString& settingName, const QString& folder)
{
    if (!folder.isEmpty())
        VQRegistry().WriteString(QString(), settingName, folder);
}
