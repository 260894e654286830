/*
 * Lists a folder's pictures in natural name order and makes their thumbnails on one background
 * thread per filling. TThumbnailFolder owns the entries and a TThumbLoadThread that holds a copy
 * of their paths. The thread pops indices from a locked TWorkStack, runs the maker and posts a
 * TThumbReadyEvent, which customEvent writes into the entry on the interface thread. Each new
 * filling stops the old thread first and bumps the generation, so events still queued from the old
 * thread are dropped. Prioritize moves visible entries to the top of the stack.
 */
#include "browser/ThumbLoader.h"

#include "browser/ThumbMaker.h"
#include "imaging/PictureCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

TWorkStack::TWorkStack(int count)
{
    count = std::max(0, count);
    States.assign(std::size_t(count), Waiting);
    Stack.reserve(std::size_t(count));
    // Pushed backwards so that index 0 is on top and popped first.
    for (int i = count - 1; i >= 0; --i)
        Stack.push_back(i);
}

void TWorkStack::PushLocked(int index)
{
    // Entries that are in work or done are never queued again, which keeps each index on the stack
    // at most once.
    if (index < 0 || index >= int(States.size()) || States[std::size_t(index)] != Waiting)
        return;
    if (!Stack.empty() && Stack.back() == index)
        return;
    const auto it = std::find(Stack.begin(), Stack.end(), index);
    if (it != Stack.end())
        Stack.erase(it);
    Stack.push_back(index);
}

void TWorkStack::Push(int index)
{
    const std::lock_guard<std::mutex> guard(Lock);
    PushLocked(index);
}

void TWorkStack::PushRange(int first, int last)
{
    const std::lock_guard<std::mutex> guard(Lock);
    // For 5..7 the pushes are 7, 6, 5, leaving 5 on top.
    for (int i = last; i >= first; --i)
        PushLocked(i);
}

int TWorkStack::Pop()
{
    const std::lock_guard<std::mutex> guard(Lock);
    if (Stack.empty())
        return -1;
    const int index = Stack.back();
    Stack.pop_back();
    // Marking the entry Working under the lock stops Push from putting it back while the maker
    // runs.
    States[std::size_t(index)] = Working;
    return index;
}

void TWorkStack::Finish(int index)
{
    const std::lock_guard<std::mutex> guard(Lock);
    if (index >= 0 && index < int(States.size()))
        States[std::size_t(index)] = Done;
}

int TWorkStack::Size() const
{
    const std::lock_guard<std::mutex> guard(Lock);
    return int(Stack.size());
}

bool TWorkStack::IsFinished(int index) const
{
    const std::lock_guard<std::mutex> guard(Lock);
    return index >= 0 && index < int(States.size()) && States[std::size_t(index)] == Done;
}

QEvent::Type TThumbReadyEvent::EventType()
{
    // A function-local static, so the type is registered once, on first use; the number passed is
    // only a hint, and the returned type is the one used.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(QEvent::User + 10));
    return type;
}

TThumbReadyEvent::TThumbReadyEvent(std::uint64_t generation, int index, TThumbResult result)
    : QEvent(EventType()), Generation(generation), Index(index), Result(std::move(result))
{
}

TThumbLoadThread::TThumbLoadThread(QStringList paths, int maxSize, TThumbMaker maker, QObject* notify,
                                   std::uint64_t generation)
    : Paths(std::move(paths))
    , MaxSize(maxSize)
    , Maker(std::move(maker))
    , Notify(notify)
    , Generation(generation)
    , Stack(int(Paths.size()))
{
}

TThumbLoadThread::~TThumbLoadThread()
{
    // A QThread must not be destroyed while its thread runs, so the thread is stopped and joined
    // first.
    Stop();
}

void TThumbLoadThread::Stop()
{
    StopRequested = true;
    // The flag is only read between pictures, so wait blocks until the picture in work is done; on
    // a thread that never started, wait returns at once.
    wait();
}

void TThumbLoadThread::Prioritize(int first, int last)
{
    Stack.PushRange(first, last);
}

void TThumbLoadThread::run()
{
    while (!StopRequested) {
        const int index = Stack.Pop();
        // An empty stack ends the thread; by then every entry has been popped, so later Prioritize
        // calls find nothing waiting.
        if (index < 0)
            return;
        TThumbResult result;
        try {
            result = Maker(Paths[index], MaxSize);
        } catch (...) {
            // Whatever went wrong, the entry is not tried again.
            result = TThumbResult();
        }
        // A failed entry is also marked Done and reported, so the list sets its Failed flag.
        Stack.Finish(index);
        // A stop request seen here drops the finished result instead of posting it.
        if (StopRequested)
            return;
        QCoreApplication::postEvent(Notify, new TThumbReadyEvent(Generation, index, std::move(result)));
    }
}

