#pragma once

// The activity history: the recorded actions, newest first, and their file "history.json", rewritten
// whole and atomically after every change. When the file changed since this service last read or wrote
// it (another process wrote it), it is read again and merged by id first, so no one's records are lost.
// Lives on the GUI thread; record() and clear() may be called from any thread and take effect later on
// the GUI thread, in the order they were called.

#include "foundation/HistoryEntry.h"

#include <QDateTime>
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

    // Created on first use, from any thread, over defaultFolder(); never destroyed.
    static HistoryService &shared();
    // "Quillmere" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static QString defaultFolder();

    // Creates the folder and reads its history.json at once, on the calling thread.
    explicit HistoryService(const QString &folder, QObject *parent = nullptr);

    // GUI thread only.
    QList<HistoryEntry> entries() const { return m_entries; }
    QString filePath() const { return m_filePath; }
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
    // Which file is at the path now: its identity, size and modification time.
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp &other) const = default;
    };

    void load();
    Read readFile(QList<HistoryEntry> *entries) const;
    Stamp stamp() const;
    void noteSynced();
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
    // The file as this service last read or wrote it, and the ids it held then.
    Stamp m_syncedStamp;
    QSet<QUuid> m_syncedIds;
};
