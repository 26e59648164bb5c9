/*
 * Finds and makes the folders a Trash needs. The home Trash gets every missing folder above its
 * files/ and info/. A mount's Trash is tried first under a sticky shared .Trash, then as
 * .Trash-uid, each folder checked to be a real one the user owns. A Place pairs a device with a
 * statx mount ID, and the top of a mount is found by climbing parents until the kernel marks a
 * mount root or the place changes.
 */
#include "TrashFolders.h"

#include "platform/LongPath.h"
#include "platform/PathBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The mount ID is asked for here; placeOf uses it only when the result's mask says the kernel
// filled it in.
constexpr unsigned PlaceMask = STATX_TYPE | STATX_INO | STATX_MNT_ID;

// Following links, as the folder names in a path are followed.
bool lookAtFolder(const QByteArray &path, struct statx *status)
{
    return LongPath::statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT, PlaceMask, status) == 0;
}

bool isMountRoot(const struct statx &status)
{
    // Both bits are needed: a kernel that does not report the attribute leaves it out of the mask,
    // and the walk then relies on a change of place alone.
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

int makeFolder(const QByteArray &path)
{
    struct stat status;
    // stat follows links, so a link to a folder counts as the folder; anything else already there
    // gives ENOTDIR.
    if (::stat(path.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    // EEXIST covers another process making the same folder between the stat and the mkdir.
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Every missing folder down to path, each private to the user.
int makeFolders(const QByteArray &path)
{
    // Starting at index 1 skips the leading slash, so "/a/b" makes "/a" here and "/a/b" after the
    // loop.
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
    // lstat, not stat: an existing link must not pass as a folder.
    if (::lstat(path.constData(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    // Only a folder of the effective user is taken; one made by someone else is refused.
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
    // With "/" as topdir the base is empty, so the paths come out as "/.Trash" rather than
    // "//.Trash".
    const QByteArray base = topdir == "/" ? QByteArray() : topdir;
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    // The shared .Trash is trusted only as a real, sticky folder.
    const QByteArray shared = base + "/.Trash";
    struct stat status;
    if (::lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const QByteArray root = shared + '/' + uid;
        // A failure here falls back to .Trash-uid; only the fallback's error reaches the caller.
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
    struct statx status
    {
    };
    if (!lookAtFolder(current, &status))
        return {};
    // Climbs while each parent shares the mount, stopping at "/", at a kernel-marked mount root,
    // or at a parent that cannot be looked at or lies elsewhere.
    while (current != "/" && !isMountRoot(status)) {
        const QByteArray parent = PathBytes::parentOf(current);
        struct statx parentStatus
        {
        };
        if (!lookAtFolder(parent, &parentStatus) || !placeOf(parentStatus).sameMount(placeOf(status)))
            break;
        current = parent;
        status = parentStatus;
    }
    return current;
}

bool TrashFolders::nearestPlace(QByteArray path, Place *place)
{
    for (;;) {
        struct statx status
        {
        };
        if (lookAtFolder(path, &status)) {
            *place = placeOf(status);
            return true;
        }
        // Gives up only when even "/" or an empty path cannot be looked at.
        if (path == "/" || path.isEmpty())
            return false;
        path = PathBytes::parentOf(path);
    }
}

bool TrashFolders::itemPlace(const QByteArray &absolute, const QByteArray &folder, Place *place)
{
    // The item is looked at without following a link; when that fails, the nearest folder above it
    // stands in.
    return placeAt(AT_FDCWD, absolute.constData(), AT_SYMLINK_NOFOLLOW, place) || nearestPlace(folder, place);
}

bool TrashFolders::placeAt(int folderDescriptor, const char *name, int flags, Place *place)
{
    struct statx status
    {
    };
    if (LongPath::statx(folderDescriptor, name, flags | AT_NO_AUTOMOUNT, PlaceMask, &status) != 0)
        return false;
    *place = placeOf(status);
    return true;
}

TrashFolders::Place TrashFolders::placeOf(const struct statx &status)
{
    // Mount 0 when the kernel left STATX_MNT_ID out, which sameMount lets match any mount on the
    // same device.
    return {dev_t(makedev(status.stx_dev_major, status.stx_dev_minor)),
            (status.stx_mask & STATX_MNT_ID) ? quint64(status.stx_mnt_id) : 0};
}
