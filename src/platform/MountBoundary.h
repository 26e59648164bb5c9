#pragma once

// Where another mount begins inside a tree: a deletion or a size never goes past one. The kernel marks a mount's root
// as a walk reaches it, and the mount table lists every mount point; a device number alone tells nothing (a btrfs
// subvolume or an overlay's file shows a device of its own yet lies on the disk it is on), except to a kernel older
// than 5.8, which marks no mount's root. The table also tells where in its file system a path lies, whatever mount
// shows it, so one folder shown at two paths is known as one. A value reads that table at its first question and keeps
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

    // One mount as the system's table lists it.
    struct Mount
    {
        quint64 id = 0;
        QByteArray fileSystem; // "major:minor"
        QByteArray root; // the folder of its file system the mount shows
        QByteArray point;
        QByteArray options; // the mount's own ("ro,nosuid,relatime")
        QByteArray type; // "ext4", "btrfs", "proc", ...
        QByteArray source;
        QByteArray superOptions; // the file system's own, shared by every mount of it

        bool isReadOnly() const { return hasOption(options, "ro") || hasOption(superOptions, "ro"); }
        static bool hasOption(const QByteArray &options, const QByteArray &option);
    };

    // The statx mask and flags a walk asks for so that isForeign() can answer from its look.
    static constexpr unsigned StatxMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_NLINK | STATX_BLOCKS;

    // The mount points at path or anywhere below it; path is absolute and holds no link.
    QByteArrayList pointsAtOrBelow(const QByteArray &path) const;
    // The same mount points by device and inode, as a walk below path meets them. A bind mount's source folder has
    // the device and inode of its mount too: an entry that matches is a mount point only where isPointAt() says so.
    QSet<Key> rootsAtOrBelow(const QByteArray &path) const;
    // The same for a path that may be relative or reach its last entry through links: that entry as the kernel
    // reaches it now. Empty when its folder cannot be opened.
    QSet<Key> rootsAtOrBelowEntry(QByteArray path) const;
    // Those strictly below path: a folder mounted again below itself shares path's device and inode.
    QSet<Key> rootsBelow(const QByteArray &path) const;

    // The mount that shows an absolute path that holds no link: the one the kernel names for it, else (a table read
    // elsewhere, a path not there) the one at the deepest point that holds it.
    std::optional<Mount> mountOf(const QByteArray &path) const;
    // Every mount of the table at an absolute point, in the table's order (the latest mounted at a point last).
    const std::vector<Mount> &mounts() const { return table(); }
    // Whether the table lists a mount point at path (absolute, no link).
    bool isPointAt(const QByteArray &path) const;
    // Whether a file system of this type holds no files of anybody's: the kernel's views of itself (proc, sysfs,
    // cgroup, debugfs, ...) and the device nodes. A walk of the user's files never goes into one.
    static bool isPseudoFileSystem(const QByteArray &type);

    // The place of an absolute path that holds no link, through the mount that shows it; none when the table names no
    // mount that holds the path.
    std::optional<Place> placeOf(const QByteArray &path) const;
    // The same, with the path itself standing in (no file system named) where the table cannot tell.
    Place placeOrPath(const QByteArray &path) const;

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

    // Whether an entry, looked at without following a link in a folder on device, starts another mount: the kernel's
    // mark of a mount's root, or on a kernel that keeps none, another device.
    static bool isForeign(const struct statx &entry, quint64 device);
    static bool isForeign(const FileStatus &entry, quint64 device);
    // The same from what a look told: whether the kernel marked the entry a mount's root, and the entry's device.
    static bool isForeign(bool mountRoot, quint64 entryDevice, quint64 device);
    // Whether the kernel marks a mount's root when an entry is looked at (Linux 5.8 and later).
    static bool marksMountRoots();
    static quint64 deviceOf(const struct statx &entry);

    // MountBoundary().pointsAtOrBelow(path), for a single item.
    static QByteArrayList mountPointsAtOrBelow(const QByteArray &path);
    // The path an open descriptor names now, from /proc/self/fd; empty when it cannot be told.
    static QByteArray pathOf(int descriptor);

    // For tests: a mount table in the mountinfo format read instead of the process's own (empty: the real one).
    static void setMountTableForTesting(const QString &file);

private:
    const std::vector<Mount> &table() const;
    const Mount *holderOf(const QByteArray &path) const;
    QSet<Key> roots(const QByteArray &path, bool withPath) const;
    bool holds(const QByteArray &absolute, bool isFolder, bool foreign) const;

    mutable std::optional<std::vector<Mount>> m_table; // every mount of the table at an absolute point, decoded
};
