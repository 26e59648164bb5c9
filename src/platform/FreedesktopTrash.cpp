#include "FreedesktopTrash.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/HeldFolder.h"
#include "platform/LocalFiles.h"
#include "platform/LongPath.h"
#include "platform/MountBoundary.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathBytes.h"
#include "platform/SystemError.h"
#include "platform/TrashFolders.h"
#include "platform/TrashSlot.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<Trash *> s_replacement{nullptr};

TrashOutcome failure(int code, const QString &message)
{
    TrashOutcome outcome;
    outcome.errorCode = code;
    outcome.message = message;
    return outcome;
}

// An item split into its canonical folder and its own name; the name itself is not resolved, so a
// symbolic link stays the link.
struct ItemPath
{
    QByteArray folder;
    QByteArray name;
    QByteArray absolute;
    int error = 0;
};

ItemPath resolveItem(const QByteArray &path, bool lexicalFallback)
{
    ItemPath item;
    const QByteArray trimmed = PathBytes::trimmed(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    item.name = trimmed.mid(slash + 1);
    if (item.name.isEmpty() || item.name == "." || item.name == "..") {
        item.error = EINVAL;
        return item;
    }
    const QByteArray parent = PathBytes::parentOf(trimmed);
    item.folder = HeldFolder::canonicalPath(parent);
    if (item.folder.isEmpty()) {
        item.error = errno;
        // Only the path text is needed then (an administrator move may see folders the user cannot).
        if (!lexicalFallback || !parent.startsWith('/'))
            return item;
        item.folder = parent;
        item.error = 0;
    }
    item.absolute = PathBytes::joined(item.folder, item.name);
    return item;
}

// Moving the Trash, or a part of it, into itself would bury every entry it holds: why it is refused, or
// nothing.
QString overlapWithTrash(const QByteArray &absolute, const QByteArray &root, const QByteArray &canonicalRoot)
{
    for (const QByteArray &trash : {root, canonicalRoot}) {
        if (trash.isEmpty())
            continue;
        if (PathBytes::liesIn(absolute, trash))
            return QStringLiteral("it is part of the Trash");
        if (PathBytes::liesIn(trash, absolute))
            return QStringLiteral("the Trash is inside it");
    }
    return {};
}

// Whether a rename takes an item at place into the folder held by descriptor.
bool onMountOf(int descriptor, const TrashFolders::Place &place)
{
    TrashFolders::Place folder;
    return TrashFolders::placeAt(descriptor, "", AT_EMPTY_PATH, &folder) && folder.sameMount(place);
}

int lookAt(int folder, const QByteArray &name, int flags, struct statx *status)
{
    const int result = LongPath::statx(folder, name.constData(), flags | AT_NO_AUTOMOUNT,
                                       MountBoundary::StatxMask | STATX_MNT_ID, status);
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

TrashOutcome refusal(int code)
{
    return failure(
        code, code == ENOENT ? QStringLiteral("it no longer exists") : QStringLiteral("it changed since the scan"));
}

} // namespace

// Where an item at place goes: the home Trash when a rename can take it there, else the Trash at the top
// of the item's mount. Never one that would have to hold the item itself.
FreedesktopTrash::Target FreedesktopTrash::targetFor(const QByteArray &folder, const QByteArray &absolute,
                                                     const TrashFolders::Place &place, bool makeHomeTrash) const
{
    Target target;
    const QByteArray homeRoot = homeTrashRoot();
    if (homeRoot.isEmpty()) {
        target.error = ENOENT;
        target.message = QStringLiteral("no home folder is set, so there is no Trash");
        return target;
    }
    TrashFolders::Place home;
    if (TrashFolders::nearestPlace(homeRoot, &home) && home.sameMount(place)) {
        if (const int made = makeHomeTrash ? TrashFolders::makeHomeTrash(homeRoot) : 0) {
            target.error = made;
            target.message = SystemError::text(made);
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
            target.message = QStringLiteral("the top of its disk cannot be found");
            return target;
        }
        int made = 0;
        target.root = TrashFolders::topTrashRoot(topdir, &made);
        if (target.root.isEmpty()) {
            target.error = made;
            target.message = QStringLiteral("its disk has no usable Trash (%1)").arg(SystemError::text(made));
            return target;
        }
        // A Trash at the top of a mount records paths from that top, so the disk can move.
        target.pathValue = absolute.mid(prefix.size());
    }

    target.message = overlapWithTrash(absolute, target.root, HeldFolder::canonicalPath(target.root));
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
    : m_home(home)
    , m_dataHome(dataHome)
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
            dataHome = PathBytes::trimmed(home) + "/.local/share";
    }
    if (!dataHome.startsWith('/'))
        return {};
    return PathBytes::joined(PathBytes::trimmed(dataHome), "Trash");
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
    return FileName::decode(TrashFolders::mountTopDirectory(FileName::encode(folder)));
}

