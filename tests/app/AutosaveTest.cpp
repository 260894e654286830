// Recovery copies: when they are written, what they hold, whose they are,
// and what a failed write leaves.

#include "app/Autosave.h"
#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "storage/DataFile.h"
#include "model/DocumentTestUtil.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr qint64 kMinute = 60 * 1000;

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a project saved from the recovery file holds.
QByteArray Restored(const QString& recoveryFile)
{
    TFBDocument doc;
    doc.LoadFromFile(recoveryFile);
    return Saved(doc);
}

class Autosave : public ::testing::Test {
protected:
    TTestServices Env;
    QTemporaryDir Dir;
    TRecoveryFolder Folder{Dir.filePath(QStringLiteral("recovery"))};
    TFBDocument Doc;
    qint64 Now = 0;
    TAutosaver::TClock Clock = [this] { return Now; };

    Autosave()
    {
        SetupDefaultDocument(Doc);
        Doc.FileName = Env.TempPath(QStringLiteral("Urlaub.tpb"));
        GivePicture(0, 512);
        Doc.Modified = false;
    }

    void GivePicture(int frame, int size)
    {
        QImage img(size, size, QImage::Format_RGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        const QString path = Env.TempPath(QStringLiteral("pic%1.png").arg(size));
        img.save(path, "PNG");
        static_cast<TFBPictureElement*>(Doc.Pages.Items(0)->Piclist.Items(frame))->LoadPicture(path);
    }

    void Edit(TColor color)
    {
        Doc.Pages.Items(0)->Seitenfarbe = color;
        Doc.Modified = true;
    }

    // Ticks at the given minute and lets a started write finish.
    void TickAt(TAutosaver& saver, double minutes, bool busy = false)
    {
        Now = qint64(minutes * kMinute);
        saver.Tick(busy);
        saver.WaitForWriter();
    }
};

} // namespace

TEST_F(Autosave, WritesAfterTheIntervalOnlyWhileModifiedAndNotBusy)
{
    TAutosaver saver(Doc, Folder, 2, Clock);
    ASSERT_FALSE(saver.File().isEmpty());
    TickAt(saver, 0);
    TickAt(saver, 10); // unchanged: nothing to keep
    EXPECT_FALSE(QFile::exists(saver.File()));

    Edit(0x0000FF);
    TickAt(saver, 11); // the changes are seen; two minutes from here
    TickAt(saver, 12.9);
    EXPECT_FALSE(QFile::exists(saver.File()));
    TickAt(saver, 13, true); // a drag or a dialog: not now
    EXPECT_FALSE(QFile::exists(saver.File()));
    TickAt(saver, 13.1);
    ASSERT_TRUE(QFile::exists(saver.File()));
    EXPECT_EQ(saver.WriteCount(), 1);
    EXPECT_TRUE(saver.LastError().isEmpty());

    // The copy restores to exactly the project in memory, and knows the
    // project's own file; the document itself is left as it was.
    EXPECT_EQ(Restored(saver.File()), Saved(Doc));
    TDataFile file(saver.File());
    const TRecoveryInfo info = TRecoveryFolder::ReadInfo(file);
    EXPECT_EQ(info.ProjectFile, Doc.FileName);
    EXPECT_EQ(info.ProcessId, QCoreApplication::applicationPid());
    EXPECT_TRUE(info.Time.isValid());
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Doc.FileName, Env.TempPath(QStringLiteral("Urlaub.tpb")));

    // Nothing new: no write. A change: written at the next interval.
    TickAt(saver, 15.2);
    EXPECT_EQ(saver.WriteCount(), 1);
    Edit(0x00FF00);
    TickAt(saver, 16);
    EXPECT_EQ(saver.WriteCount(), 1);
    TickAt(saver, 17.3);
    EXPECT_EQ(saver.WriteCount(), 2);
    EXPECT_EQ(Restored(saver.File()), Saved(Doc));

    // Off: nothing more.
    saver.SetInterval(0);
    Edit(0x123456);
    TickAt(saver, 30);
    TickAt(saver, 60);
    EXPECT_EQ(saver.WriteCount(), 2);

    saver.Discard();
    EXPECT_FALSE(QFile::exists(saver.File()));
}

TEST_F(Autosave, SnapshotSharesThePictureBytesWithTheStore)
{
    TSnapshotDataFile snapshot;
    Doc.SaveToFile(snapshot);
    const QByteArray& stored = Doc.Bildmanager().Item(0).File;
    ASSERT_GT(stored.size(), 1000);
    bool shared = false;
    for (const TSnapshotDataFile::TEntry& e : snapshot.Entries())
        shared = shared || e.Value.constData() == stored.constData();
    EXPECT_TRUE(shared) << "the picture was copied on the GUI thread";

    TSnapshotDataFile again;
    Doc.SaveToFile(again);
    EXPECT_TRUE(again.SameAs(snapshot));
    Edit(0x010203);
    TSnapshotDataFile changed;
    Doc.SaveToFile(changed);
    EXPECT_FALSE(changed.SameAs(snapshot));
}

