#include "TreeRemover.h"

#include "platform/MountBoundary.h"
#include "platform/SystemError.h"

#include <QByteArrayList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Foreign = EXDEV;
constexpr int Changed = ESTALE;

int look(int folder, const char *name, struct statx *status)
{
    return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, MountBoundary::StatxMask, status) == 0
               ? 0
               : errno;
}

std::atomic<TreeRemover::EnterHook> s_beforeEntering{nullptr};

// Opens the folder name of parent, which status describes, for listing. It is opened without following a
// link and checked to be that very folder before anything changes it; only then is a folder the user owns
// but cannot list or write made so (without those rights its entries cannot be removed), through the
// descriptor, never by name: a link swapped in meanwhile must not hand its target's mode to us.
int enterFolder(int parent, const char *name, const struct statx &status, int *descriptor)
{
    if (const TreeRemover::EnterHook hook = s_beforeEntering.load())
        hook(parent, QByteArray(name));
    const int held = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return errno;
    // A mount or a swap in between would show here.
    struct statx opened {};
    if (::statx(held, "", AT_EMPTY_PATH, MountBoundary::StatxMask, &opened) != 0 || !S_ISDIR(opened.stx_mode)
        || MountBoundary::deviceOf(opened) != MountBoundary::deviceOf(status) || opened.stx_ino != status.stx_ino) {
        ::close(held);
        return Foreign;
    }
    const mode_t needed = S_IRWXU;
    if (opened.stx_uid == ::geteuid() && (opened.stx_mode & needed) != needed) {
        // fchmod refuses an O_PATH descriptor; its /proc name leads to this very folder.
        char procName[32];
        std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", held);
        ::chmod(procName, (opened.stx_mode & 07777) | needed);
    }
    *descriptor = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = *descriptor < 0 ? errno : 0;
    ::close(held);
    return error;
}

// The bytes unlinking an entry frees: its blocks, unless another name still holds them.
qint64 freedBy(const struct statx &status)
{
    return S_ISDIR(status.stx_mode) || status.stx_nlink <= 1 ? qint64(status.stx_blocks) * 512 : 0;
}

// Removes name inside the open folder parent, which status describes; 0 or the errno of the first failure.
// Another file system met on the way stops the whole walk at once. freed grows by what really went.
int removeEntry(int parent, const char *name, const struct statx &status, quint64 device, qint64 *freed)
{
    if (MountBoundary::isForeign(status, device, {}))
        return Foreign;
    if (!S_ISDIR(status.stx_mode)) {
        if (::unlinkat(parent, name, 0) == 0) {
            *freed += freedBy(status);
            return 0;
        }
        return errno == ENOENT ? 0 : errno;
    }

    int descriptor = -1;
    if (const int error = enterFolder(parent, name, status, &descriptor))
        return error == ENOENT ? 0 : error;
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
            error = removeEntry(::dirfd(folder), child.constData(), childStatus, device, freed);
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
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0) {
        *freed += freedBy(status);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

TreeRemover::Outcome failure(int code)
{
    TreeRemover::Outcome outcome;
    outcome.errorCode = code;
    outcome.message = code == Foreign   ? TreeRemover::foreignFileSystemText()
                      : code == Changed ? TreeRemover::changedText()
                                        : SystemError::text(code);
    return outcome;
}

} // namespace

void TreeRemover::setBeforeEnteringForTesting(EnterHook hook)
{
    s_beforeEntering.store(hook);
}

QString TreeRemover::foreignFileSystemText()
{
    return QStringLiteral("it holds another file system");
}

QString TreeRemover::changedText()
{
    return QStringLiteral("changed since it was listed");
}

TreeRemover::Outcome TreeRemover::removeAt(int folderDescriptor, const QByteArray &name, quint64 device,
                                           quint64 inode, const MountBoundary &mounts)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return failure(EINVAL);
    struct statx top {};
    struct statx folder {};
    if (const int error = look(folderDescriptor, name.constData(), &top))
        return failure(error == ENOENT ? Changed : error);
    if (MountBoundary::deviceOf(top) != device || top.stx_ino != inode)
        return failure(Changed);
    if (const int error = look(folderDescriptor, ".", &folder))
        return failure(error);
    // The item itself may be where a disk is mounted; a folder may hold such a place anywhere below.
    const QByteArray folderPath = S_ISDIR(top.stx_mode) ? MountBoundary::pathOf(folderDescriptor) : QByteArray();
    const QByteArray absolute =
            folderPath.isEmpty() ? QByteArray() : folderPath == "/" ? '/' + name : folderPath + '/' + name;
    if (mounts.holdsAnotherFileSystem(absolute, top, MountBoundary::deviceOf(folder)))
        return failure(Foreign);
    qint64 freed = 0;
    const int error = removeEntry(folderDescriptor, name.constData(), top, device, &freed);
    Outcome removed = error != 0 ? failure(error) : Outcome();
    removed.ok = error == 0;
    removed.freedBytes = freed;
    return removed;
}
