/*
 * Reads the mountinfo table, or a file set for tests, once per value into m_table, and answers
 * from it which mount points lie at or below a path, which mount shows a path, and where a path
 * lies inside its file system. holderOf is the shared step behind mountOf and placeOf; below and
 * reaches compare places; roots turns mount points into device and inode keys through statx. The
 * static helpers tell a mount's root from an entry's statx attributes or, on a kernel without
 * them, from a change of device.
 */
#include "MountBoundary.h"

#include "platform/FileDescriptor.h"
#include "platform/FileName.h"
#include "platform/LongPath.h"
#include "platform/PathBytes.h"

#include <QFile>
#include <QMutex>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Guards only s_tableFile, which setMountTableForTesting may change from another thread while
// tableFile reads it.
QMutex s_tableLock;
QString s_tableFile; // empty: /proc/self/mountinfo

QString tableFile()
{
    const QMutexLocker locker(&s_tableLock);
    // The name is copied out under the lock, so the caller never reads the shared string
    // unguarded.
    return s_tableFile.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : s_tableFile;
}

// The table writes space, tab, newline and backslash as a backslash and three octal digits.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Needs three characters after the backslash; a shorter escape at the end is copied as it
        // stands. "a\040b" becomes "a b" (octal 40 is 32, a space).
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            // Three octal digits can reach 0777 (511), which fits no byte; such a backslash is
            // kept literally, as are non-octal digits.
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

const std::vector<MountBoundary::Mount> &MountBoundary::table() const
{
    if (!m_table) {
        // Emplaced before reading, so a table that cannot be opened still counts as read: it stays
        // empty and is not read again by this value.
        m_table.emplace();
        QFile table(tableFile());
        // Lines read "id parent major:minor root mount-point options [optional fields...] - type source
        // super-options"; /proc files have no size, so read to the end.
        const QByteArrayList lines = table.open(QIODevice::ReadOnly) ? table.readAll().split('\n') : QByteArrayList();
        for (const QByteArray &line : lines) {
            const QByteArrayList fields = line.split(' ');
            // The empty piece after the final newline, and any other short line, is skipped.
            if (fields.size() < 5)
                continue;
            Mount mount;
            mount.id = fields.at(0).toULongLong();
            // Kept as text: Place compares file systems by this "major:minor" string.
            mount.fileSystem = fields.at(2);
            mount.root = unescaped(fields.at(3));
            mount.point = unescaped(fields.at(4));
            if (fields.size() > 5)
                mount.options = fields.at(5);
            // The search starts at field 6 because optional fields sit there. In "... rw shared:1
            // - ext4 /dev/sda1 rw" the separator is field 7, so type is 8, source 9 and
            // super-options 10; without a separator all three stay empty.
            const qsizetype separator = fields.indexOf("-", 6);
            if (separator > 0 && separator + 1 < fields.size()) {
                mount.type = unescaped(fields.at(separator + 1));
                mount.source = separator + 2 < fields.size() ? unescaped(fields.at(separator + 2)) : QByteArray();
                mount.superOptions = separator + 3 < fields.size() ? fields.at(separator + 3) : QByteArray();
            }
            // Only absolute points are kept, which every lookup below relies on.
            if (mount.point.startsWith('/'))
                m_table->push_back(std::move(mount));
        }
    }
    return *m_table;
}

QByteArrayList MountBoundary::pointsAtOrBelow(const QByteArray &path) const
{
    QByteArrayList found;
    if (path.isEmpty())
        return found;
    for (const Mount &mount : table()) {
        // Point first, so a mount at path itself or anywhere below it is collected.
        if (PathBytes::liesIn(mount.point, path))
            found.append(mount.point);
    }
    return found;
}

bool MountBoundary::isPointAt(const QByteArray &path) const
{
    const std::vector<Mount> &mounts = table();
    return std::any_of(mounts.cbegin(), mounts.cend(), [&path](const Mount &mount) { return mount.point == path; });
}