int NaturalCompare(const QString& a, const QString& b)
{
    // Runs of digits compare by their value ("b9" before "b10"), the rest
    // letter by letter without case; the locale's collation is not used
    // because it depends on how Qt was built.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            // Leading zeros are dropped but one digit is kept, so a longer run is a larger number:
            // 9 against 10 is one digit against two, so b9 comes first, while 007 and 7 count as
            // equal.
            while (da.size() > 1 && da[0] == QLatin1Char('0'))
                da = da.mid(1);
            while (db.size() > 1 && db[0] == QLatin1Char('0'))
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // A name that is a prefix of the other comes first: ab before abc.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal under these rules, such as img007 and img7, still get a fixed order from a plain
    // comparison.
    return a.compare(b);
}

std::vector<TPicData> EnumeratePictureFolder(const QString& folder)
{
    std::vector<TPicData> entries;
    if (folder.isEmpty())
        return entries;
    const QDir dir(folder);
    // A folder that is missing or cannot be read gives an empty list; files are picked by name
    // alone.
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        if (!IsPictureFileName(info.fileName()))
            continue;
        TPicData entry;
        entry.Path = info.absoluteFilePath();
        entry.DisplayName = info.fileName();
        entry.FileSize = info.size();
        entry.Modified = info.lastModified();
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TPicData& a, const TPicData& b) {
        return NaturalCompare(a.DisplayName, b.DisplayName) < 0;
    });
    return entries;
}

TThumbnailFolder::TThumbnailFolder(QObject* parent)
    : QObject(parent)
    , Maker([](const QString& path, int maxSize) { return MakeThumbnail(path, maxSize, DefaultThumbOptions()); })
{
}

TThumbnailFolder::~TThumbnailFolder()
{
    StopLoader();
}

void TThumbnailFolder::SetMaker(TThumbMaker maker)
{
    StopLoader();
    // No loader is started here; the new maker is first used by the next SetEntries or LoadFolder.
    Maker = std::move(maker);
}

void TThumbnailFolder::LoadFolder(const QString& folder)
{
    StopLoader();
    SetEntries(EnumeratePictureFolder(folder));
}

void TThumbnailFolder::SetEntries(std::vector<TPicData> entries)
{
    // The loader works on the entries' paths: it ends before they go.
    StopLoader();
    Entries = std::move(entries);
    for (std::size_t i = 0; i < Entries.size(); ++i)
        Entries[i].Index = int(i);
    // The new generation makes events still queued from the stopped loader fail the check in
    // customEvent.
    ++Gen;
    StartLoader();
}

void TThumbnailFolder::Clear()
{
    SetEntries({});
}

void TThumbnailFolder::StartLoader()
{
    StopLoader();
    if (Entries.empty())
        return;
    QStringList paths;
    paths.reserve(qsizetype(Entries.size()));
    for (const TPicData& e : Entries)
        paths.push_back(e.Path);
    // MaxSize and Maker are taken now; changing them later only affects the next loader.
    Loader = std::make_unique<TThumbLoadThread>(std::move(paths), MaxSize, Maker, this, Gen);
    Loader->start(QThread::LowPriority);
}

void TThumbnailFolder::StopLoader()
{
    if (Loader) {
        Loader->Stop();
        Loader.reset();
    }
}

bool TThumbnailFolder::Loading() const
{
    return Loader && Loader->isRunning();
}

void TThumbnailFolder::Prioritize(int first, int last)
{
    if (!Loader || Entries.empty())
        return;
    first = std::max(0, first);
    last = std::min(Count() - 1, last);
    if (first <= last)
        Loader->Prioritize(first, last);
}

void TThumbnailFolder::customEvent(QEvent* event)
{
    if (event->type() != TThumbReadyEvent::EventType())
        return QObject::customEvent(event);
    auto* ready = static_cast<TThumbReadyEvent*>(event);
    // A message of an earlier filling may name an index that exists again.
    if (ready->Generation != Gen || ready->Index < 0 || ready->Index >= Count())
        return;
    TPicData& entry = Entries[std::size_t(ready->Index)];
    // The size is kept even when no thumbnail came, since the header may have been read.
    entry.ImageSize = ready->Result.ImageSize;
    if (ready->Result.Status == TThumbStatus::Ok && !ready->Result.Thumbnail.isNull())
        entry.Thumbnail = std::move(ready->Result.Thumbnail);
    else
        entry.Failed = true;
    emit ThumbReady(ready->Index);
}
