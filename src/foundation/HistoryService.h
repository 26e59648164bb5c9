#pragma once

// The activity history: the recorded actions, newest first, and their file "history.json", rewritten
// whole and atomically after every change. Each change reads, merges and writes the file under a lock on
// "history.json.lock" beside it: when the file's bytes are not the ones this service last read or wrote
// (another process on this home wrote it), they are merged by id first, so no one's records are lost.
// Lives on the GUI thread; record() and clear() may be called from any thread and take effect later on
// the GUI thread, in the order they were called.

#include "foundation/HistoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

class HistoryService : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 500;
    // A longer file is refused unread rather than filling memory.
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;
    // How long a change waits for another process's write; past it, it writes without the lock.
    static constexpr int LockWaitMs = 2000;

    // Created on first use, from any thread, over defaultFolder(); never destroyed.
    static HistoryService &shared();
    // "Quillmere" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static QString defaultFolder();

    // Creates the folder and reads its history.json at once, on the calling thread.
    explicit HistoryService(const QString &folder, QObject *parent = nullptr);

    // GUI thread only.
    QList<HistoryEntry> entries() const { return m_entries; }
    QString filePath() const { return m_filePath; }
    QString lockFilePath() const;
    QUrl fileURL() const { return QUrl::fromLocalFile(m_filePath); }

    void record(const HistoryEntry &entry);
    // Several entries in the order given, as many record() calls would, with one write of the file:
    // a batch of a hundred entries must not rewrite it a hundred times on the GUI thread.
    void recordAll(const QList<HistoryEntry> &entries);
    void clear();

Q_SIGNALS:
    void entriesChanged();

private:
    enum class Read { Missing, Loaded, Unreadable };

    void load();
    // error: why a file there could not be read or decoded, when it says.
    Read readBytes(QByteArray *bytes, QString *error) const;
    static Read decode(const QByteArray &bytes, QList<HistoryEntry> *entries, QString *error);
    void noteSynced(Read read, const QByteArray &bytes);
    void mergeChangesOnDisk();
    void insert(const HistoryEntry &entry);
    bool prepend(const HistoryEntry &entry);
    void save();
    bool setUnreadableFileAside(QString *error);

    QString m_folder;
    QString m_filePath;
    QList<HistoryEntry> m_entries;
    // The file on disk could not be read or decoded: it is kept under another name before the next write.
    bool m_fileNeedsSettingAside = false;
    // The file as this service last read or wrote it (its very bytes), and the ids it held then.
    Read m_syncedRead = Read::Missing;
    QByteArray m_syncedBytes;
    QSet<QUuid> m_syncedIds;
};
