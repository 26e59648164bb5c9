/*
 * Fills a FileStatus from one statx call made through LongPath. of and at look at the path itself
 * without following a final link, ofTarget follows the link, and ofOpen looks at an open
 * descriptor through an empty path. None of them triggers an automount. A failed call leaves
 * exists false with its errno in error. Fields the kernel did not fill keep the values of a fresh
 * FileStatus.
 */
#include "FileStatus.h"

#include "platform/FileName.h"
#include "platform/LongPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QDateTime fromTimestamp(const struct statx_timestamp &stamp)
{
    // Cut to whole milliseconds: 1 s and 999,900,000 ns gives 1999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

FileStatus look(int folderDescriptor, const char *name, int flags);

} // namespace

bool FileStatus::isMissing() const
{
    // ENOTDIR counts as missing too: a path such as a/b, where a is a regular file, names nothing.
    return !exists && (error == ENOENT || error == ENOTDIR);
}

FileStatus FileStatus::of(const QString &path)
{
    return at(AT_FDCWD, FileName::encode(path).constData());
}

FileStatus FileStatus::ofTarget(const QString &path)
{
    return look(AT_FDCWD, FileName::encode(path).constData(), AT_NO_AUTOMOUNT);
}

FileStatus FileStatus::at(int folderDescriptor, const char *name)
{
    return look(folderDescriptor, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

FileStatus FileStatus::ofOpen(int descriptor)
{
    return look(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

namespace {

FileStatus look(int folderDescriptor, const char *name, int flags)
{
    using Kind = FileStatus::Kind;
    FileStatus status;
    struct statx buffer
    {
    };
    // A field that was asked for may still not come back, such as a birth time on a file system
    // without one; stx_mask tells which ones did, and the checks below read it.
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_BTIME | STATX_BLOCKS | STATX_NLINK
        | STATX_MODE | STATX_UID;
    if (LongPath::statx(folderDescriptor, name, flags, mask, &buffer) != 0) {
        status.error = errno;
        return status;
    }
    status.exists = true;
    switch (buffer.stx_mode & S_IFMT) {
    case S_IFREG:
        status.kind = Kind::Regular;
        break;
    case S_IFDIR:
        status.kind = Kind::Directory;
        break;
    case S_IFLNK:
        status.kind = Kind::SymbolicLink;
        break;
    default:
        status.kind = Kind::Other;
        break;
    }
    status.size = qint64(buffer.stx_size);
    if (buffer.stx_mask & STATX_MTIME)
        status.modified = fromTimestamp(buffer.stx_mtime);
    if (buffer.stx_mask & STATX_BTIME)
        status.created = fromTimestamp(buffer.stx_btime);
    // Encoded as st_dev, so it compares with what stat and fstat give elsewhere.
    status.device = quint64(makedev(buffer.stx_dev_major, buffer.stx_dev_minor));
    status.inode = buffer.stx_ino;
    if (buffer.stx_mask & STATX_BLOCKS)
        status.allocated = qint64(buffer.stx_blocks) * 512;
    if (buffer.stx_mask & STATX_NLINK)
        status.links = buffer.stx_nlink;
    status.mode = buffer.stx_mode & 07777;
    status.owner = buffer.stx_uid;
    // Both masks are needed: the attribute counts only where the kernel says it reports it.
    status.mountRoot =
        (buffer.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (buffer.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return status;
}

} // namespace
