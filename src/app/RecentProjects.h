#pragma once

#include <QString>
#include <QStringList>

class TVQRegIniFile;

// The projects opened or saved last, the latest first, kept in the settings
// store (section "Projekte", "Datei1" ... "Datei8").
class TRecentProjects {
public:
    static constexpr int MaxCount = 8;

    explicit TRecentProjects(TVQRegIniFile& settings);

    QStringList Files() const;
    // To the front (once: an entry naming the same file goes), the list cut
    // to MaxCount.
    void Add(const QString& file);
    void Remove(const QString& file);

private:
    void Store(const QStringList& files);

    TVQRegIniFile& FSettings;
};
