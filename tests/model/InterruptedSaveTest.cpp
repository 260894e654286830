// What interrupted saves leave beside a project is cleared by the next
// successful save of that project, and nothing else is.

#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/file.h>

namespace {

// A file with the given age in seconds (negative: from before now).
void MakeFile(QFile& file, int ageSeconds)
{
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate)) << file.fileName().toStdString();
    file.write(QByteArray(64, 'x'));
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

} // namespace

TEST(InterruptedSave, SavingRemovesOnlyStaleTemporariesOfTheSavedProject)
{
    TTestServices env;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Urlaub.tpb"));

    struct Case {
        const char* Name;
        int Age;
        bool Locked;
        bool Removed;
    };
    const Case cases[] = {
        {".Urlaub.tpb.0123abcd.tmp", 3600, false, true},   // an earlier run was killed
        {".Urlaub.tpb.89abcdef.tmp", -5, false, false},    // written since this run began
        {".Urlaub.tpb.deadbeef.tmp", 3600, true, false},   // a save still running elsewhere
        {".Anders.tpb.0123abcd.tmp", 3600, false, false},  // another project
        {".Urlaub.tpb.backup.tmp", 3600, false, false},    // not our pattern
        {"Urlaub.tpb.0123abcd.tmp", 3600, false, false},   // not hidden: not ours
        {".Urlaub.tpb.0123ABCD.tmp", 3600, false, false},  // we write lower-case digits
    };
    std::vector<std::unique_ptr<QFile>> files;
    for (const Case& c : cases) {
        files.push_back(std::make_unique<QFile>(dir.filePath(QString::fromLatin1(c.Name))));
        MakeFile(*files.back(), c.Age);
        if (c.Locked)
            ASSERT_EQ(::flock(files.back()->handle(), LOCK_EX | LOCK_NB), 0);
        else
            files.back()->close();
    }

    TFBDocument doc;
    SetupDefaultDocument(doc);
    doc.SaveToFile(target);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.Name))), !c.Removed) << c.Name;
    EXPECT_TRUE(QFile::exists(target));

    // The other project's leftovers go with its own save.
    doc.SaveToFile(dir.filePath(QStringLiteral("Anders.tpb")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(".Anders.tpb.0123abcd.tmp"))));
    // A save's own temporary never stays behind.
    const QStringList left = QDir(dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.size(), 4);
}
