/*
 * Keeps a crash copy of the open document. The TAutosaver constructor claims a uniquely named
 * recovery file by taking the lock beside it. Tick decides when a copy is due, StartWrite records
 * a save into a TSnapshotDataFile on the calling thread and hands it to a worker through
 * std::async, and Collect takes the worker's result. FPending owns the snapshot while the worker
 * reads it, and Collect then moves it to FLastWritten, which later snapshots are compared with to
 * skip unchanged writes. TRecoveryFolder lists recovery files whose lock can be taken, which means
 * their owner process is gone, and deletes them when discarded.
 */
#include "app/Autosave.h"

#include "base/DataFolder.h"
#include "base/InfoAusgabe.h"
#include "base/VQRegistry.h"
#include "model/ZadoveroDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcAutosave, "lumarbo.autosave", QtInfoMsg)

namespace {

const QString kInfoPath = QStringLiteral("Wiederherstellung");
const QString kProjectKey = QStringLiteral("Projektdatei");
const QString kNameKey = QStringLiteral("Dokumentname");
const QString kTimeKey = QStringLiteral("Zeit");
const QString kProcessKey = QStringLiteral("Prozess");
const QString kExtension = QStringLiteral(".tpb");
const QString kLockExtension = QStringLiteral(".lock");

// The copy is taken behind the user's back: no status text, and above all
// no progress window, which would run the event loop in the middle of it.
class TQuietInfo {
public:
    // The output is detached only when an info object exists, and the destructor restores only a
    // saved non-null output, so an output that was null stays null.
    TQuietInfo()
    {
        if (HasInfoAusgabe()) {
            FSaved = InfoAusgabe().GetOutput();
            InfoAusgabe().SetOutput(nullptr);
        }
    }
    ~TQuietInfo()
    {
        if (FSaved && HasInfoAusgabe())
            InfoAusgabe().SetOutput(FSaved);
    }
    TQuietInfo(const TQuietInfo&) = delete;
    TQuietInfo& operator=(const TQuietInfo&) = delete;

private:
    IInfoOutput* FSaved = nullptr;
};

// The default clock is steady, so changing the system time does not move the due time of the next
// copy.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The lock is not taken here: callers try it with tryLock(0), which returns at once instead of
// waiting for the owner.
std::shared_ptr<QLockFile> MakeLock(const QString& path)
{
    auto lock = std::make_shared<QLockFile>(path);
    // Held for the life of an instance: only a lock whose process has gone
    // is stale, never one that is merely old.
    lock->setStaleLockTime(0);
    return lock;
}

// Example: /r/123-00ab12cd.tpb gives /r/123-00ab12cd.lock; completeBaseName drops only the last
// suffix, so earlier dots in the name stay.
QString LockFor(const QString& recoveryFile)
{
    const QFileInfo info(recoveryFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + kLockExtension;
}

// Runs on the worker thread: only the snapshot's own data and the file.
QString WriteRecovery(const TSnapshotDataFile& snapshot, const TRecoveryInfo& info, const QString& file)
{
    // An empty result means success and anything else is the error text; an exception with an
    // empty message becomes "?" so it cannot look like success.
    try {
        // The info entries come first, then every recorded entry in the order the document save
        // produced it; Commit is skipped if anything before it throws.
        TDataFile out(file, TDataFile::Create);
        out.WriteString(kInfoPath, kProjectKey, info.ProjectFile);
        out.WriteString(kInfoPath, kNameKey, info.Dokumentname);
        out.WriteDateTime(kInfoPath, kTimeKey, info.Time);
        out.WriteInteger(kInfoPath, kProcessKey, qint32(info.ProcessId));
        for (const TSnapshotDataFile::TEntry& e : snapshot.Entries())
            out.WriteBuffer(e.Path, e.Key, e.Value);
        out.Commit();
        return QString();
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        return why.isEmpty() ? QStringLiteral("?") : why;
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TSnapshotDataFile

qint64 TSnapshotDataFile::WriteBuffer(const QString& path, const QString& key, qint64 size, const void* bytes)
{
    // The raw bytes are copied into a QByteArray and sent through the other overload, so every
    // entry is stored the same way.
    return WriteBuffer(path, key, QByteArray(static_cast<const char*>(bytes), qsizetype(size)));
}

qint64 TSnapshotDataFile::WriteBuffer(const QString& path, const QString& key, const QByteArray& bytes)
{
    // Entries keep their call order, which SameAs relies on because it compares them by position.
    FEntries.push_back({path, key, bytes});
    return bytes.size();
}

// The cheap checks (key, path, size) run first; equal data pointers settle equality without
// reading the bytes, and only otherwise are the bytes compared.
bool TSnapshotDataFile::SameAs(const TSnapshotDataFile& other) const
{
    if (FEntries.size() != other.FEntries.size())
        return false;
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const TEntry& a = FEntries[i];
        const TEntry& b = other.FEntries[i];
        if (a.Key != b.Key || a.Path != b.Path || a.Value.size() != b.Value.size())
            return false;
        // Picture bytes the store still shares with the older copy are the
        // same bytes; this copy keeps them alive, so the address is not
        // reused meanwhile.
        if (a.Value.constData() != b.Value.constData() && a.Value != b.Value)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TRecoveryFolder

TRecoveryFolder::TRecoveryFolder(QString dir)
    : FDir(dir.isEmpty() ? GetDataFolder() + QStringLiteral("recovery") : std::move(dir))
{
}

// A missing entry gives its default: empty strings, an invalid time or process id 0.
TRecoveryInfo TRecoveryFolder::ReadInfo(TCustomDataFile& file)
{
    TRecoveryInfo info;
    info.ProjectFile = file.ReadString(kInfoPath, kProjectKey, QString());
    info.Dokumentname = file.ReadString(kInfoPath, kNameKey, QString());
    info.Time = file.ReadDateTime(kInfoPath, kTimeKey, QDateTime());
    info.ProcessId = file.ReadInteger(kInfoPath, kProcessKey, 0);
    return info;
}

std::vector<TRecoveryCandidate> TRecoveryFolder::TakeOrphans() const
{
    std::vector<TRecoveryCandidate> found;
    // Only *.tpb files directly in the folder are considered.
    const QFileInfoList files = QDir(FDir).entryInfoList({QStringLiteral("*") + kExtension}, QDir::Files);
    for (const QFileInfo& fi : files) {
        std::shared_ptr<QLockFile> lock = MakeLock(LockFor(fi.absoluteFilePath()));
        // Fails while the owner runs, this instance included.
        if (!lock->tryLock(0))
            continue;
        // The lock moves into the candidate, so the file stays claimed for as long as the
        // candidate or whoever takes its lock keeps it.
        TRecoveryCandidate c;
        c.File = fi.absoluteFilePath();
        c.Size = fi.size();
        c.Lock = std::move(lock);
        // A file that cannot be opened, or has no info section, is still listed with Readable
        // false, so the caller can offer to discard it.
        try {
            TDataFile file(c.File);
            TDataFileEntry entry;
            c.Readable = file.FindEntry(kInfoPath, TCustomDataFile::TestKey, entry);
            if (c.Readable)
                c.Info = ReadInfo(file);
        } catch (const std::exception&) {
            c.Readable = false;
        }
        // Unreadable files and files without a valid time sort by their modification time instead.
        c.Time = c.Info.Time.isValid() ? c.Info.Time : fi.lastModified();
        found.push_back(std::move(c));
    }
    // Locks of crashed instances that never wrote a copy: taking a stale
    // lock and letting it go removes it.
    for (const QFileInfo& fi : QDir(FDir).entryInfoList({QStringLiteral("*") + kLockExtension}, QDir::Files)) {
        // A lock whose .tpb exists was handled by the first loop, whether it was taken or is still
        // owned.
        if (QFileInfo::exists(fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + kExtension))
            continue;
        std::shared_ptr<QLockFile> lock = MakeLock(fi.absoluteFilePath());
        // A lock that a running instance holds fails here and stays.
        if (lock->tryLock(0))
            lock->unlock();
    }
    // Newest first; candidates with equal times keep their directory order.
    std::stable_sort(found.begin(), found.end(),
                     [](const TRecoveryCandidate& a, const TRecoveryCandidate& b) { return a.Time > b.Time; });
    return found;
}

void TRecoveryFolder::Discard(TRecoveryCandidate& candidate)
{
    QFile::remove(candidate.File);
    // What a write cut short by the crash left beside it.
    TDataFile::RemoveStaleTemporaries(candidate.File);
    // Last: while the lock stands nobody else looks at the file.
    candidate.Lock.reset();
}

// ---------------------------------------------------------------------------
// TAutosaver

TAutosaver::TAutosaver(TFBDocument& document, const TRecoveryFolder& folder, int intervalMinutes, TClock clock)
    : FDocument(document)
    , FDir(folder.Dir())
    , FClock(clock ? std::move(clock) : TClock(&SteadyMs))
{
    SetInterval(intervalMinutes);
    // If the folder cannot be made, FFile stays empty and Tick returns early, so no copies are
    // ever written.
    if (!QDir().mkpath(FDir)) {
        qCWarning(lcAutosave) << "no recovery folder" << FDir;
        return;
    }
    // The process id keeps names of concurrent instances apart; the random
    // part those of one process.
    for (int attempt = 0; attempt < 20 && !FLock; ++attempt) {
        // Example: pid 4711 with random value 0x1a2b gives "4711-00001a2b". Names whose .tpb
        // exists or whose lock is held are skipped, for up to 20 attempts.
        const QString base = FDir + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid())
                             + QLatin1Char('-')
                             + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // An existing .tpb may be an orphan waiting for recovery, so its name is never reused even
        // when its lock is free.
        if (QFileInfo::exists(base + kExtension))
            continue;
        std::shared_ptr<QLockFile> lock = MakeLock(base + kLockExtension);
        if (lock->tryLock(0)) {
            FLock = std::move(lock);
            FFile = base + kExtension;
        }
    }
    // After 20 failed attempts FFile stays empty, which switches Tick off.
    if (!FLock)
        qCWarning(lcAutosave) << "no recovery file in" << FDir;
}

// Waits for a running write, because the worker still reads FPending; the recovery file is not
// removed.
TAutosaver::~TAutosaver()
{
    Collect(true);
}

void TAutosaver::SetInterval(int minutes)
{
    // Negative minutes count as 0 (off). Example: 2 minutes gives 120000 ms.
    FIntervalMs = qint64(std::max(minutes, 0)) * 60 * 1000;
}

bool TAutosaver::Writing() const
{
    // A write whose result is ready but not yet collected already counts as not writing.
    return FWriter.valid() && FWriter.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void TAutosaver::WaitForWriter()
{
    Collect(true);
}

void TAutosaver::Collect(bool wait)
{
    // Does nothing when no write was started; without wait it also returns while the worker runs.
    // After get() the future is invalid, so a second call returns at once.
    if (!FWriter.valid() || (!wait && Writing()))
        return;
    const QString error = FWriter.get();
    if (error.isEmpty()) {
        ++FWrites;
        FLastError.clear();
        // On success the written snapshot becomes the baseline for SameAs. On failure FLastWritten
        // stays at the last successful copy.
        FLastWritten = std::move(FPending);
    } else {
        // Tried again at the next interval; the previous copy is intact.
        FLastError = error;
        qCWarning(lcAutosave) << "recovery copy failed:" << error;
    }
    // The pending snapshot is freed only after get(), because the worker holds a raw pointer to
    // it.
    FPending.reset();
}

// Example with a 2-minute interval: the first modified tick at 0 only sets FDue to 120000, a tick
// at 120000 starts a write and moves FDue to 240000, and an unmodified document resets FDue to -1
// so the wait starts again.
void TAutosaver::Tick(bool busy)
{
    Collect(false);
    if (FIntervalMs <= 0 || FFile.isEmpty())
        return;
    if (!FDocument.Modified) {
        FDue = -1;
        return;
    }
    const qint64 now = FClock();
    if (FDue < 0) {
        FDue = now + FIntervalMs;
        return;
    }
    // FDue stays unchanged here, so a skipped write starts at the first later tick that is neither
    // busy nor writing.
    if (now < FDue || busy || Writing())
        return;
    FDue = now + FIntervalMs;
    StartWrite();
}

void TAutosaver::StartWrite()
{
    QElapsedTimer timer;
    timer.start();
    auto snapshot = std::make_unique<TSnapshotDataFile>();
    {
        TQuietInfo quiet;
        FDocument.SaveToFile(*snapshot);
    }
    // Only the snapshot counts toward this time, not the file write on the worker.
    FSnapshotMicros = timer.nsecsElapsed() / 1000;
    // FDue has already advanced, so an unchanged document is checked again one interval later.
    if (FLastWritten && snapshot->SameAs(*FLastWritten))
        return;

    TRecoveryInfo info;
    info.ProjectFile = FDocument.FileName;
    info.Dokumentname = FDocument.Dokumentname;
    info.Time = QDateTime::currentDateTime();
    info.ProcessId = QCoreApplication::applicationPid();
    FPending = std::move(snapshot);
    // The worker gets copies of info and the file name and a pointer to the snapshot, so it
    // touches no document state; FPending must live until Collect has the result.
    const TSnapshotDataFile* pending = FPending.get();
    FWriter = std::async(std::launch::async,
                         [pending, info, file = FFile] { return WriteRecovery(*pending, info, file); });
}

void TAutosaver::Discard()
{
    // Waiting first keeps a running worker from writing the file again after it has been removed.
    Collect(true);
    if (!FFile.isEmpty())
        QFile::remove(FFile);
    // Without a baseline, the next change is written even if it matches the removed copy.
    FLastWritten.reset();
    FDue = -1;
}

void TAutosaver::Adopt(TRecoveryCandidate&& candidate)
{
    // Removes this instance's own file first; when FLock is replaced, the lock of that old file
    // goes with it.
    Discard();
    FLock = std::move(candidate.Lock);
    FFile = candidate.File;
}

int AutosaveMinutesSetting()
{
    // A negative setting counts as 0 (off); 2 is the default.
    return std::max(0, VQRegistry().ReadInteger(QString(), QStringLiteral("AutosaveMinutes"), 2));
}
