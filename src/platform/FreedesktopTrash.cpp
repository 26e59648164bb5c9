#include "FreedesktopTrash.h"

#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/NoReplaceMove.h"
#include "platform/SystemError.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>


namespace {

std::atomic<Trash *> s_replacement{nullptr};

// Names tried one after another before the search jumps ahead by a random, growing stride.
constexpr int SequentialAttempts = 8;
constexpr int MaxRememberedNames = 4096;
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

// An absolute path without empty, "." or ".." components: reached without a link, it is its own real path.
bool isPlainAbsolute(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return false;
    if (path == "/")
        return true;
    for (qsizetype start = 1; start <= path.size();) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        const QByteArrayView part = QByteArrayView(path).sliced(start, end - start);
        if (part.isEmpty() || part == ".." || part == ".")
            return false;
        start = end + 1;
    }
    return true;
}

// A folder held by an O_PATH descriptor with its real path now: a plain path opened without passing
// any link is its own real path; otherwise the kernel names the folder (two calls, where realpath()
// would look at each component).
struct HeldFolder {
    int descriptor = -1;
    QByteArray path;
    int error = 0;

    explicit HeldFolder(const QByteArray &folder)
    {
        if (isPlainAbsolute(folder)) {
            struct open_how how {};
            how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
            how.resolve = RESOLVE_NO_SYMLINKS;
            descriptor = int(::syscall(SYS_openat2, AT_FDCWD, folder.constData(), &how, sizeof how));
            if (descriptor >= 0) {
                path = folder;
                return;
            }
        }
        descriptor = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            error = errno;
            return;
        }
        path = MountBoundary::pathOf(descriptor);
        if (path.isEmpty()) // no /proc: the slow way
            path = LocalFiles::canonicalPath(folder);
        if (path.isEmpty())
            error = errno ? errno : ENOENT;
    }
    ~HeldFolder()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
};

QByteArray canonicalFolder(const QByteArray &folder)
{
    const HeldFolder held(folder);
    if (held.error)
        errno = held.error;
    return held.path;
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
    item.folder = canonicalFolder(parent);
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

int makeHomeTrashFolders(const QByteArray &root)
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
    if (!path.startsWith(folder))
        return false;
    return path.size() == folder.size() || folder == "/" || path.at(folder.size()) == '/';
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
QByteArray slotName(const QByteArray &name, qint64 attempt)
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

// Local time as the .trashinfo wants it. localtime_r reads the zone once per process, where a QDateTime
// in local time looks at /etc/localtime on every call; a batch of moves in one second formats it once.
QByteArray localDeletionDate()
{
    thread_local time_t formattedAt = -1;
    thread_local QByteArray formatted;
    const time_t now = ::time(nullptr);
    if (now == formattedAt)
        return formatted;
    struct tm local {};
    char text[32];
    if (!::localtime_r(&now, &local) || ::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0)
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    formattedAt = now;
    formatted = QByteArray(text);
    return formatted;
}

// The highest suffix claimed for a name in each Trash during this process: the next item of that name
// starts its search there instead of probing every taken name from 2 again.
class SuffixHints
{
public:
    static SuffixHints &shared()
    {
        static SuffixHints hints;
        return hints;
    }
    qint64 hint(const QByteArray &root, const QByteArray &name)
    {
        const QMutexLocker lock(&m_mutex);
        return m_suffixes.value(key(root, name), 1);
    }
    void claimed(const QByteArray &root, const QByteArray &name, qint64 suffix)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_suffixes.size() >= MaxRememberedNames)
            m_suffixes.clear();
        qint64 &known = m_suffixes[key(root, name)];
        known = std::max(known, suffix);
    }

private:
    static QByteArray key(const QByteArray &root, const QByteArray &name) { return root + '\0' + name; }
    QMutex m_mutex;
    QHash<QByteArray, qint64> m_suffixes;
};

// The suffix to try after `suffix` was taken: the plain name first, then on from the hint one by one, then
// random strides that grow with each collision, so a crowded name never runs out of tries.
qint64 nextSuffix(qint64 suffix, qint64 hint, int collisions)
{
    if (suffix == 1)
        return std::max<qint64>(hint, 1) + 1;
    if (collisions <= SequentialAttempts)
        return suffix + 1;
    const int bits = std::min(collisions, 40);
    return suffix + 1 + qint64(QRandomGenerator::global()->bounded(quint64(1) << bits));
}

struct Slot {
    QByteArray files;
    QByteArray info;
    int error = 0;
};

