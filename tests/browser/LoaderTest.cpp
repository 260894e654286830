// The background loader: which thumbnails it makes first, that it is gone
// before a refill, and that nothing of an earlier filling reaches the new
// one.

#include "browser/ThumbLoader.h"
#include "browser/ThumbMaker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Entries whose paths are the prefix followed by 0 to count - 1.
std::vector<TPicData> Entries(int count, const QString& prefix = QStringLiteral("/p/"))
{
    std::vector<TPicData> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[std::size_t(i)].Path = prefix + QString::number(i);
    return out;
}

// A gate the fake decoder waits at until the test opens it.
class TGate {
public:
    // Open sets the flag under the lock and wakes every waiter. Wait checks the flag first, so
    // opening before anyone waits still lets them through.
    void Open()
    {
        std::lock_guard<std::mutex> g(M);
        IsOpen = true;
        C.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> g(M);
        C.wait(g, [this] { return IsOpen; });
    }

private:
    // Lock, wake-up and flag; the flag is read and written only under the lock.
    std::mutex M;
    std::condition_variable C;
    bool IsOpen = false;
};

// Records the order of the paths it was asked for.
struct TRecorder {
    std::mutex M;
    QStringList Order;
    void Add(const QString& p)
    {
        std::lock_guard<std::mutex> g(M);
        Order << p;
    }
    QStringList Get()
    {
        std::lock_guard<std::mutex> g(M);
        return Order;
    }
};

// Reports a 400x300 picture, so an ImageSize of 400x300 marks a result that came from the maker.
TThumbResult Made()
{
    TThumbResult r;
    r.Status = TThumbStatus::Ok;
    r.Thumbnail = QImage(4, 3, QImage::Format_RGB32);
    r.Thumbnail.fill(Qt::red);
    r.ImageSize = QSize(400, 300);
    return r;
}

// Processes events while polling, so results the loader posts to the folder are delivered to it
// here. Returns false once ms milliseconds have passed.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Five entries are waiting from the start. PushRange and Push move an entry to the top, and
// out-of-range indices (7, -1) are ignored. Pop gives 3. Pushing 3 again is ignored while it is in
// work, and after Finish too, so the pops run 4, 0, 1, 2 and then -1 when empty.
TEST(WorkStack, EachEntryOnceAndRepushMovesToTop)
{
    TWorkStack stack(5);
    EXPECT_EQ(stack.Size(), 5);
    stack.PushRange(3, 4);
    stack.Push(3);
    stack.Push(7);
    stack.Push(-1);
    EXPECT_EQ(stack.Size(), 5) << "never more than the entries";
    EXPECT_EQ(stack.Pop(), 3);
    stack.Push(3);
    EXPECT_EQ(stack.Size(), 4) << "an entry in work is not pushed again";
    stack.Finish(3);
    stack.Push(3);
    EXPECT_EQ(stack.Pop(), 4);
    EXPECT_EQ(stack.Pop(), 0);
    EXPECT_EQ(stack.Pop(), 1);
    EXPECT_EQ(stack.Pop(), 2);
    EXPECT_EQ(stack.Pop(), -1);
    EXPECT_TRUE(stack.IsFinished(3));
}

// Entry 0 blocks the decoder while the visible range 476 to 499 is pushed. Once released, those 24
// come next in ascending order, then 1 to 475, so 475 is decoded last.
TEST(Loader, VisibleEntriesOvertakeTheRest)
{
    TGate gate;
    TRecorder rec;
    TThumbnailFolder folder;
    folder.SetMaker([&](const QString& path, int) {
        rec.Add(path);
        if (path == QStringLiteral("/p/0"))
            gate.Wait();
        return Made();
    });
    folder.SetEntries(Entries(500));
    ASSERT_TRUE(WaitUntil([&] { return rec.Get().size() == 1; }));
    // The user scrolled to the end: the last 24 are painted.
    folder.Prioritize(476, 499);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !folder.Loading(); }));
    const QStringList order = rec.Get();
    ASSERT_EQ(order.size(), 500);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(order[1 + i], QStringLiteral("/p/%1").arg(476 + i));
    EXPECT_EQ(order[25], QStringLiteral("/p/1"));
    EXPECT_EQ(order.last(), QStringLiteral("/p/475"));

    // The result reaches the entry only through the event loop that WaitUntil runs.
    ASSERT_TRUE(WaitUntil([&] { return !folder.Entry(499).Thumbnail.isNull(); }));
    EXPECT_EQ(folder.Entry(499).ImageSize, QSize(400, 300));
}

