#pragma once

// Where another file system begins inside a tree: a deletion or a size never goes past one. A mount shows
// as a different device, as a mount's root on the same device (a bind mount; the kernel marks it), or
// in the kernel's mount table. Stateless; safe from any thread.

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>

#include <sys/stat.h>

#include <utility>

class MountBoundary
{
public:
    using Key = std::pair<quint64, quint64>; // device, inode

    // The statx mask and flags a walk asks for so that isForeign() can answer from its look.
    static constexpr unsigned StatxMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_NLINK | STATX_BLOCKS;

    // Whether an entry seen by statx starts another file system than device: another device, a mount's
    // root, or one of roots (the mount points the table lists below the walk's top).
    static bool isForeign(const struct statx &entry, quint64 device, const QSet<Key> &roots);
    static quint64 deviceOf(const struct statx &entry);

    // The mount points at path or anywhere below it, decoded from the kernel's table; path is absolute
    // and holds no link.
    static QByteArrayList mountPointsAtOrBelow(const QByteArray &path);
    // The same mount points by device and inode, as a walk below path meets them.
    static QSet<Key> rootsAtOrBelow(const QByteArray &path);
    // The path an open descriptor names now, from /proc/self/fd; empty when it cannot be told.
    static QByteArray pathOf(int descriptor);

    // For tests: a mount table in the mountinfo format read instead of the process's own (empty: the real one).
    static void setMountTableForTesting(const QString &file);
};
