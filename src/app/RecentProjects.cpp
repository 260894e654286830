/*
 * Keeps the recent-projects list in the settings store as numbered keys. Add and Remove read the
 * whole list through Files, change it, and write it all back through Store.
 */
#include "app/RecentProjects.h"

#include "base/VQRegistry.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Projekte");

QString KeyOf(int i)
{
    return QStringLiteral("Datei") + QString::number(i + 1);
}

// Relative names would change meaning with the working folder.
QString Normalized(const QString& file)
{
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

TRecentProjects::TRecentProjects(TVQRegIniFile& settings)
    : FSettings(settings)
{
}

QStringList TRecentProjects::Files() const
{
    QStringList files;
    for (int i = 0; i < MaxCount; ++i) {
        // Empty keys and repeated names are skipped, so gaps in the numbering do not leave holes
        // in the list.
        const QString f = FSettings.ReadString(kSection, KeyOf(i), QString());
        if (!f.isEmpty() && !files.contains(f))
            files << f;
    }
    return files;
}

void TRecentProjects::Add(const QString& file)
{
    if (file.isEmpty())
        return;
    const QString entry = Normalized(file);
    QStringList files = Files();
    files.removeAll(entry);
    files.prepend(entry);
    Store(files.mid(0, MaxCount));
}

void TRecentProjects::Remove(const QString& file)
{
    QStringList files = Files();
    files.removeAll(Normalized(file));
    // Removes both the absolute form and the name as given, so an entry stored either way goes.
    files.removeAll(file);
    Store(files);
}

void TRecentProjects::Store(const QStringList& files)
{
    // Keys beyond the list are deleted, so a shorter list leaves no old entries behind.
    for (int i = 0; i < MaxCount; ++i) {
        if (i < files.size())
            FSettings.WriteString(kSection, KeyOf(i), files[i]);
        else
            FSettings.DeleteKey(kSection, KeyOf(i));
    }
}
