#pragma once

// The files of the activity history's folder, beside the list HistoryService keeps: "history.json" read whole,
// what other copies or a cut write left beside it, the lock every write takes (a lock file that can never be
// locked is set aside), the file replaced whole, and the space reserve that lets that write through on a full
// disk. Keeps no state but the folder; any thread.

#include "foundation/HistoryEntry.h"
#include "platform/FileLock.h"
#include "platform/SpaceReserve.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class HistoryFiles
{
public:
    // A longer file is refused unread rather than filling memory.
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;
    // The reserve: the history file's size and 1 MiB besides (new entries, the settings), in whole MiB, at least
    // 4 MiB and at most 64 MiB.
    static constexpr qint64 MiB = 1024 * 1024;
    static constexpr qint64 MinReserveBytes = 4 * MiB;
    static constexpr qint64 MaxReserveBytes = 64 * MiB;

    enum class Read { Missing, Loaded, Unreadable };

    // Entries left beside the file: one a copy of the program kept while another held the lock
    // ("history.json.pending-…"), or the new file of a write that was cut short (".history.json.….new"), whose
    // entries are empty when it cannot be decoded.
    struct LeftBehind
    {
        QString name;
        QList<HistoryEntry> entries;
    };

    explicit HistoryFiles(const QString &folder);

    QString folder() const { return m_folder; }
    QString filePath() const { return m_filePath; }
    QString lockFilePath() const { return m_filePath + QStringLiteral(".lock"); }
    QString reservePath() const { return m_reserve.path(); }

    // error: why a file there could not be read, when it says.
    Read readFile(QByteArray *bytes, QString *error) const;
    static Read decode(const QByteArray &bytes, QList<HistoryEntry> *entries, QString *error);
    QList<LeftBehind> readLeftBehind() const;
    // Once the file holds their entries, under the lock.
    void remove(const QList<LeftBehind> &files) const;

    // Makes the folder with every folder above it; false with the reason in error and its errno in code.
    bool makeFolder(QString *error, int *code) const;
    // Takes lock (on lockFilePath()) for a write, waiting up to waitMs: a lock file that can never be locked (a
    // folder, a link, a FIFO) is first set aside under a stamped name and logged. Locked, Busy, or another state
    // with the reason in failure and its errno in code; nothing may be written then.
    FileLock::State lock(FileLock &lock, int waitMs, QString *failure, int *code) const;
    // An unreadable "history.json" kept under a stamped name, never overwritten; false with error (and its errno in
    // code) when it stays.
    bool setUnreadableFileAside(QString *error, int *code) const;
    // Replaces the file by text; when that fails and the reserve stands, the reserve is given up and the write
    // tried once more. After a write the reserve is kept again, for a file of this size, while the disk has room.
    // A failure tells the first error, with its errno in code.
    bool replace(const QByteArray &text, QString *error, int *code) const;
    // Writes entries to a pending file of their own beside the file, with the reserve's room if need be.
    bool keepPending(const QList<HistoryEntry> &entries, QString *path, QString *error, int *code) const;

    // Makes or grows the reserve for a history file of historyBytes, when the disk has room for it.
    void keepReserve(qint64 historyBytes) const;
    // Frees the reserve's room for another write of the program's own that failed (the settings); true when it
    // stood.
    bool giveUpReserve() const;
    static qint64 reserveBytesFor(qint64 historyBytes);

private:
    // base and a UTC stamp, with "-2", "-3"… when taken.
    QString asideName(const QString &base) const;
    // write() tells its error in error and code; a retry in the reserve's room that fails too keeps the first.
    bool withReserve(const std::function<bool()> &write, const QString &what, QString *error, int *code) const;

    QString m_folder;
    QString m_filePath;
    SpaceReserve m_reserve;
};
