#pragma once

// The activity history: the recorded actions, newest first, and their file "history.json", replaced whole
// after every change. Each write reads, merges and writes the file under a lock on "history.json.lock" beside
// it: when the file's bytes are not the ones this service last read or wrote (another process on this home
// wrote it), they are merged by id first, so no one's records are lost. The file is never written without that
// lock: while another process keeps it, or while the disk refuses the write, the entries stay in memory and the
// next write takes them along. A write the disk refuses keeps them at once in a file beside it when the disk takes
// that much, and a process that ends meanwhile leaves what is left there; a small reserve of disk space beside the
// file is given up for those writes on a full disk, its own inode taken for them on a disk with no inode left
// (HistoryFiles), and made again as soon as there is room. What was
// left beside the file is read back a bounded part at a time. The file is read once, on the blocking pool when
// startLoading() asks or before the first write, and published when loaded; records made before that stay on top of
// what it held. What another copy wrote goes in by its time, never moving an entry above one that was above it.
// Writes run on the blocking pool, one at a time, never on the GUI thread; the published list lives on the GUI
// thread. record() and clear() may be called from any thread and show on the GUI thread on its next turn, in the
// order they were called.

#include "foundation/FailureCauses.h"
#include "foundation/HistoryEntry.h"
#include "foundation/HistoryFiles.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <utility>

class QTimer;

class HistoryService : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 500;
    static constexpr qint64 MaxFileBytes = HistoryFiles::MaxFileBytes;
    // How long a write waits for another process's write before it puts itself off.
    static constexpr int LockWaitMs = 2000;
    // When a write was put off: the next try.
    static constexpr int RetryMs = 1000;
    // While the space reserve is missing: how often the disk is looked at for room to make it again.
    static constexpr int RoomCheckMs = 5000;

    enum class Loading {
        // The constructor reads the file on the calling thread.
        AtOnce,
        // startLoading(), or the first write, reads it on the blocking pool.
        Later,
    };

    // Created on first use, from any thread, over defaultFolder(), loading Later; never destroyed. Making it reads
    // nothing.
    static HistoryService &shared();
    // The shared service if anything made it, else nullptr; any thread.
    static HistoryService *sharedIfMade();
    // "Quillmere" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static QString defaultFolder();

    explicit HistoryService(const QString &folder, QObject *parent = nullptr, Loading loading = Loading::AtOnce);
    // Waits for a load or a write in flight.
    ~HistoryService() override;

    // Reads the file on the blocking pool unless it was read; loaded() follows. Any thread.
    void startLoading();
    // GUI thread: the file was read and its entries are published.
    bool isLoaded() const { return m_shownLoaded; }

    // GUI thread only.
    QList<HistoryEntry> entries() const { return m_shown; }
    QString filePath() const { return m_files.filePath(); }
    QString lockFilePath() const { return m_files.lockFilePath(); }
    QUrl fileURL() const { return QUrl::fromLocalFile(filePath()); }

    void record(const HistoryEntry &entry);
    // Several entries in the order given, as many record() calls would, with one write of the file:
    // a batch of a hundred entries must not rewrite it a hundred times.
    void recordAll(const QList<HistoryEntry> &entries);
    void clear();

    // Every change is in the file and shown: nothing waits for a write or to be published. Any thread.
    bool isSettled() const;
    // The entries recorded here that the file does not hold yet. Any thread.
    qsizetype unsavedCount() const;
    // Those of them that no file beside it holds either: what an end of the process now would lose. Any thread.
    qsizetype unkeptCount() const;

    enum class Write { Nothing, Written, Busy, Kept, Failed };
    // Writes what is not in the file yet here and now, on the calling thread, for a process that ends, whether or not
    // the file was read before: it touches no widget and emits nothing. When another process keeps the lock past
    // LockWaitMs, or the file cannot be written, the entries the file does not hold yet are kept in a file of their
    // own beside it ("history.json.pending-…"), which the next start, or the next write of any copy, takes in (Kept);
    // Failed when even that cannot be written, with the reason in failure and its cause in cause. Entries kept so are
    // not kept again. Any thread.
    Write writeNow(QString *failure = nullptr, FailureCauses::Cause *cause = nullptr);

    // Frees the space reserve for another write of the program's own that failed for want of room (the settings);
    // true when there was one. It is made again once the disk has room. Any thread.
    bool giveUpReserve();
    // Looks for room to make the space reserve again now, as the look every RoomCheckMs while it is missing does;
    // a write kept back for want of room follows. Any thread.
    void checkRoom();

    // Tests: called on the thread that reads the file, right before it does; it may block to hold the load there.
    static void setLoadHook(std::function<void()> hook);

