#include "FreedesktopTrash.h"

#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/NoReplaceMove.h"
#include "platform/SystemError.h"

#include <QDateTime>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<Trash *> s_replacement{nullptr};

constexpr int MaxNameAttempts = 10000;
constexpr char InfoSuffix[] = ".trashinfo";
// files/NAME and info/NAME.trashinfo must both fit in one name.
constexpr qsizetype MaxSlotName = NAME_MAX - qsizetype(sizeof InfoSuffix - 1);
constexpr qsizetype MaxKeptExtension = 16;

TrashOutcome failure(int code, const QString &message)
{
    TrashOutcome outcome;
    outcome.errorCode = code;
    outcome.message = message;
    return outcome;
}

QString trashMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Couldn't move %1 to the Trash: %2").arg(path, reason);
}

QByteArray trimmedPath(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray parentOf(const QByteArray &path)
{
    const QByteArray trimmed = trimmedPath(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return trimmed.left(slash);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder == "/" ? '/' + name : folder + '/' + name;
}

// An item split into its canonical folder and its own name; the name itself is not resolved, so a
// symbolic link stays the link.
struct ItemPath {
    QByteArray folder;
    QByteArray name;
    QByteArray absolute;
    int error = 0;
};

ItemPath resolveItem(const QByteArray &path, bool lexicalFallback)
{
    ItemPath item;
    const QByteArray trimmed = trimmedPath(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    item.name = trimmed.mid(slash + 1);
    if (item.name.isEmpty() || item.name == "." || item.name == "..") {
        item.error = EINVAL;
        return item;
    }
    const QByteArray parent = parentOf(trimmed);
    item.folder = LocalFiles::canonicalPath(parent);
    if (item.folder.isEmpty()) {
        item.error = errno;
        // Only the path text is needed then (an administrator move may see folders the user cannot).
        if (!lexicalFallback || !parent.startsWith('/'))
            return item;
        item.folder = parent;
        item.error = 0;
    }
    item.absolute = joined(item.folder, item.name);
    return item;
}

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

int makeHomeTrash(const QByteArray &root)
{
    if (const int code = makeFolders(root + "/files"))
        return code;
    return makeFolders(root + "/info");
}

QByteArray topTrashRoot(const QByteArray &topdir, int *error)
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

bool nearestDevice(QByteArray path, dev_t *device)
{
    for (;;) {
        struct stat status;
        if (::stat(path.constData(), &status) == 0) {
            *device = status.st_dev;
            return true;
        }
        if (path == "/" || path.isEmpty())
            return false;
        path = parentOf(path);
    }
}

// The first length bytes, backing up only to keep a UTF-8 character whole; bytes that are not UTF-8
// are cut anywhere, so a long undecodable name keeps a stem.
QByteArray utf8Prefix(const QByteArray &bytes, qsizetype length)
{
    if (length >= bytes.size() || (uchar(bytes.at(length)) & 0xC0) != 0x80)
        return bytes.left(length);
    qsizetype start = length;
    while (start > 0 && length - start < 3 && (uchar(bytes.at(start)) & 0xC0) == 0x80)
        --start;
    const uchar lead = uchar(bytes.at(start));
    const qsizetype sequence = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return bytes.left(lead >= 0xC0 && start + sequence > length ? start : length);
}

// Within, or the same as, folder.
bool liesIn(const QByteArray &path, const QByteArray &folder)
{
    return path == folder || path.startsWith(folder == "/" ? folder : folder + '/');
}

// The device an item is on; for an item the user cannot look at, the nearest folder above it.
bool itemDevice(const QByteArray &absolute, const QByteArray &folder, dev_t *device)
{
    struct stat status;
    if (::lstat(absolute.constData(), &status) == 0) {
        *device = status.st_dev;
        return true;
    }
    return nearestDevice(folder, device);
}

// "name.ext", then "name 2.ext", "name 3.ext", ..., shortened to fit beside ".trashinfo".
QByteArray slotName(const QByteArray &name, int attempt)
{
    QByteArray stem = name;
    QByteArray extension;
    QByteArray suffix;
    if (attempt > 1) {
        const qsizetype dot = name.lastIndexOf('.');
        if (dot > 0 && name.size() - dot <= MaxKeptExtension) {
            stem = name.left(dot);
            extension = name.mid(dot);
        }
        suffix = ' ' + QByteArray::number(attempt);
    }
    const qsizetype room = MaxSlotName - suffix.size() - extension.size();
    if (stem.size() > room)
        stem = utf8Prefix(stem, room);
    return stem + suffix + extension;
}

struct Slot {
    QByteArray files;
    QByteArray info;
    int error = 0;
};

// Claims the first free name: its .trashinfo is created exclusively, then commit(files/NAME) runs;
// commit returns 0, EEXIST (try the next name) or another errno (give up). Whatever fails leaves no
// .trashinfo behind.
template<typename Commit>
Slot claimSlot(const QByteArray &root, const QByteArray &name, const QByteArray &pathValue, Commit commit)
{
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    const QByteArray contents =
            "[Trash Info]\nPath=" + pathValue.toPercentEncoding("/") + "\nDeletionDate=" + date + '\n';
    for (int attempt = 1; attempt <= MaxNameAttempts; ++attempt) {
        const QByteArray candidate = slotName(name, attempt);
        Slot slot;
        slot.files = root + "/files/" + candidate;
        slot.info = root + "/info/" + candidate + InfoSuffix;
        const int fd = ::open(slot.info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            slot.error = errno;
            return slot;
        }
        bool written = FileDescriptorIo::writeAll(fd, contents.constData(), contents.size());
        int code = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            code = errno;
        }
        if (written)
            code = commit(slot.files);
        if (written && code == 0)
            return slot;
        ::unlink(slot.info.constData());
        if (code != EEXIST) {
            slot.error = code;
            return slot;
        }
    }
    Slot exhausted;
    exhausted.error = EEXIST;
    return exhausted;
}

// An item that is where a disk is mounted, or a folder with a mount point anywhere below it: a rename
// would carry the mounted file system into the Trash, and emptying the Trash would then delete it.
bool holdsAnotherFileSystem(const QByteArray &absolute, const struct statx &status, quint64 folderDevice)
{
    if (MountBoundary::isForeign(status, folderDevice, {}))
        return true;
    return S_ISDIR(status.stx_mode) && !MountBoundary::mountPointsAtOrBelow(absolute).isEmpty();
}

int lookAt(const QByteArray &path, int flags, struct statx *status)
{
    const int result = ::statx(AT_FDCWD, path.constData(), flags | AT_NO_AUTOMOUNT, MountBoundary::StatxMask, status);
    return result == 0 ? 0 : errno;
}

} // namespace

// Where an item on device goes: the home Trash on the home's file system, else the Trash at the top
// of the item's mount. Never one that would have to hold the item itself.
FreedesktopTrash::Target FreedesktopTrash::targetFor(const QString &path, const QByteArray &folder,
                                                     const QByteArray &absolute, dev_t device) const
{
    Target target;
    const QByteArray homeRoot = homeTrashRoot();
    if (homeRoot.isEmpty()) {
        target.error = ENOENT;
        target.message = trashMessage(path, QStringLiteral("no home folder is set, so there is no Trash"));
        return target;
    }
    dev_t homeDevice = 0;
    if (nearestDevice(homeRoot, &homeDevice) && homeDevice == device) {
        if (const int made = makeHomeTrash(homeRoot)) {
            target.error = made;
            target.message = trashMessage(path, SystemError::text(made));
            return target;
        }
        target.root = homeRoot;
        target.pathValue = absolute;
    } else {
        const QByteArray topdir = FileName::encode(mountTopDirectory(FileName::decode(folder)));
        const QByteArray prefix = topdir == "/" ? topdir : topdir + '/';
        if (topdir.isEmpty() || !absolute.startsWith(prefix)) {
            target.error = ENODEV;
            target.message = trashMessage(path, QStringLiteral("the top of its disk cannot be found"));
            return target;
        }
        int made = 0;
        target.root = topTrashRoot(topdir, &made);
        if (target.root.isEmpty()) {
            target.error = made;
            target.message =
                    trashMessage(path, QStringLiteral("its disk has no usable Trash (%1)").arg(SystemError::text(made)));
            return target;
        }
        // A Trash at the top of a mount records paths from that top, so the disk can move.
        target.pathValue = absolute.mid(prefix.size());
    }

    // Moving the Trash, or a part of it, into itself would bury every entry it holds.
    const QByteArray canonicalRoot = LocalFiles::canonicalPath(target.root);
    for (const QByteArray &root : {target.root, canonicalRoot}) {
        if (root.isEmpty())
            continue;
        if (liesIn(absolute, root) || liesIn(root, absolute)) {
            target.error = EINVAL;
            target.message = trashMessage(path, liesIn(absolute, root)
                                                        ? QStringLiteral("it is part of the Trash")
                                                        : QStringLiteral("the Trash is inside it"));
            target.root.clear();
            return target;
        }
    }
    return target;
}

Trash &Trash::instance()
{
    static FreedesktopTrash freedesktop;
    Trash *replacement = s_replacement.load();
    return replacement ? *replacement : freedesktop;
}

void Trash::setInstance(Trash *replacement)
{
    s_replacement.store(replacement);
}

FreedesktopTrash::FreedesktopTrash(const QString &home, const QString &dataHome)
    : m_home(home), m_dataHome(dataHome)
{
}

QByteArray FreedesktopTrash::homeTrashRoot() const
{
    QByteArray dataHome = FileName::encode(m_dataHome);
    if (dataHome.isEmpty()) {
        QByteArray home = FileName::encode(m_home);
        if (home.isEmpty()) {
            // A relative $XDG_DATA_HOME is invalid and ignored.
            const QByteArray fromEnvironment = qgetenv("XDG_DATA_HOME");
            if (fromEnvironment.startsWith('/'))
                dataHome = fromEnvironment;
            else
                home = FileName::encode(LocalFiles::homePath());
        }
        // Never a path relative to the working folder.
        if (dataHome.isEmpty() && home.startsWith('/'))
            dataHome = trimmedPath(home) + "/.local/share";
    }
    if (!dataHome.startsWith('/'))
        return {};
    return joined(trimmedPath(dataHome), "Trash");
}

QString FreedesktopTrash::homeTrashFilesPath() const
{
    const QByteArray root = homeTrashRoot();
    return root.isEmpty() ? QString() : FileName::decode(root + "/files");
}

QString FreedesktopTrash::homeTrashInfoPath() const
{
    const QByteArray root = homeTrashRoot();
    return root.isEmpty() ? QString() : FileName::decode(root + "/info");
}

QString FreedesktopTrash::mountTopDirectory(const QString &folder) const
{
    QByteArray current = FileName::encode(folder);
    struct stat status;
    if (::stat(current.constData(), &status) != 0)
        return {};
    while (current != "/") {
        const QByteArray parent = parentOf(current);
        struct stat parentStatus;
        if (::stat(parent.constData(), &parentStatus) != 0 || parentStatus.st_dev != status.st_dev)
            break;
        current = parent;
    }
    return FileName::decode(current);
}

TrashOutcome FreedesktopTrash::moveToTrash(const QString &path)
{
    const ItemPath item = resolveItem(FileName::encode(path), false);
    if (item.error == EINVAL)
        return failure(EINVAL, trashMessage(path, QStringLiteral("this is not an item that can be moved")));
    struct statx status {};
    const int code = item.error ? item.error : lookAt(item.absolute, AT_SYMLINK_NOFOLLOW, &status);
    if (code == ENOENT || code == ENOTDIR)
        return failure(ENOENT, trashMessage(path, QStringLiteral("it no longer exists")));
    if (code != 0)
        return failure(code, trashMessage(path, SystemError::text(code)));
    struct statx folderStatus {};
    if (const int statError = lookAt(item.folder, 0, &folderStatus))
        return failure(statError, trashMessage(path, SystemError::text(statError)));
    if (holdsAnotherFileSystem(item.absolute, status, MountBoundary::deviceOf(folderStatus)))
        return failure(EBUSY, trashMessage(path, QStringLiteral("it holds another file system")));

    const Target target = targetFor(path, item.folder, item.absolute, dev_t(MountBoundary::deviceOf(status)));
    if (target.root.isEmpty())
        return failure(target.error, target.message);

    const QString source = FileName::decode(item.absolute);
    MoveOutcome moved;
    const Slot slot = claimSlot(target.root, item.name, target.pathValue, [&](const QByteArray &files) {
        // Only a rename: across file systems this fails, it never copies.
        moved = NoReplaceMove::rename(source, FileName::decode(files));
        return moved.ok ? 0 : moved.errorCode;
    });
    if (slot.error != 0)
        return failure(slot.error, trashMessage(path, SystemError::text(slot.error)));

    TrashOutcome outcome;
    outcome.ok = true;
    outcome.trashedPath = FileName::decode(slot.files);
    outcome.infoPath = FileName::decode(slot.info);
    return outcome;
}

TrashReservation FreedesktopTrash::reserveTrashSlot(const QString &originalPath)
{
    TrashReservation reservation;
    const ItemPath item = resolveItem(FileName::encode(originalPath), true);
    if (item.error != 0) {
        reservation.message = trashMessage(originalPath, SystemError::text(item.error));
        return reservation;
    }
    // The Trash on the item's own disk, as for the user's moves: a move across disks would copy, and
    // leave a partial administrator-owned copy behind when it fails.
    dev_t device = 0;
    if (!itemDevice(item.absolute, item.folder, &device)) {
        reservation.message = trashMessage(originalPath, SystemError::text(errno));
        return reservation;
    }
    // An item the user can look at is held to the same rule as the user's own moves.
    struct statx status {};
    struct statx folderStatus {};
    if (lookAt(item.absolute, AT_SYMLINK_NOFOLLOW, &status) == 0 && lookAt(item.folder, 0, &folderStatus) == 0
        && holdsAnotherFileSystem(item.absolute, status, MountBoundary::deviceOf(folderStatus))) {
        reservation.message = trashMessage(originalPath, QStringLiteral("it holds another file system"));
        return reservation;
    }
    const Target target = targetFor(originalPath, item.folder, item.absolute, device);
    if (target.root.isEmpty()) {
        reservation.message = target.message;
        return reservation;
    }
    const Slot slot = claimSlot(target.root, item.name, target.pathValue, [](const QByteArray &files) {
        struct stat status;
        if (::lstat(files.constData(), &status) == 0)
            return EEXIST;
        return errno == ENOENT ? 0 : errno;
    });
    if (slot.error != 0) {
        reservation.message = trashMessage(originalPath, SystemError::text(slot.error));
        return reservation;
    }
    reservation.ok = true;
    reservation.filesPath = FileName::decode(slot.files);
    reservation.infoPath = FileName::decode(slot.info);
    return reservation;
}

void FreedesktopTrash::releaseReservation(const TrashReservation &reservation)
{
    // Only ever the .trashinfo that belongs to the reserved name, in the info/ beside its files/.
    const QByteArray files = FileName::encode(reservation.filesPath);
    const QByteArray info = FileName::encode(reservation.infoPath);
    const qsizetype slash = files.lastIndexOf('/');
    if (!reservation.ok || slash < 0 || !files.left(slash).endsWith("/files"))
        return;
    const QByteArray root = files.left(slash - qsizetype(sizeof "/files" - 1));
    const QByteArray name = files.mid(slash + 1);
    if (root.isEmpty() || name.isEmpty() || info != root + "/info/" + name + InfoSuffix)
        return;
    ::unlink(info.constData());
}