// Claims the first free name: its .trashinfo is created exclusively, then commit(folder, name) runs
// for files/NAME; commit returns 0, EEXIST (try the next name) or another errno (give up). Whatever
// fails leaves no .trashinfo behind. Names are made relative to rootFolder when it is open (no path
// walk per call), else as full paths under root.
template<typename Commit>
Slot claimSlot(int rootFolder, const QByteArray &root, const QByteArray &name, const QByteArray &pathValue,
               Commit commit)
{
    const QByteArray date = localDeletionDate();
    const QByteArray contents =
            "[Trash Info]\nPath=" + pathValue.toPercentEncoding("/") + "\nDeletionDate=" + date + '\n';
    const QByteArray prefix = rootFolder == AT_FDCWD ? root + '/' : QByteArray();
    const qint64 hint = SuffixHints::shared().hint(root, name);
    int collisions = 0;
    for (qint64 attempt = 1;; attempt = nextSuffix(attempt, hint, ++collisions)) {
        const QByteArray candidate = slotName(name, attempt);
        const QByteArray infoName = prefix + "info/" + candidate + InfoSuffix;
        const int fd = ::openat(rootFolder, infoName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        Slot slot;
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            slot.error = errno;
            return slot;
        }
        slot.files = root + "/files/" + candidate;
        slot.info = root + "/info/" + candidate + InfoSuffix;
        bool written = FileDescriptorIo::writeAll(fd, contents.constData(), contents.size());
        int code = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            code = errno;
        }
        if (written)
            code = commit(rootFolder, prefix + "files/" + candidate);
        if (written && code == 0) {
            if (attempt > 1)
                SuffixHints::shared().claimed(root, name, attempt);
            return slot;
        }
        ::unlinkat(rootFolder, infoName.constData(), 0);
        if (code != EEXIST) {
            slot.error = code;
            return slot;
        }
    }
}

// Moving the Trash, or a part of it, into itself would bury every entry it holds: the message that
// refuses it, or nothing.
QString overlapWithTrash(const QString &path, const QByteArray &absolute, const QByteArray &root,
                         const QByteArray &canonicalRoot)
{
    for (const QByteArray &trash : {root, canonicalRoot}) {
        if (trash.isEmpty())
            continue;
        if (liesIn(absolute, trash))
            return trashMessage(path, QStringLiteral("it is part of the Trash"));
        if (liesIn(trash, absolute))
            return trashMessage(path, QStringLiteral("the Trash is inside it"));
    }
    return {};
}

// Whether the folder held by descriptor is on device.
bool onDevice(int descriptor, dev_t device)
{
    struct stat status;
    return ::fstat(descriptor, &status) == 0 && status.st_dev == device;
}

int lookAt(int folder, const QByteArray &name, int flags, struct statx *status)
{
    const int result = ::statx(folder, name.constData(), flags | AT_NO_AUTOMOUNT, MountBoundary::StatxMask, status);
    return result == 0 ? 0 : errno;
}

// Whether the entry name of folder, never a link's target, is still the expected item: 0, ENOENT when
// nothing is there, ESTALE when something else is.
int expectedItemCheck(int folder, const QByteArray &name, const std::optional<ItemIdentity> &expected)
{
    if (!expected)
        return 0;
    const FileStatus now = FileStatus::at(folder, name.constData());
    if (expected->matches(now))
        return 0;
    return now.isMissing() ? ENOENT : ESTALE;
}

TrashOutcome refusal(const QString &path, int code)
{
    return failure(code, trashMessage(path, code == ENOENT ? QStringLiteral("it no longer exists")
                                                           : QStringLiteral("it changed since the scan")));
}

} // namespace

