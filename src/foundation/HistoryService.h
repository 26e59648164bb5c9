#pragma once

// The activity history: the recorded actions, newest first, and their file "history.json", replaced whole
// after every change. Each write reads, merges and writes the file under a lock on "history.json.lock" beside
// it: when the file's bytes are not the ones this service last read or wrote (another process on this home
// wrote it), they are merged by id first, so no one's records are lost. The file is never written without that
// lock: while another process keeps it, or while the disk refuses the write, the entries stay in memory and the
// next write takes them along (a process that ends meanwhile leaves them in a file beside it). Writes run on the blocking pool, one at a time, never on the GUI thread; the
// published list lives on the GUI thread. record() and clear() may be called from any thread and show on the
// GUI thread on its next turn, in the order they were called.

#include "foundation/HistoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <utility>

class HistoryService : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 500;
    // A longer file is refused unread rather than filling memory.
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;
    // How long a write waits for another process's write before it puts itself off.
    static constexpr int LockWaitMs = 2000;
    // When a write was put off: the next try.
    static constexpr int RetryMs = 1000;

    // Created on first use, from any thread, over defaultFolder(); never destroyed.
    static HistoryService &shared();
    // The shared service if anything made it, else nullptr; any thread.
    static HistoryService *sharedIfMade();
    // "Quillmere" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static QString defaultFolder();

    // Creates the folder and reads its history.json at once, on the calling thread.
    explicit HistoryService(const QString &folder, QObject *parent = nullptr);
    // Waits for a write in flight.
    ~HistoryService() override;

    // GUI thread only.
    QList<HistoryEntry> entries() const { return m_shown; }
    QString filePath() const { return m_filePath; }
    QString lockFilePath() const;
    QUrl fileURL() const { return QUrl::fromLocalFile(m_filePath); }

    void record(const HistoryEntry &entry);
    // Several entries in the order given, as many record() calls would, with one write of the file:
    // a batch of a hundred entries must not rewrite it a hundred times.
    void recordAll(const QList<HistoryEntry> &entries);
    void clear();

    // Every change is in the file and shown: nothing waits for a write or to be published. Any thread.
    bool isSettled() const;

    enum class Write { Nothing, Written, Busy, Kept, Failed };
    // Writes what is not in the file yet here and now, on the calling thread, for a process that ends: it
    // touches no widget and emits nothing. When another process keeps the lock past LockWaitMs, the entries the
    // file does not hold yet are kept in a file of their own beside it ("history.json.pending-…"), which the next
    // start, or the next write of any copy, takes in (Kept). Any thread.
    Write writeNow();

Q_SIGNALS:
    void entriesChanged();
    // The file was written: it exists and holds what entries() shows, or more.
    void written();
    // A write failed (a full disk, a read-only folder): the entries are kept and the next write takes them
    // along. Once until a write succeeds again.
    void saveFailed(const QString &reason);

private:
    enum class Read { Missing, Loaded, Unreadable };

    void load();
    // error: why a file there could not be read or decoded, when it says.
    Read readBytes(QByteArray *bytes, QString *error) const;
    static Read decode(const QByteArray &bytes, QList<HistoryEntry> *entries, QString *error);
    bool mergeChangesOnDisk(Read read, const QByteArray &bytes, QString error);
    bool prepend(const HistoryEntry &entry);
    void changed();
    void publish();
    void scheduleWrite();
    void writeOnWorker();
    Write write(bool *listChanged, QString *failure);
    // The entries other copies kept beside the file while they could not write it, by file name.
    QList<std::pair<QString, QList<HistoryEntry>>> readPending() const;
    // Adds those not known here; true when any was new. Under m_mutex.
    bool takeIn(const QList<std::pair<QString, QList<HistoryEntry>>> &pending);
    Write keepPending();
    bool setUnreadableFileAside(QString *error);

    QString m_folder;
    QString m_filePath;
    // The published list: GUI thread.
    QList<HistoryEntry> m_shown;

    // One write at a time in this process, a worker's or an ending process's.
    QMutex m_writing;
    // Guards what follows; never held across a read or a write of the file.
    mutable QMutex m_mutex;
    QList<HistoryEntry> m_entries;
    // Changes the file does not hold yet, counted so a write knows whether more came meanwhile.
    quint64 m_changes = 0;
    quint64 m_writtenChanges = 0;
    // The file on disk could not be read or decoded: it is kept under another name before the next write.
    bool m_fileNeedsSettingAside = false;
    // The file as this service last read or wrote it (its very bytes), and the ids it held then.
    Read m_syncedRead = Read::Missing;
    QByteArray m_syncedBytes;
    QSet<QUuid> m_syncedIds;
    bool m_failing = false;

    std::atomic<bool> m_publishQueued{false};
    std::atomic<bool> m_writeQueued{false};
    // Writes queued or in flight on the pool: the destructor waits for them.
    std::atomic<int> m_writes{0};
    std::atomic<bool> m_retryQueued{false};
};
