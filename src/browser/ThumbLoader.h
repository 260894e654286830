#pragma once

#include <QDateTime>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

enum class TThumbStatus { Ok, Failed };

// What the loader made of one file. The picture size is upright (the
// orientation tag applied) and known even when only the header could be
// read.
struct TThumbResult {
    TThumbStatus Status = TThumbStatus::Failed;
    QImage Thumbnail;
    QSize ImageSize;
};

// The step that turns a file into a thumbnail of at most maxSize on either
// side. Runs on the loader thread: it must not touch widgets or pixmaps.
using TThumbMaker = std::function<TThumbResult(const QString& path, int maxSize)>;

// The entries still to be made, most wanted on top. Each entry is on the
// stack at most once, so repaints cannot make it grow beyond the entries;
// pushing an entry that is waiting moves it to the top, pushing one that is
// being made or is finished does nothing. Shared between the interface
// thread (pushes) and the loader (pops) under one lock.
class TWorkStack {
public:
    // All entries, the first on top.
    explicit TWorkStack(int count);

    void Push(int index);
    // Pushes last down to first, so that first ends up on top.
    void PushRange(int first, int last);
    // The top entry, now in work; -1 when nothing waits.
    int Pop();
    void Finish(int index);
    int Size() const;
    bool IsFinished(int index) const;

private:
    enum State : std::uint8_t { Waiting, Working, Done };
    void PushLocked(int index);
    mutable std::mutex Lock;
    std::vector<int> Stack;
    std::vector<State> States;
};

// The message the loader posts for every finished entry. It carries the
// result itself, so the loader never writes into the list's entries; the
// generation tells a message of an earlier filling from one of this.
class TThumbReadyEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TThumbReadyEvent(std::uint64_t generation, int index, TThumbResult result);
    const std::uint64_t Generation;
    const int Index;
    TThumbResult Result;
};

// One background thread making the thumbnails of one filling of a list.
class TThumbLoadThread : public QThread {
public:
    TThumbLoadThread(QStringList paths, int maxSize, TThumbMaker maker, QObject* notify, std::uint64_t generation);
    // Stops and waits.
    ~TThumbLoadThread() override;

    // Asks the loader to end after the picture in work and waits for it.
    void Stop();
    void Prioritize(int first, int last);
    const TWorkStack& Work() const { return Stack; }

protected:
    void run() override;

private:
    const QStringList Paths;
    const int MaxSize;
    const TThumbMaker Maker;
    QObject* const Notify;
    const std::uint64_t Generation;
    TWorkStack Stack;
    std::atomic<bool> StopRequested {false};
};

// One listed file.
struct TPicData {
    int Index = -1;
    QString Path;
    QString DisplayName;
    qint64 FileSize = 0;
    QDateTime Modified;
    // Upright pixel size; empty until the loader has read it.
    QSize ImageSize;
    QImage Thumbnail;
    // The file could not be read; it is not tried again.
    bool Failed = false;
};

// Name order as people read it: numbers by value, letters without case.
int NaturalCompare(const QString& a, const QString& b);
// The picture files of a folder (by name, as file dialogs and drops take
// them), sorted by name as people read them; nothing for a folder that
// cannot be read.
std::vector<TPicData> EnumeratePictureFolder(const QString& folder);

// The headless side of a thumbnail list: its entries and the loader that
// fills in their thumbnails. Lives on the interface thread; only it writes
// the entries, from the loader's messages.
class TThumbnailFolder : public QObject {
    Q_OBJECT
public:
    explicit TThumbnailFolder(QObject* parent = nullptr);
    ~TThumbnailFolder() override;

    void SetMaxSize(int maxSize) { MaxSize = maxSize; }
    // Replaces the step that makes a thumbnail (tests, benchmarks).
    void SetMaker(TThumbMaker maker);

    // Stops the loader, lists the folder and starts a new loader.
    void LoadFolder(const QString& folder);
    // The same for given entries (their Index is set here).
    void SetEntries(std::vector<TPicData> entries);
    void Clear();

    int Count() const { return int(Entries.size()); }
    const TPicData& Entry(int index) const { return Entries[std::size_t(index)]; }
    std::uint64_t Generation() const { return Gen; }

    // Visible entries overtake the rest.
    void Prioritize(int first, int last);
    void StopLoader();
    // Whether a loader is still at work.
    bool Loading() const;

signals:
    void ThumbReady(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    void StartLoader();

    std::vector<TPicData> Entries;
    std::unique_ptr<TThumbLoadThread> Loader;
    TThumbMaker Maker;
    int MaxSize = 92;
    std::uint64_t Gen = 0;
};
