#include "TrashFolders.h"

#include "platform/PathBytes.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int makeFolder(const QByteArray &path)
{
    struct stat status;
    if (::stat(path.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Every missing folder down to path, each private to the user.
int makeFolders(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (const int code = makeFolder(path.left(slash)))
            return code;
    }
    return makeFolder(path);
}

// A Trash folder on a shared mount: it must be a real folder of ours, never a link someone planted.
int makePrivateFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (status.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

int makePrivateTrash(const QByteArray &root)
{
    if (const int code = makePrivateFolder(root))
        return code;
    if (const int code = makePrivateFolder(root + "/files"))
        return code;
    return makePrivateFolder(root + "/info");
}

} // namespace

int TrashFolders::makeHomeTrash(const QByteArray &root)
{
    if (const int code = makeFolders(root + "/files"))
        return code;
    return makeFolders(root + "/info");
}

QByteArray TrashFolders::topTrashRoot(const QByteArray &topdir, int *error)
{
    const QByteArray base = topdir == "/" ? QByteArray() : topdir;
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    // The shared .Trash is trusted only as a real, sticky folder.
    const QByteArray shared = base + "/.Trash";
    struct stat status;
    if (::lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const QByteArray root = shared + '/' + uid;
        if (makePrivateTrash(root) == 0)
            return root;
    }
    const QByteArray own = base + "/.Trash-" + uid;
    *error = makePrivateTrash(own);
    return *error == 0 ? own : QByteArray();
}

QByteArray TrashFolders::mountTopDirectory(const QByteArray &folder)
{
    QByteArray current = folder;
    struct stat status;
    if (::stat(current.constData(), &status) != 0)
        return {};
    while (current != "/") {
        const QByteArray parent = PathBytes::parentOf(current);
        struct stat parentStatus;
        if (::stat(parent.constData(), &parentStatus) != 0 || parentStatus.st_dev != status.st_dev)
            break;
        current = parent;
    }
    return current;
}

bool TrashFolders::nearestDevice(QByteArray path, dev_t *device)
{
    for (;;) {
        struct stat status;
        if (::stat(path.constData(), &status) == 0) {
            *device = status.st_dev;
            return true;
        }
        if (path == "/" || path.isEmpty())
            return false;
        path = PathBytes::parentOf(path);
    }
}

bool TrashFolders::itemDevice(const QByteArray &absolute, const QByteArray &folder, dev_t *device)
{
    struct stat status;
    if (::lstat(absolute.constData(), &status) == 0) {
        *device = status.st_dev;
        return true;
    }
    return nearestDevice(folder, device);
}
