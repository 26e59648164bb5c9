#pragma once

// Where another file system begins inside a tree: a deletion or a size never goes past one. A mount shows
// as a different device, as a mount's root on the same device (a bind mount; the kernel marks it), or
// in the kernel's mount table. The table also tells where in its file system a path lies, whatever mount shows
// it, so one folder shown at two paths is known as one. A value reads that table at its first question and keeps
// the reading, so a batch reads it once for all its items; the checks each entry gets on the way still catch a
// mount made meanwhile. One thread at a time per value; the static functions are safe from any thread.

#include "platform/FileStatus.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>

#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

class MountBoundary
{
public:
    using Key = std::pair<quint64, quint64>; // device, inode

    // A folder's place in its file system: a bind mount shows the folder it was made of, so both paths have one place.
    struct Place
    {
        QByteArray fileSystem; // as the table names it, "major:minor"
        QByteArray path; // from the file system's own root
        bool operator==(const Place &) const = default;
    };

    // The statx mask and flags a walk asks for so that isForeign() can answer from its look.
    static constexpr unsigned StatxMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_NLINK | STATX_BLOCKS;

    // The mount points at path or anywhere below it; path is absolute and holds no link.
    QByteArrayList pointsAtOrBelow(const QByteArray &path) const;
    // The same mount points by device and inode, as a walk below path meets them.
    QSet<Key> rootsAtOrBelow(const QByteArray &path) const;
    // The same for a path that may be relative or reach its last entry through links: that entry as the kernel
    // reaches it now. Empty when its folder cannot be opened.
    QSet<Key> rootsAtOrBelowEntry(QByteArray path) const;
    // Those strictly below path: a folder mounted again below itself shares path's device and inode.
    QSet<Key> rootsBelow(const QByteArray &path) const;

    // The place of an absolute path that holds no link, through the mount that shows it; none when the table names no
    // mount that holds the path.
    std::optional<Place> placeOf(const QByteArray &path) const;
    // The same, with the path itself standing in (no file system named) where the table cannot tell.
    Place placeOrPath(const QByteArray &path) const;

    // Whether writing is refused where an absolute path lies, as the table says of the mount that shows it: the mount
    // itself made read-only, or its file system (the super block) as a whole. Both false inside a disk mounted for
    // writing, even where a part of it refuses writing (a read-only btrfs snapshot). None when no mount holds the path.
    struct Writing
    {
        bool mountReadOnly = false;
        bool fileSystemReadOnly = false;
    };
    std::optional<Writing> writingAt(const QByteArray &path) const;
    // How place lies below base: "" for the same place, "a/b" for one inside it; none when it is not there.
    static std::optional<QByteArray> below(const Place &place, const Place &base);
    // Whether a walk of folder (absolute, no link), whose place is folderPlace, that stays on its file system meets
    // place: it is folder's own or lies inside it, and no mount hides it on the way down.
    bool reaches(const QByteArray &folder, const Place &folderPlace, const Place &place) const;

    // Whether an item looked at without following a link, in a folder on folderDevice, is where another
    // file system is mounted or, being a folder, holds such a place anywhere below: a deletion would go
    // into it, a Trash move would carry it along. absolute is the item's path; empty when it cannot be
    // told, then only the look answers.
    bool holdsAnotherFileSystem(const QByteArray &absolute, const FileStatus &status, quint64 folderDevice) const;
    bool holdsAnotherFileSystem(const QByteArray &absolute, const struct statx &status, quint64 folderDevice) const;

    // Whether an entry starts another file system than device: another device or a mount's root.
    static bool isForeign(const struct statx &entry, quint64 device);
    static bool isForeign(const FileStatus &entry, quint64 device);
    static quint64 deviceOf(const struct statx &entry);

    // MountBoundary().pointsAtOrBelow(path), for a single item.
    static QByteArrayList mountPointsAtOrBelow(const QByteArray &path);
    // The path an open descriptor names now, from /proc/self/fd; empty when it cannot be told.
    static QByteArray pathOf(int descriptor);

    // For tests: a mount table in the mountinfo format read instead of the process's own (empty: the real one).
    static void setMountTableForTesting(const QString &file);

private:
    struct Mount
    {
        quint64 id = 0;
        QByteArray fileSystem;
        QByteArray root; // the folder of its file system the mount shows
        QByteArray point;
        MountBoundary::Writing writing;
    };

    const std::vector<Mount> &table() const;
    // The mount that shows an absolute path.
    const Mount *holderOf(const QByteArray &path) const;
    QSet<Key> roots(const QByteArray &path, bool withPath) const;
    bool holds(const QByteArray &absolute, bool isFolder, bool foreign) const;

    mutable std::optional<std::vector<Mount>> m_table; // every mount of the table at an absolute point, decoded
};
