/*
 * Finds the per-user data folder and moves old data files out of the program folder into it.
 * GetDataFile passes both folders to GetDataFileIn, which does the move. GetDataFileIn returns the
 * data-folder path whether or not a move happened.
 */
#include "base/DataFolder.h"

#include "base/VQRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString ProgramFolder()
{
    // Without an application object the current directory is used.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool SameContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    if (fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        // Reads 64 KiB chunks; the sizes are already equal, so both files reach their end
        // together.
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

QString GetDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!base.isEmpty()) {
        // Drops the first nine characters of the program key, the length of "Software\", and turns
        // its backslashes into nested folders.
        QString key = QString::fromLatin1(TVQRegIniFile::ProgramKey).mid(9);
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString folder = base + QLatin1Char('/') + key + QLatin1Char('/');
        if (QDir().mkpath(folder))
            return folder;
    }
    return ProgramFolder();
}

QString GetDataFileIn(const QString& dataFolder, const QString& programFolder, const QString& fileName)
{
    const QString target = QDir(dataFolder).filePath(fileName);
    const QString old = QDir(programFolder).filePath(fileName);
    // Moves only when the target is missing, an old file exists and the two names resolve to
    // different files.
    if (!QFileInfo::exists(target) && QFileInfo::exists(old)
        && QFileInfo(target).absoluteFilePath() != QFileInfo(old).absoluteFilePath()) {
        if (QFile::copy(old, target)) {
            // The old file is deleted only after a byte-for-byte match. A differing copy is
            // removed instead, so the next call tries again.
            if (SameContent(old, target))
                QFile::remove(old);
            else
                QFile::remove(target);
        }
    }
    return target;
}

QString GetDataFile(const QString& fileName)
{
    return GetDataFileIn(GetDataFolder(), ProgramFolder(), fileName);
}
