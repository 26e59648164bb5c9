/*
 * Measures with a recursive statx walk relative to open folder descriptors. of() splits a path
 * into a parent descriptor and a last name, while at() receives them directly. measure() fixes the
 * device and the mount roots, then measureEntry() descends. One Walk per measurement carries those
 * limits and the hard-linked inodes already counted.
 */
#include "AllocatedSize.h"

#include "platform/FileName.h"
#include "platform/MountBoundary.h"

#include <QByteArrayList>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Walk {
    quint64 device = 0;
    QSet<MountBoundary::Key> mountRoots;
    QSet<MountBoundary::Key> seenLinks;
};

bool look(int folder, const char *name, struct statx *status)
{
    // AT_SYMLINK_NOFOLLOW sizes a link itself, never its target, and AT_NO_AUTOMOUNT keeps the
    // look from triggering an automount.
    return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, MountBoundary::StatxMask, status) == 0;
}

qint64 blocksOf(const struct statx &status)
{
    // stx_blocks counts 512-byte units whatever the file system's block size is: 8 blocks give
    // 4096 bytes.
    return qint64(status.stx_blocks) * 512;
}

qint64 measureEntry(int parent, const char *name, const struct statx &status, Walk &walk)
{
    if (MountBoundary::isForeign(status, walk.device, walk.mountRoots))
        return 0;
    if (!S_ISDIR(status.stx_mode)) {
        // A file with several links counts only the first time its device and inode pair is met.
        if (status.stx_nlink > 1) {
            const MountBoundary::Key key{walk.device, quint64(status.stx_ino)};
            if (walk.seenLinks.contains(key))
                return 0;
            walk.seenLinks.insert(key);
        }
        return blocksOf(status);
    }
    qint64 total = blocksOf(status);
    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that cannot be opened still counts its own blocks.
    if (descriptor < 0)
        return total;
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        ::close(descriptor);
        return total;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const char *entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
            continue;
        struct statx child {};
        if (look(::dirfd(folder), entryName, &child))
            total += measureEntry(::dirfd(folder), entryName, child, walk);
    }
    ::closedir(folder);
    return total;
}

qint64 measure(int folder, const QByteArray &name, bool readMountTable)
{
    struct statx top {};
    if (name.isEmpty() || !look(folder, name.constData(), &top))
        return 0;
    Walk walk;
    walk.device = MountBoundary::deviceOf(top);
    // Mount points below a folder, also those on its own device (bind mounts), are where the walk stops.
    const QByteArray folderPath =
            readMountTable && S_ISDIR(top.stx_mode) ? MountBoundary::pathOf(folder) : QByteArray();
    if (!folderPath.isEmpty()) {
        // The mount table is searched under the item's full path: parent "/" with name "a" gives
        // "/a", not "//a".
        walk.mountRoots = MountBoundary().rootsAtOrBelow(folderPath == "/" ? '/' + name : folderPath + '/' + name);
        // The item's own root is taken out of the set, so a mount at the item itself does not end
        // the walk where it starts.
        walk.mountRoots.remove({walk.device, quint64(top.stx_ino)});
    }
    return measureEntry(folder, name.constData(), top, walk);
}

} // namespace

qint64 AllocatedSize::of(const QString &path)
{
    QByteArray bytes = FileName::encode(path);
    // Trailing slashes go so the last name can be split off: "/a/b//" becomes "/a/b", while "/"
    // stays.
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const qsizetype slash = bytes.lastIndexOf('/');
    // A bare name is measured against the current directory, and "/" is measured as itself.
    if (slash < 0 || bytes == "/")
        return measure(AT_FDCWD, bytes, true);
    const QByteArray parent = slash == 0 ? QByteArray("/") : bytes.left(slash);
    const int descriptor = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    const qint64 total = measure(descriptor, bytes.mid(slash + 1), true);
    ::close(descriptor);
    return total;
}

qint64 AllocatedSize::at(int folderDescriptor, const QByteArray &name)
{
    // A name with a slash is not one entry of the open folder, so it measures 0.
    if (name.contains('/'))
        return 0;
    return measure(folderDescriptor, name, false);
}