// Where an item on device goes: the home Trash on the home's file system, else the Trash at the top
// of the item's mount. Never one that would have to hold the item itself.
FreedesktopTrash::Target FreedesktopTrash::targetFor(const QString &path, const QByteArray &folder,
                                                     const QByteArray &absolute, dev_t device,
                                                     bool makeHomeTrash) const
{
    Target target;
    const QByteArray homeRoot = homeTrashRoot();
    if (homeRoot.isEmpty()) {
        target.error = ENOENT;
        target.message = trashMessage(path, QStringLiteral("no home folder is set, so there is no Trash"));
        return target;
    }
    struct stat rootStatus {};
    const bool rootExists = ::stat(homeRoot.constData(), &rootStatus) == 0;
    dev_t homeDevice = rootStatus.st_dev;
    if ((rootExists || nearestDevice(homeRoot, &homeDevice)) && homeDevice == device) {
        if (const int made = makeHomeTrash ? makeHomeTrashFolders(homeRoot) : 0) {
            target.error = made;
            target.message = trashMessage(path, SystemError::text(made));
            return target;
        }
        target.root = homeRoot;
        target.home = true;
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

    target.message = overlapWithTrash(path, absolute, target.root, canonicalFolder(target.root));
    if (!target.message.isEmpty()) {
        target.error = EINVAL;
        target.root.clear();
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

FreedesktopTrash::~FreedesktopTrash() = default;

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

TrashOutcome FreedesktopTrash::moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected)
{
    const QByteArray trimmed = trimmedPath(FileName::encode(path));
    const QByteArray name = trimmed.mid(trimmed.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return failure(EINVAL, trashMessage(path, QStringLiteral("this is not an item that can be moved")));
    // The item and its folder are looked at through the folder's descriptor, so both belong to the
    // folder whose real path is checked and recorded.
    const HeldFolder held(parentOf(trimmed));
    struct statx status {};
    int code = held.error ? held.error : lookAt(held.descriptor, name, AT_SYMLINK_NOFOLLOW, &status);
    if (code == ENOENT || code == ENOTDIR)
        return failure(ENOENT, trashMessage(path, QStringLiteral("it no longer exists")));
    if (code != 0)
        return failure(code, trashMessage(path, SystemError::text(code)));
    if (const int changed = expectedItemCheck(held.descriptor, name, expected))
        return refusal(path, changed);
    // Where the kernel marks a mount's root that mark tells; elsewhere the folder's device does.
    quint64 folderDevice = MountBoundary::deviceOf(status);
    if (!(status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        struct statx folderStatus {};
        if ((code = lookAt(held.descriptor, "", AT_EMPTY_PATH, &folderStatus)))
            return failure(code, trashMessage(path, SystemError::text(code)));
        folderDevice = MountBoundary::deviceOf(folderStatus);
    }
    const QByteArray absolute = joined(held.path, name);
    // A rename would carry a mounted file system into the Trash, and emptying the Trash would delete it.
    if (MountBoundary().holdsAnotherFileSystem(absolute, status, folderDevice))
        return failure(EBUSY, trashMessage(path, QStringLiteral("it holds another file system")));

    const dev_t device = dev_t(MountBoundary::deviceOf(status));

    // The item goes from the folder it was looked at in, by its name there.
    int refused = 0; // set when the item at the name is no longer the expected one
    const auto claim = [&](int rootFolder, const QByteArray &root, const QByteArray &pathValue) {
        return claimSlot(rootFolder, root, name, pathValue, [&](int folder, const QByteArray &files) {
            // As late as can be: the item may have been replaced while its slot was claimed.
            if ((refused = expectedItemCheck(held.descriptor, name, expected)))
                return refused;
            // Only a rename: across file systems this fails, it never copies.
            return NoReplaceMove::renameAt(held.descriptor, name, folder, files);
        });
    };
    const auto outcomeOf = [&](const Slot &slot) {
        if (refused != 0)
            return refusal(path, refused);
        if (slot.error != 0)
            return failure(slot.error, trashMessage(path, SystemError::text(slot.error)));
        TrashOutcome outcome;
        outcome.ok = true;
        outcome.trashedPath = FileName::decode(slot.files);
        outcome.infoPath = FileName::decode(slot.info);
        return outcome;
    };

    // The home Trash takes the items of its own disk, held for this move when it is there. The item's
    // device decides before anything is claimed: no rename is tried across disks.
    const QByteArray homeRoot = homeTrashRoot();
    if (!homeRoot.isEmpty()) {
        const HeldFolder home(homeRoot);
        if (home.error == 0 && onDevice(home.descriptor, device)) {
            const QString overlap = overlapWithTrash(path, absolute, homeRoot, home.path);
            if (!overlap.isEmpty())
                return failure(EINVAL, overlap);
            Slot slot = claim(home.descriptor, homeRoot, absolute);
            // The home Trash's folders are made the first time a move finds them missing.
            if (slot.error == ENOENT && refused == 0) {
                if (const int made = makeHomeTrashFolders(homeRoot))
                    return failure(made, trashMessage(path, SystemError::text(made)));
                slot = claim(home.descriptor, homeRoot, absolute);
            }
            return outcomeOf(slot);
        }
    }

    // Another disk's Trash, or a home Trash yet to be made.
    const Target target = targetFor(path, held.path, absolute, device, false);
    if (target.root.isEmpty())
        return failure(target.error, target.message);
    Slot slot = claim(AT_FDCWD, target.root, target.pathValue);
    if (slot.error == ENOENT && refused == 0 && target.home) {
        if (const int made = makeHomeTrashFolders(target.root))
            return failure(made, trashMessage(path, SystemError::text(made)));
        slot = claim(AT_FDCWD, target.root, target.pathValue);
    }
    return outcomeOf(slot);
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
    if (lookAt(AT_FDCWD, item.absolute, AT_SYMLINK_NOFOLLOW, &status) == 0
        && lookAt(AT_FDCWD, item.folder, 0, &folderStatus) == 0
        && MountBoundary().holdsAnotherFileSystem(item.absolute, status, MountBoundary::deviceOf(folderStatus))) {
        reservation.message = trashMessage(originalPath, QStringLiteral("it holds another file system"));
        return reservation;
    }
    const Target target = targetFor(originalPath, item.folder, item.absolute, device);
    if (target.root.isEmpty()) {
        reservation.message = target.message;
        return reservation;
    }
    const Slot slot =
            claimSlot(AT_FDCWD, target.root, item.name, target.pathValue, [](int folder, const QByteArray &files) {
                struct stat status;
                if (::fstatat(folder, files.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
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