TEST_F(Autosave, OnlyFilesOfEndedInstancesAreOffered)
{
    Edit(0x0000FF);
    auto running = std::make_unique<TAutosaver>(Doc, Folder, 2, Clock);
    TickAt(*running, 0);
    TickAt(*running, 3);
    const QString file = running->File();
    ASSERT_TRUE(QFile::exists(file));
    // A second instance does not see a running instance's file.
    EXPECT_TRUE(TRecoveryFolder(Folder.Dir()).TakeOrphans().empty());

    // The owner ends without a normal exit (as in a crash): the file stays.
    running.reset();
    ASSERT_TRUE(QFile::exists(file));
    std::vector<TRecoveryCandidate> found = Folder.TakeOrphans();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].File, file);
    EXPECT_TRUE(found[0].Readable);
    EXPECT_EQ(found[0].Info.ProjectFile, Doc.FileName);
    EXPECT_EQ(found[0].Size, QFileInfo(file).size());
    // While one instance offers it, no other one does.
    EXPECT_TRUE(Folder.TakeOrphans().empty());
    found.clear();
    ASSERT_EQ(Folder.TakeOrphans().size(), 1u);
}

TEST_F(Autosave, LockOfAProcessThatIsGoneIsStale)
{
    // The lock file a killed instance leaves: its process id names a
    // process that has ended.
    const QString base = Folder.Dir() + QStringLiteral("/4242-deadbeef");
    QDir().mkpath(Folder.Dir());
    Edit(0x0000FF);
    {
        TDataFile f(base + QStringLiteral(".tpb"), TDataFile::Create);
        Doc.SaveToFile(f);
        f.Commit();
    }
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QByteArray content;
    {
        QLockFile live(base + QStringLiteral(".lock"));
        ASSERT_TRUE(live.tryLock(0));
        content = FileBytes(base + QStringLiteral(".lock"));
    }
    content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
    QFile lock(base + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();

    std::vector<TRecoveryCandidate> found = Folder.TakeOrphans();
    ASSERT_EQ(found.size(), 1u);
    // Not a recovery copy of ours (no record), but offered all the same.
    EXPECT_FALSE(found[0].Readable);
    TRecoveryFolder::Discard(found[0]);
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".tpb")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".lock")));

    // Such a lock without a copy (the instance died before its first copy)
    // is tidied away; a running instance's lock stays.
    TAutosaver running(Doc, Folder, 2, Clock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();
    EXPECT_TRUE(Folder.TakeOrphans().empty());
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".lock")));
    EXPECT_EQ(QDir(Folder.Dir()).entryList({QStringLiteral("*.lock")}).size(), 1);
}

TEST_F(Autosave, NewestFirstAndAdoptedByTheInstanceThatOpensIt)
{
    QString files[2];
    for (int i = 0; i < 2; ++i) {
        Edit(TColor(0x10 + i));
        TAutosaver crashed(Doc, Folder, 1, Clock);
        TickAt(crashed, 0);
        TickAt(crashed, 1 + i);
        files[i] = crashed.File();
        QThread::msleep(20); // distinct times
    }
    std::vector<TRecoveryCandidate> found = Folder.TakeOrphans();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].File, files[1]);
    EXPECT_EQ(found[1].File, files[0]);
    EXPECT_GT(found[0].Time, found[1].Time);

    // The opened copy goes on as this instance's file; its own slot goes.
    TAutosaver saver(Doc, Folder, 1, Clock);
    saver.Adopt(std::move(found[0]));
    EXPECT_EQ(saver.File(), files[1]);
    Edit(0x777777);
    TickAt(saver, 10);
    TickAt(saver, 11);
    EXPECT_EQ(saver.WriteCount(), 1);
    EXPECT_EQ(Restored(files[1]), Saved(Doc));
    found.clear();
    // Still owned by the running instance: only the other one is free.
    found = Folder.TakeOrphans();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].File, files[0]);
}

TEST_F(Autosave, AFullDiskKeepsThePreviousCopy)
{
    TAutosaver saver(Doc, Folder, 2, Clock);
    Edit(0x0000FF);
    TickAt(saver, 0);
    TickAt(saver, 2);
    ASSERT_EQ(saver.WriteCount(), 1);
    const QByteArray first = FileBytes(saver.File());

    // A second, larger picture no longer fits: files may not grow beyond
    // the first copy (the process limit stands in for a full disk).
    GivePicture(0, 900);
    Doc.Modified = true;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(first.size() + 4096);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TickAt(saver, 4.1);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saver.LastError().isEmpty());
    EXPECT_EQ(saver.WriteCount(), 1);
    EXPECT_EQ(FileBytes(saver.File()), first);
    QDir dir(Folder.Dir());
    EXPECT_TRUE(dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Doc.Modified);

    // Tried again one interval later, with room again.
    TickAt(saver, 5);
    EXPECT_EQ(saver.WriteCount(), 1);
    TickAt(saver, 6.2);
    EXPECT_EQ(saver.WriteCount(), 2);
    EXPECT_TRUE(saver.LastError().isEmpty());
    EXPECT_EQ(Restored(saver.File()), Saved(Doc));
}