Q_SIGNALS:
    void entriesChanged();
    // The file was read and entries() holds what it held (after entriesChanged).
    void loaded();
    // The file was written: it exists and holds what entries() shows, or more.
    void written();
    // A write failed (a full disk, a read-only folder): the entries are kept and the next write takes them
    // along. cause: the first error that explains it. keptBeside: every entry not written is in a file beside the
    // history, which outlives any end of the process; else an end before the next write that succeeds loses them.
    // Once until a write succeeds again, and once more if entries then can no longer be kept beside it.
    void saveFailed(const QString &reason, FailureCauses::Cause cause, bool keptBeside);
    // What was left beside the file cannot be read (each such file said once; it stays as it is), or waits for a
    // later reading (said once), with the reason: once for each reading, every such file of it in one reason.
    void leftBehindUnread(const QString &reason);

private:
    using Read = HistoryFiles::Read;

    // Reads the file unless it was read; true when it did. Under m_writing.
    bool loadLocked();
    void loadOnWorker();
    bool mergeChangesOnDisk(Read read, const QByteArray &bytes, QString error);
    bool prepend(const HistoryEntry &entry);
    void changed();
    void publish();
    void scheduleWrite();
    void writeOnWorker();
    // failure: the reason and the errno of the first error that explains it.
    struct Failure
    {
        QString reason;
        int code = 0;
    };
    Write write(bool *listChanged, Failure *failure);
    FailureCauses::Cause causeOf(const Failure &failure) const;
    // Adds those not known here, among the list's entries by their time; true when any was new. Under m_mutex.
    bool takeIn(const QList<HistoryFiles::LeftBehind> &leftBehind);
    // Reads what was left beside the file and says what it could not read. Under m_writing.
    HistoryFiles::LeftBehindRead readLeftBehind();
    // Writes the entries the file does not hold, and no file beside it, to a file of their own beside it.
    Write keepPending(Failure *failure, bool logFailure);
    // After a write that failed: the entries go beside the file if they can, and the failure is said.
    void keepAfterFailure(const Failure &failure);
    // Makes the reserve again when there is room; notes whether it stands. Under m_writing.
    bool keepReserve(qint64 historyBytes);
    void noteReserve(bool standing);

    HistoryFiles m_files;
    // The published list, and whether the file's entries are in it: GUI thread.
    QList<HistoryEntry> m_shown;
    bool m_shownLoaded = false;

    // One load or write at a time in this process, a worker's or an ending process's.
    QMutex m_writing;
    // Guards what follows; never held across a read or a write of the file.
    mutable QMutex m_mutex;
    QList<HistoryEntry> m_entries;
    bool m_loaded = false;
    // A clear before the file was read: what the file holds then is cleared too.
    bool m_clearedBeforeLoad = false;
    // Changes the file does not hold yet, counted so a write knows whether more came meanwhile.
    quint64 m_changes = 0;
    quint64 m_writtenChanges = 0;
    // The changes an ending process already kept beside the file.
    quint64 m_keptChanges = 0;
    // The file on disk could not be read or decoded: it is kept under another name before the next write.
    bool m_fileNeedsSettingAside = false;
    // The file as this service last read or wrote it (its very bytes), and the ids it held then.
    Read m_syncedRead = Read::Missing;
    QByteArray m_syncedBytes;
    QSet<QUuid> m_syncedIds;
    bool m_failing = false;
    // What the last saveFailed() said of the entries: kept beside the file or not.
    bool m_saidKept = false;
    // Entries written to files beside the file by this service, which the file does not hold yet, and the names of
    // those files; a clear hands the files to the next write to remove, with any a keeping under way then makes.
    QSet<QUuid> m_keptIds;
    QStringList m_ownPending;
    QStringList m_forgottenPending;
    quint64 m_clears = 0;
    // Under m_writing: the files left beside the file that were read, each once; whether files waiting for a later
    // reading were said.
    HistoryFiles::LeftBehindSeen m_leftBehindSeen;
    bool m_saidLater = false;

    std::atomic<bool> m_publishQueued{false};
    std::atomic<bool> m_writeQueued{false};
    std::atomic<bool> m_loadQueued{false};
    // Loads and writes queued or in flight on the pool: the destructor waits for them.
    std::atomic<int> m_writes{0};
    std::atomic<bool> m_retryQueued{false};
    std::atomic<bool> m_reserveMissing{false};
    std::atomic<bool> m_roomCheckQueued{false};
    // GUI thread: runs while the reserve is missing.
    QTimer *m_roomCheck;
};