TrashOutcome FreedesktopTrash::moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected)
{
    const QByteArray trimmed = PathBytes::trimmed(FileName::encode(path));
    const QByteArray name = trimmed.mid(trimmed.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return failure(EINVAL, QStringLiteral("this is not an item that can be moved"));
    // The item and its folder are looked at through the folder's descriptor, so both belong to the
    // folder whose real path is checked and recorded.
    const HeldFolder held(PathBytes::parentOf(trimmed));
    struct statx status
    {
    };
    int code = held.error() ? held.error() : lookAt(held.descriptor(), name, AT_SYMLINK_NOFOLLOW, &status);
    if (code == ENOENT || code == ENOTDIR)
        return failure(ENOENT, QStringLiteral("it no longer exists"));
    if (code != 0)
        return failure(code, SystemError::text(code));
    if (const int changed = expectedItemCheck(held.descriptor(), name, expected))
        return refusal(changed);
    // Where the kernel marks a mount's root that mark tells; elsewhere the folder's device does.
    quint64 folderDevice = MountBoundary::deviceOf(status);
    if (!(status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        struct statx folderStatus
        {
        };
        if ((code = lookAt(held.descriptor(), "", AT_EMPTY_PATH, &folderStatus)))
            return failure(code, SystemError::text(code));
        folderDevice = MountBoundary::deviceOf(folderStatus);
    }
    const QByteArray absolute = PathBytes::joined(held.path(), name);
    // A rename would carry a mounted file system into the Trash, and emptying the Trash would delete it.
    if (MountBoundary().holdsAnotherFileSystem(absolute, status, folderDevice))
        return failure(EBUSY, QStringLiteral("it holds another file system"));

    // A rename moves the entry, not what it holds: the folder it lies in decides where it can go (a btrfs subvolume
    // moves with its folder though it shows a device of its own, as an overlay's file shows its layer's).
    TrashFolders::Place place = TrashFolders::placeOf(status);
    TrashFolders::Place folderPlace;
    if (TrashFolders::placeAt(held.descriptor(), "", AT_EMPTY_PATH, &folderPlace))
        place.device = folderPlace.device;

    // The item goes from the folder it was looked at in, by its name there.
    int refused = 0; // set when the item at the name is no longer the expected one
    const auto claim = [&](int rootFolder, const QByteArray &root, const QByteArray &pathValue) {
        return TrashSlot::claim(rootFolder, root, name, pathValue, [&](int folder, const QByteArray &files) {
            // As late as can be: the item may have been replaced while its slot was claimed.
            if ((refused = expectedItemCheck(held.descriptor(), name, expected)))
                return refused;
            // Only a rename: across file systems this fails, it never copies.
            return NoReplaceMove::renameAt(held.descriptor(), name, folder, files);
        });
    };
    const auto outcomeOf = [&](const TrashSlot &slot) {
        if (refused != 0)
            return refusal(refused);
        if (slot.error != 0)
            return failure(slot.error, SystemError::text(slot.error));
        TrashOutcome outcome;
        outcome.ok = true;
        outcome.trashedPath = FileName::decode(slot.files);
        outcome.infoPath = FileName::decode(slot.info);
        return outcome;
    };

    // The home Trash takes the items of its own mount, held for this move when it is there. The item's
    // device and mount decide before anything is claimed: no rename is tried across disks, nor out of a bind
    // mount of the home's disk.
    const QByteArray homeRoot = homeTrashRoot();
    if (!homeRoot.isEmpty()) {
        const HeldFolder home(homeRoot);
        if (home.error() == 0 && onMountOf(home.descriptor(), place)) {
            const QString overlap = overlapWithTrash(absolute, homeRoot, home.path());
            if (!overlap.isEmpty())
                return failure(EINVAL, overlap);
            TrashSlot slot = claim(home.descriptor(), homeRoot, absolute);
            // The home Trash's folders are made the first time a move finds them missing.
            if (slot.error == ENOENT && refused == 0) {
                if (const int made = TrashFolders::makeHomeTrash(homeRoot))
                    return failure(made, SystemError::text(made));
                slot = claim(home.descriptor(), homeRoot, absolute);
            }
            return outcomeOf(slot);
        }
    }

    // Another mount's Trash, or a home Trash yet to be made.
    const Target target = targetFor(held.path(), absolute, place, false);
    if (target.root.isEmpty())
        return failure(target.error, target.message);
    TrashSlot slot = claim(AT_FDCWD, target.root, target.pathValue);
    if (slot.error == ENOENT && refused == 0 && target.home) {
        if (const int made = TrashFolders::makeHomeTrash(target.root))
            return failure(made, SystemError::text(made));
        slot = claim(AT_FDCWD, target.root, target.pathValue);
    }
    return outcomeOf(slot);
}

TrashReservation FreedesktopTrash::reserveTrashSlot(const QString &originalPath)
{
    TrashReservation reservation;
    const ItemPath item = resolveItem(FileName::encode(originalPath), true);
    if (item.error != 0) {
        reservation.message = SystemError::text(item.error);
        reservation.errorCode = item.error;
        return reservation;
    }
    // The Trash on the item's own mount, as for the user's moves: a move across mounts would copy, and
    // leave a partial administrator-owned copy behind when it fails.
    TrashFolders::Place place;
    if (!TrashFolders::itemPlace(item.absolute, item.folder, &place)) {
        reservation.errorCode = errno;
        reservation.message = SystemError::text(reservation.errorCode);
        return reservation;
    }
    // As for the user's moves, the folder the item lies in decides where a rename can take it.
    TrashFolders::Place folderPlace;
    if (TrashFolders::nearestPlace(item.folder, &folderPlace))
        place.device = folderPlace.device;
    // An item the user can look at is held to the same rule as the user's own moves.
    struct statx status
    {
    };
    struct statx folderStatus
    {
    };
    if (lookAt(AT_FDCWD, item.absolute, AT_SYMLINK_NOFOLLOW, &status) == 0
        && lookAt(AT_FDCWD, item.folder, 0, &folderStatus) == 0
        && MountBoundary().holdsAnotherFileSystem(item.absolute, status, MountBoundary::deviceOf(folderStatus))) {
        reservation.message = QStringLiteral("it holds another file system");
        return reservation;
    }
    const Target target = targetFor(item.folder, item.absolute, place);
    if (target.root.isEmpty()) {
        reservation.message = target.message;
        reservation.errorCode = target.error;
        return reservation;
    }
    const TrashSlot slot =
        TrashSlot::claim(AT_FDCWD, target.root, item.name, target.pathValue, [](int folder, const QByteArray &files) {
            struct stat status;
            if (::fstatat(folder, files.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                return EEXIST;
            return errno == ENOENT ? 0 : errno;
        });
    if (slot.error != 0) {
        reservation.message = SystemError::text(slot.error);
        reservation.errorCode = slot.error;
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
    if (root.isEmpty() || name.isEmpty() || info != root + "/info/" + name + TrashSlot::InfoSuffix)
        return;
    // A name that holds an item keeps its record: the move may have gone through after all (a command
    // that reported a failure late), and an item in the Trash without its .trashinfo cannot be put back.
    struct stat status;
    if (::lstat(files.constData(), &status) == 0 || errno != ENOENT)
        return;
    ::unlink(info.constData());
}
