#pragma once

// Keeping unsaved work through a crash: while the document has unsaved
// changes it is copied every few minutes into a recovery file under the data
// folder, and a start after a crash offers the copies whose owner is gone.
//
// Each running instance owns one recovery file, marked by a lock file beside
// it (NAME.tpb and NAME.lock in the recovery folder). A lock whose process
// has ended is stale, so the files of a crashed instance become free while
// those of a running one are never taken. The recovery file is a project
// file with a few more entries (the project's own file name, the time and
// the process id) that loading a project ignores.

#include "storage/DataFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class QLockFile;
class TFBDocument;

// A document save recorded instead of written: the entries in order, the
// small values copied and the picture bytes shared with the picture store,
// so taking it on the GUI thread costs no copy of what is already encoded.
class TSnapshotDataFile : public TCustomDataFile {
public:
    struct TEntry {
        QString Path;
        QString Key;
        QByteArray Value;
    };

    TSnapshotDataFile() = default;
    qint64 WriteBuffer(const QString& path, const QString& key, qint64 size, const void* bytes) override;
    qint64 WriteBuffer(const QString& path, const QString& key, const QByteArray& bytes) override;

    const std::vector<TEntry>& Entries() const { return FEntries; }
    // Equal entries; shared values count as equal without comparing bytes.
    bool SameAs(const TSnapshotDataFile& other) const;

private:
    std::vector<TEntry> FEntries;
};

// What a recovery file says about its project.
struct TRecoveryInfo {
    QString ProjectFile; // empty: the project had no file yet
    QString Dokumentname;
    QDateTime Time;
    qint64 ProcessId = 0;
};

// A recovery file left by an instance that is gone, locked for this one
// while it is offered.
struct TRecoveryCandidate {
    QString File;
    // False when the file could not be read as a recovery file.
    bool Readable = false;
    TRecoveryInfo Info;
    // The time it was written (the file's time when it says none).
    QDateTime Time;
    qint64 Size = 0;
    std::shared_ptr<QLockFile> Lock;
};

// The folder of recovery files.
class TRecoveryFolder {
public:
    // GetDataFolder() + "recovery" when empty.
    explicit TRecoveryFolder(QString dir = QString());
    const QString& Dir() const { return FDir; }

    // The recovery files whose owner is gone, newest first; each is locked
    // for the caller until its candidate is freed or discarded.
    std::vector<TRecoveryCandidate> TakeOrphans() const;
    // Deletes the file and its lock.
    static void Discard(TRecoveryCandidate& candidate);
    static TRecoveryInfo ReadInfo(TCustomDataFile& file);

private:
    QString FDir;
};

// This instance's recovery file and the timing of its writes. The owner
// calls Tick often (every few seconds); a copy is written when the
// document has had unsaved changes for a whole interval since the last
// copy. Writing runs on a worker thread; failures are logged and tried
// again one interval later, and the previous copy stays intact.
class TAutosaver {
public:
    // Milliseconds of a steady clock; tests pass their own.
    using TClock = std::function<qint64()>;

    TAutosaver(TFBDocument& document, const TRecoveryFolder& folder, int intervalMinutes, TClock clock = {});
    // Waits for a running write and releases the lock; the file stays, as
    // after a crash, unless Discard ran.
    ~TAutosaver();
    TAutosaver(const TAutosaver&) = delete;
    TAutosaver& operator=(const TAutosaver&) = delete;

    void SetInterval(int minutes);
    // busy: a modal dialog, a drag or a save is in progress; nothing is
    // started then, the write follows at the next tick that is not busy.
    void Tick(bool busy);
    // Whether a write is running.
    bool Writing() const;
    void WaitForWriter();
    // Removes this instance's recovery file (saved, discarded, replaced by
    // another project, or a normal end).
    void Discard();
    // The recovered project goes on in its recovery file: it becomes this
    // instance's file, and the one this instance had goes.
    void Adopt(TRecoveryCandidate&& candidate);

    const QString& File() const { return FFile; }
    int WriteCount() const { return FWrites; }
    // Of the last write that failed; empty after a success.
    const QString& LastError() const { return FLastError; }
    // GUI thread time of the last copy taken, in microseconds.
    qint64 LastSnapshotMicros() const { return FSnapshotMicros; }

private:
    void Collect(bool wait);
    void StartWrite();

    TFBDocument& FDocument;
    QString FDir;
    QString FFile;
    std::shared_ptr<QLockFile> FLock;
    TClock FClock;
    qint64 FIntervalMs = 0;
    // When the next copy is due; -1 while the document has no changes.
    qint64 FDue = -1;
    std::unique_ptr<TSnapshotDataFile> FLastWritten;
    std::unique_ptr<TSnapshotDataFile> FPending;
    std::future<QString> FWriter;
    int FWrites = 0;
    QString FLastError;
    qint64 FSnapshotMicros = 0;
};

// The interval set by "AutosaveMinutes" in the settings (2 when unset, 0 =
// off).
int AutosaveMinutesSetting();