const MountBoundary::Mount *MountBoundary::holderOf(const QByteArray &path) const
{
    // The table keeps absolute points only, so a relative path has no holder.
    if (!path.startsWith('/'))
        return nullptr;
    const std::vector<Mount> &mounts = table();
    const Mount *holder = nullptr;
    // The kernel names the mount that shows the path; a table read elsewhere (tests) is matched by the deepest point,
    // the latest mounted there being on top.
    struct statx status
    {
    };
    // AT_NO_AUTOMOUNT keeps the question from mounting anything; the mask bit is checked because a
    // kernel that cannot give a mount id leaves it clear.
    if (LongPath::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &status) == 0
        && (status.stx_mask & STATX_MNT_ID)) {
        for (const Mount &mount : mounts) {
            // The id alone is not trusted: the point must also hold the path, since a table read
            // from a test file has ids unrelated to the kernel's.
            if (mount.id == status.stx_mnt_id && PathBytes::liesIn(path, mount.point))
                holder = &mount;
        }
    }
    if (!holder) {
        for (const Mount &mount : mounts) {
            // >= lets a later entry at an equally long point win, the one mounted on top. "/" and
            // "/home" both hold "/home/a"; "/home" is longer and wins.
            if (PathBytes::liesIn(path, mount.point) && (!holder || mount.point.size() >= holder->point.size()))
                holder = &mount;
        }
    }
    return holder;
}

std::optional<MountBoundary::Mount> MountBoundary::mountOf(const QByteArray &path) const
{
    const Mount *holder = holderOf(path);
    return holder ? std::optional<Mount>(*holder) : std::nullopt;
}

std::optional<MountBoundary::Place> MountBoundary::placeOf(const QByteArray &path) const
{
    const Mount *holder = holderOf(path);
    // A root that is not an absolute path cannot be joined into a place, so none is given.
    if (!holder || !holder->root.startsWith('/'))
        return std::nullopt;
    // Point "/mnt/d", root "/data", path "/mnt/d/x/y" gives rest "x/y" and place "/data/x/y"; the
    // point itself gives an empty rest and the root alone.
    const QByteArray rest = holder->point == "/" ? path.mid(1) : path.mid(holder->point.size() + 1);
    return Place{holder->fileSystem, rest.isEmpty() ? holder->root : PathBytes::joined(holder->root, rest)};
}

MountBoundary::Place MountBoundary::placeOrPath(const QByteArray &path) const
{
    return placeOf(path).value_or(Place{QByteArray(), path});
}

std::optional<QByteArray> MountBoundary::below(const Place &place, const Place &base)
{
    if (place.fileSystem != base.fileSystem || !PathBytes::liesIn(place.path, base.path))
        return std::nullopt;
    if (place.path.size() == base.path.size())
        return QByteArray();
    // Base "/data" and place "/data/x" give "x"; under base "/" only the leading slash is dropped.
    return place.path.mid(base.path == "/" ? 1 : base.path.size() + 1);
}

bool MountBoundary::reaches(const QByteArray &folder, const Place &folderPlace, const Place &place) const
{
    const std::optional<QByteArray> rest = below(place, folderPlace);
    if (!rest)
        return false;
    if (rest->isEmpty())
        return true;
    // The rest is joined onto folder, not onto the place's path, because the mount points checked
    // next are paths as the walk sees them.
    const QByteArray path = PathBytes::joined(folder, *rest);
    const QByteArrayList points = pointsAtOrBelow(folder);
    // Any mount point strictly below folder that holds the path hides it from a walk that stays on
    // folder's file system; folder's own point is where the walk begins.
    return std::none_of(points.cbegin(), points.cend(), [&folder, &path](const QByteArray &point) {
        return point != folder && PathBytes::liesIn(path, point);
    });
}

QSet<MountBoundary::Key> MountBoundary::rootsAtOrBelow(const QByteArray &path) const
{
    return roots(path, true);
}

QSet<MountBoundary::Key> MountBoundary::rootsBelow(const QByteArray &path) const
{
    return roots(path, false);
}

QSet<MountBoundary::Key> MountBoundary::roots(const QByteArray &path, bool withPath) const
{
    QSet<Key> roots;
    for (const QByteArray &mountPoint : pointsAtOrBelow(path)) {
        if (!withPath && mountPoint == path)
            continue;
        struct statx status
        {
        };
        // Not following the point, the look gives the mounted root's device and inode, the ones a
        // walk meets; a point that cannot be looked at is left out.
        if (::statx(AT_FDCWD, mountPoint.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO, &status) == 0)
            roots.insert({deviceOf(status), quint64(status.stx_ino)});
    }
    return roots;
}

