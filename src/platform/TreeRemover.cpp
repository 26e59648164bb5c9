#include "TreeRemover.h"

#include "platform/MountBoundary.h"
#include "platform/SystemError.h"

#include <QByteArrayList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Foreign = EXDEV;

int look(int folder, const char *name, struct statx *status)
{
    return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, MountBoundary::StatxMask, status) == 0
               ? 0
               : errno;
}

// Removes name inside the open folder parent, which status describes; 0 or the errno of the first failure.
// Another file system met on the way stops the whole walk at once.
int removeEntry(int parent, const char *name, const struct statx &status, quint64 device)
{
    if (MountBoundary::isForeign(status, device, {}))
        return Foreign;
    if (!S_ISDIR(status.stx_mode)) {
        if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
            return 0;
        return errno;
    }

    // Without write and search rights on a folder its entries cannot be listed or unlinked.
    const mode_t needed = S_IRWXU;
    if (status.stx_uid == ::geteuid() && (status.stx_mode & needed) != needed)
        ::fchmodat(parent, name, (status.stx_mode & 07777) | needed, 0);

    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? 0 : errno;
    // The folder opened must be the one looked at: a mount or a swap in between would show here.
    struct statx opened {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_INO, &opened) != 0
        || MountBoundary::deviceOf(opened) != MountBoundary::deviceOf(status) || opened.stx_ino != status.stx_ino) {
        ::close(descriptor);
        return Foreign;
    }
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        const int error = errno;
        ::close(descriptor);
        return error;
    }
    // Names first: unlinking while readdir walks the same folder may skip entries.
    QByteArrayList names;
    while (const dirent *entry = ::readdir(folder)) {
        const char *entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
            continue;
        names.append(QByteArray(entryName));
    }
    int firstError = 0;
    for (const QByteArray &child : std::as_const(names)) {
        struct statx childStatus {};
        int error = look(::dirfd(folder), child.constData(), &childStatus);
        if (error == 0)
            error = removeEntry(::dirfd(folder), child.constData(), childStatus, device);
        else if (error == ENOENT)
            error = 0;
        if (error == Foreign) {
            ::closedir(folder);
            return Foreign;
        }
        if (error != 0 && firstError == 0)
            firstError = error;
    }
    ::closedir(folder);
    if (firstError != 0)
        return firstError;
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

TreeRemover::Outcome failure(int code)
{
    TreeRemover::Outcome outcome;
    outcome.errorCode = code;
    outcome.message = code == Foreign ? TreeRemover::foreignFileSystemText() : SystemError::text(code);
    return outcome;
}

} // namespace

QString TreeRemover::foreignFileSystemText()
{
    return QStringLiteral("it holds another file system");
}

TreeRemover::Outcome TreeRemover::removeAt(int folderDescriptor, const QByteArray &name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return failure(EINVAL);
    struct statx top {};
    struct statx folder {};
    if (const int error = look(folderDescriptor, name.constData(), &top)) {
        if (error != ENOENT)
            return failure(error);
        Outcome gone;
        gone.ok = true;
        return gone;
    }
    if (const int error = look(folderDescriptor, ".", &folder))
        return failure(error);
    // The item itself may be where a disk is mounted; a folder may hold such a place anywhere below.
    const quint64 device = MountBoundary::deviceOf(top);
    if (MountBoundary::isForeign(top, MountBoundary::deviceOf(folder), {}))
        return failure(Foreign);
    if (S_ISDIR(top.stx_mode)) {
        const QByteArray folderPath = MountBoundary::pathOf(folderDescriptor);
        if (!folderPath.isEmpty()
            && !MountBoundary::mountPointsAtOrBelow(folderPath == "/" ? '/' + name : folderPath + '/' + name)
                        .isEmpty())
            return failure(Foreign);
    }
    const int error = removeEntry(folderDescriptor, name.constData(), top, device);
    if (error != 0)
        return failure(error);
    Outcome removed;
    removed.ok = true;
    return removed;
}
