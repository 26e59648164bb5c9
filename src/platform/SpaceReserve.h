#pragma once

// Disk space kept for the program's own records, as database servers keep a reserved-space file: a file whose
// blocks are allocated (not merely a size) while the disk has room to spare, and given up when a write of the
// program's own fails for want of room, so that the write's retry finds that room; where no inode is left to make a
// file, the reserve's own inode holds the write. Made again once room returns.
// A regular file that holds no data (its blocks lie past its end, or read as zeros) is what the program makes, and
// is known as the program's by that, whatever owner the file system shows (NFS and bindfs map owners); it is used
// only while it has one link and the program may write it. One with more links (a hard-link copy of the folder, a
// snapshot) is not used and its name goes; anything else at the name (a hard link of someone's file, a link, a FIFO,
// a folder) is set aside under another name, never grown, filled, truncated or removed, and only once: what is just
// like an item set aside before goes instead. Whatever is acted on by its name is the very item looked at
// (LookedAtItem). Keeps no state beyond its path; any thread.

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QString>

class SpaceReserve
{
public:
    // What the disk keeps free beside a reserve that is made or grown: a reserve must not be what fills a disk.
    static constexpr qint64 RoomBesideBytes = 1024 * 1024;

    explicit SpaceReserve(const QString &path);

    QString path() const { return m_path; }

    // Makes the file, or grows it, to hold bytes, when the disk keeps RoomBesideBytes free beside it. True when it
    // holds bytes now. One look at the file when it already does, except for the first call of the process. Something
    // that is not the program's is first set aside as NAME.unusable-STAMP; its name is in setAside, when given.
    // Whenever the file is made or grown, files set aside earlier that hold no data go (they are the program's own).
    bool ensure(qint64 bytes, QString *setAside = nullptr) const;
    // Frees the room of the program's own file through the descriptor it opened, leaving it empty at its name (a
    // name is never removed: whatever stands there by then stays as it is); true when it held room.
    bool release() const;
    // The bytes the program's reserve holds on the disk; 0 when there is none.
    qint64 size() const;
    // For a write that finds no inode left to make its new file: the program's own reserve, renamed to name in
    // folder (the reserve's own folder, never over anything there), open for writing; its room goes with it. Invalid
    // when there is none, or folder is another. Made again with the next ensure() that finds room.
    FileDescriptor handOver(int folder, const QByteArray &name) const;

    // For tests: called after ensure() or release() looked at the file, before they act on what they found, so a
    // test can put something else at the name then (nullptr: none).
    using LookHook = void (*)(const QString &path);
    static void setLookHookForTesting(LookHook hook);

private:
    QString m_path;
};