QSet<MountBoundary::Key> MountBoundary::rootsAtOrBelowEntry(QByteArray path) const
{
    path = PathBytes::trimmed(path);
    if (path == "/")
        return rootsAtOrBelow(path);
    // Only the parent is opened, so links on the way are followed but the last entry is taken as
    // it is.
    const FileDescriptor parent(::open(PathBytes::parentOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen())
        return {};
    const QByteArray parentPath = pathOf(parent.get());
    // pathOf gives nothing for a parent removed meanwhile, and then no keys are given.
    if (parentPath.isEmpty())
        return {};
    return rootsAtOrBelow(PathBytes::joined(parentPath, path.mid(path.lastIndexOf('/') + 1)));
}

bool MountBoundary::holds(const QByteArray &absolute, bool isFolder, bool foreign) const
{
    // A foreign entry answers alone; otherwise only a folder with a known path can hold a mount
    // below, found through the table.
    return foreign || (isFolder && !absolute.isEmpty() && !pointsAtOrBelow(absolute).isEmpty());
}

bool MountBoundary::holdsAnotherFileSystem(const QByteArray &absolute, const FileStatus &status,
                                           quint64 folderDevice) const
{
    return holds(absolute, status.isDirectory(), isForeign(status, folderDevice));
}

bool MountBoundary::holdsAnotherFileSystem(const QByteArray &absolute, const struct statx &status,
                                           quint64 folderDevice) const
{
    return holds(absolute, S_ISDIR(status.stx_mode), isForeign(status, folderDevice));
}

bool MountBoundary::Mount::hasOption(const QByteArray &options, const QByteArray &option)
{
    // Matches whole comma-separated options only.
    return options.split(',').contains(option);
}

bool MountBoundary::isPseudoFileSystem(const QByteArray &type)
{
    static const QByteArrayList pseudo{"proc",      "sysfs",        "devtmpfs",   "devpts",      "cgroup", "cgroup2",
                                       "debugfs",   "tracefs",      "securityfs", "pstore",      "bpf",    "configfs",
                                       "fusectl",   "mqueue",       "hugetlbfs",  "binfmt_misc", "autofs", "efivarfs",
                                       "selinuxfs", "rpc_pipefs",   "nsfs",       "nfsd",        "devfs",  "sockfs",
                                       "pipefs",    "anon_inodefs", "kernfs"};
    return pseudo.contains(type);
}

bool MountBoundary::isForeign(const struct statx &entry, quint64 device)
{
    // When the kernel reports the mount-root attribute it decides alone, even where devices
    // differ, as on a btrfs subvolume.
    if (entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return entry.stx_attributes & STATX_ATTR_MOUNT_ROOT;
    return deviceOf(entry) != device;
}

bool MountBoundary::isForeign(const FileStatus &entry, quint64 device)
{
    return isForeign(entry.mountRoot, entry.device, device);
}

bool MountBoundary::isForeign(bool mountRoot, quint64 entryDevice, quint64 device)
{
    // The choice follows whether "/" got the mark, not each entry's own mask.
    return marksMountRoots() ? mountRoot : entryDevice != device;
}

bool MountBoundary::marksMountRoots()
{
    // Asked once per process; "/" is always a mount's root, so a kernel that keeps the mark sets
    // it in the mask there.
    static const bool marks = [] {
        struct statx status
        {
        };
        return ::statx(AT_FDCWD, "/", AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) == 0
            && (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT);
    }();
    return marks;
}

quint64 MountBoundary::deviceOf(const struct statx &entry)
{
    // Built as st_dev is, so the result compares with device numbers from stat.
    return quint64(makedev(entry.stx_dev_major, entry.stx_dev_minor));
}

QByteArrayList MountBoundary::mountPointsAtOrBelow(const QByteArray &path)
{
    // A temporary value reads the table afresh for this one question.
    return MountBoundary().pointsAtOrBelow(path);
}

QByteArray MountBoundary::pathOf(int descriptor)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link, buffer, sizeof buffer);
    // A failed read, one that may have been cut off at the buffer's size, or a target that is not
    // a path gives nothing.
    if (length <= 0 || size_t(length) >= sizeof buffer || buffer[0] != '/')
        return {};
    const QByteArrayView path(buffer, length);
    // A folder removed meanwhile reads "/path (deleted)": no longer a place in the table.
    if (path.endsWith(" (deleted)"))
        return {};
    return path.toByteArray();
}

void MountBoundary::setMountTableForTesting(const QString &file)
{
    const QMutexLocker locker(&s_tableLock);
    s_tableFile = file;
}