// The first decode is held at the gate, and another thread opens it after 50 ms. SetEntries
// returns only once that decode has left the maker (inside is 0), and no "/old/" path is decoded
// after the refill.
TEST(Loader, StopsBeforeARefillAndDropsTheOldFillingsMessages)
{
    TGate gate;
    std::atomic<int> inside {0};
    std::atomic<int> oldAfterRefill {0};
    std::atomic<bool> refilled {false};
    TThumbnailFolder folder;
    folder.SetMaker([&](const QString& path, int) {
        ++inside;
        if (refilled && path.startsWith(QStringLiteral("/old/")))
            ++oldAfterRefill;
        if (path == QStringLiteral("/old/0"))
            gate.Wait();
        --inside;
        return Made();
    });
    folder.SetEntries(Entries(50, QStringLiteral("/old/")));
    ASSERT_TRUE(WaitUntil([&] { return inside == 1; }));
    std::thread opener([&] {
        QThread::msleep(50);
        gate.Open();
    });
    // The decoder is blocked: the refill has to wait for it, not free the
    // entries under it.
    folder.SetEntries(Entries(3, QStringLiteral("/new/")));
    refilled = true;
    opener.join();
    EXPECT_EQ(inside, 0);
    ASSERT_TRUE(WaitUntil([&] {
        return !folder.Loading() && !folder.Entry(2).Thumbnail.isNull();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(oldAfterRefill, 0);
    EXPECT_EQ(folder.Count(), 3);

    // A message of the earlier filling for an index that exists again.
    TThumbResult stale = Made();
    stale.ImageSize = QSize(1, 1);
    // One event from the previous generation and one for index 3, past the three new entries. Both
    // must be dropped, so entry 1 keeps its 400x300 and not 1x1.
    QCoreApplication::postEvent(&folder, new TThumbReadyEvent(folder.Generation() - 1, 1, stale));
    QCoreApplication::postEvent(&folder, new TThumbReadyEvent(folder.Generation(), 3, stale));
    QCoreApplication::processEvents();
    EXPECT_EQ(folder.Entry(1).ImageSize, QSize(400, 300));
}

// Leaving the block destroys the folder while the decoder is held at the gate; inside is 0
// afterwards, so the destructor waited for it.
TEST(Loader, DestroyingTheListWaitsForTheDecoder)
{
    TGate gate;
    std::atomic<int> inside {0};
    std::thread opener;
    {
        TThumbnailFolder folder;
        folder.SetMaker([&](const QString&, int) {
            ++inside;
            gate.Wait();
            --inside;
            return Made();
        });
        folder.SetEntries(Entries(10));
        ASSERT_TRUE(WaitUntil([&] { return inside == 1; }));
        opener = std::thread([&] {
            QThread::msleep(30);
            gate.Open();
        });
    }
    EXPECT_EQ(inside, 0);
    opener.join();
}

// A file that fails to decode is marked Failed. The 20 later Prioritize calls do not queue it
// again, so the maker is called once.
TEST(Loader, ABrokenFileIsTriedOnce)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("kaputt.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xD8\xFF\xE0 not really a jpeg");
    f.close();

    std::atomic<int> calls {0};
    TThumbnailFolder folder;
    folder.SetMaker([&](const QString& path, int max) {
        ++calls;
        return MakeThumbnail(path, max, TThumbOptions {false, QString()});
    });
    folder.LoadFolder(dir.path());
    ASSERT_EQ(folder.Count(), 1);
    ASSERT_TRUE(WaitUntil([&] { return folder.Entry(0).Failed; }));
    // Every repaint asks for the visible entries again.
    for (int i = 0; i < 20; ++i)
        folder.Prioritize(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !folder.Loading(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(folder.Entry(0).Thumbnail.isNull());
}

// Only files with picture extensions, matched without regard to case, are listed, and a folder
// named "ordner.jpg" is skipped. Names sort without regard to case and with numbers by value, so
// b9 comes before b10.
TEST(PictureFolder, ListsPictureFilesByNameOnly)
{
    QTemporaryDir dir;
    for (const char* name : {"b10.JPG", "b9.jpeg", "A.png", "notiz.txt", "x.Tif", "y.gif", "z.bmp", "ohne",
                             "Grüße.jpg", "Handy.HEIC", "c.avif"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner.jpg")));
    QStringList names;
    for (const TPicData& e : EnumeratePictureFolder(dir.path()))
        names << e.DisplayName;
    EXPECT_EQ(names, QStringList({QStringLiteral("A.png"), QStringLiteral("b9.jpeg"), QStringLiteral("b10.JPG"),
                                  QStringLiteral("c.avif"), QString::fromUtf8("Grüße.jpg"), QStringLiteral("Handy.HEIC"),
                                  QStringLiteral("x.Tif"), QStringLiteral("y.gif"), QStringLiteral("z.bmp")}));

    // A missing folder gives no entries, and loading it starts no work.
    EXPECT_TRUE(EnumeratePictureFolder(dir.filePath(QStringLiteral("fehlt"))).empty());
    TThumbnailFolder folder;
    folder.LoadFolder(dir.filePath(QStringLiteral("fehlt")));
    EXPECT_EQ(folder.Count(), 0);
    EXPECT_FALSE(folder.Loading());
}

} // namespace
