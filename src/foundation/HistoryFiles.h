#pragma once

// The files of the activity history's folder, beside the list HistoryService keeps: "history.json" read whole,
// what other copies or a cut write left beside it, the lock every write takes (a lock file that can never be
// locked is set aside), the file replaced whole, and the space reserve that lets that write through on a full
// disk. Keeps no state but the folder; any thread.

#include "foundation/HistoryEntry.h"
#include "platform/FileLock.h"
#include "platform/FileReplacer.h"
#include "platform/LookedAtItem.h"
#include "platform/SpaceReserve.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

    // What one reading of the files left beside the file takes at most, in their bytes; the rest waits for the
    // next reading. One file is always taken.
    static constexpr qint64 MaxLeftBehindBytes = MaxFileBytes;

    // Entries left beside the file: one a copy of the program kept while another held the lock, or could not write
    // the file ("history.json.pending-…"), or the new file of a write that was cut short (".history.json.….new"),
    // whose entries are empty when it cannot be decoded.
    struct LeftBehind
    {
        QString name;
        QList<HistoryEntry> entries;
        // Its name, size, time, device and inode: another file may take a name that was freed.
        QString identity;
        // The file read, the one its removal removes; unknown for a name alone, looked at when it goes.
        std::optional<LookedAtItem> item;
    };
    // What a reader already knows of the files left beside the file, by their identity.
    struct LeftBehindSeen
    {
        // Pending files that cannot be decoded: passed over.
        QSet<QString> undecodable;
        // Files whose entries were taken in: listed again, not read again.
        QSet<QString> takenIn;
    };
    struct LeftBehindRead
    {
        // Oldest first.
        QList<LeftBehind> files;
        // "Couldn't read PATH: why" of each pending file found undecodable by this reading; it stays as it is.
        QStringList undecodable;
        // Pending files left for a later reading, past the bytes one reading takes.
        QStringList later;
    };

    explicit HistoryFiles(const QString &folder);

    QString folder() const { return m_folder; }
    QString filePath() const { return m_filePath; }
    QString lockFilePath() const { return m_filePath + QStringLiteral(".lock"); }
    QString reservePath() const { return m_reserve.path(); }

    // error: why a file there could not be read, when it says. looked: what stood at the name (a link itself, not
    // what it leads to), when anything did.
    Read readFile(QByteArray *bytes, QString *error, std::optional<LookedAtItem> *looked = nullptr) const;
    static Read decode(const QByteArray &bytes, QList<HistoryEntry> *entries, QString *error);
    // Reads what was left beside the file, oldest first, each file a piece at a time, keeping no more than the
    // keepNewest newest entries of all of them (the history keeps no more), and no more files than maxBytes of them
    // (one at least). seen: what was read before, which is not read again; what this reading finds is added.
    LeftBehindRead readLeftBehind(qsizetype keepNewest, LeftBehindSeen *seen,
                                  qint64 maxBytes = MaxLeftBehindBytes) const;
    // Once the file holds their entries, under the lock: each the very file read, never one that took its name.
    void remove(const QList<LeftBehind> &files) const;

    // Makes the folder with every folder above it; false with the reason in error and its errno in code.
    bool makeFolder(QString *error, int *code) const;
    // Takes lock (on lockFilePath()) for a write, waiting up to waitMs: a lock file that can never be locked (a
    // folder, a link, a FIFO, a file the user may not open) is first set aside under a stamped name and logged. Locked,
    // Busy, or another state with the reason in failure and its errno in code; nothing may be written then.
    FileLock::State lock(FileLock &lock, int waitMs, QString *failure, int *code) const;
    // The unreadable "history.json" that readFile() looked at (looked) kept under a stamped name, never overwritten;
    // a file that took its name since stays. False with error (and its errno in code, 0 for a file that took its
    // name) when it stays.
    bool setUnreadableFileAside(const std::optional<LookedAtItem> &looked, QString *error, int *code) const;
    // Replaces the file by text; when that fails and the reserve stands, the reserve is given up and the write
    // tried once more; where no inode is left for the new file, the reserve's own takes it. The writer keeps the
    // reserve again afterwards (keepReserve). A failure tells the first error, with its errno in code.
    bool replace(const QByteArray &text, QString *error, int *code) const;
    // Writes entries to a pending file of their own beside the file, with the reserve's room, or its inode, if need
    // be.
    bool keepPending(const QList<HistoryEntry> &entries, QString *path, QString *error, int *code) const;

    // Makes or grows the reserve for a history file of historyBytes, when the disk has room for it; true when it
    // stands.
    bool keepReserve(qint64 historyBytes) const;
    // Frees the reserve's room for another write of the program's own that failed (the settings); true when it
    // stood.
    bool giveUpReserve() const;
    bool hasReserve() const { return m_reserve.size() > 0; }
    static qint64 reserveBytesFor(qint64 historyBytes);

private:
    // write() tells its error in error and code; a retry in the reserve's room that fails too keeps the first.
    bool withReserve(const std::function<bool()> &write, const QString &what, QString *error, int *code) const;
    // The reserve, for a write of what that finds no inode left.
    FileReplacer::SpareFile spareFile(const QString &what) const;

    QString m_folder;
    QString m_filePath;
    SpaceReserve m_reserve;
};
