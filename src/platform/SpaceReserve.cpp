#include "SpaceReserve.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/FolderHandle.h"
#include "platform/LookedAtItem.h"
#include "platform/NoReplaceMove.h"
#include "platform/Volume.h"

#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any reserve the program makes: a file past it is not one.
constexpr qint64 MostReserveBytes = qint64(256) * 1024 * 1024;
constexpr int NameAttempts = 16;
const QByteArray AsideInfix(".unusable-");

std::atomic<SpaceReserve::LookHook> s_lookHook{nullptr};

void looked(const QString &path)
{
    if (const SpaceReserve::LookHook hook = s_lookHook.load())
        hook(path);
}

struct Place
{
    FileDescriptor folder;
    QByteArray name;
};

Place placeOf(const QString &path)
{
    const QByteArray encoded = FileName::encode(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    return {FileDescriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), encoded.mid(slash + 1)};
}

// True when every byte the file holds reads as zero: the blocks of a reserve are allocated, never written (or, where
// the file system cannot allocate without writing, written as zeros). Holes and unwritten extents are skipped; a
// little is read first, so a file of data tells at once. Nothing when the file could not be read.
std::optional<bool> holdsNoData(int fd, qint64 length)
{
    if (length == 0)
        return true;
    if (length > MostReserveBytes)
        return false;
    constexpr qsizetype Chunk = 256 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    qsizetype chunk = 4096;
    off_t at = 0;
    while (at < length) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            return true;
        // A file system that cannot tell where data lies is read from here on.
        if (data < 0)
            data = at;
        const ssize_t count = FileDescriptorIo::readFully(fd, buffer.data(), chunk, data);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return true;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer.at(i) != 0)
                return false;
        }
        at = data + count;
        chunk = Chunk;
    }
    return true;
}

// What stands at a name, looked at once through a descriptor, without following a link or waiting on a FIFO.
struct Look
{
    enum class Kind {
        Missing,
        // The program's reserve: regular, the user's own, one link, holding no data. file is open.
        Own,
        // The program's own as well, but not to be used: more than one link (a hard-link copy of its folder), or
        // not writable here. Its name may go.
        Spare,
        // Anybody else's: kept whole.
        Foreign,
        // Not looked at now (no descriptor left, a read error, changed while looked at): left as it is.
        Unknown,
    };
    Kind kind = Kind::Unknown;
    // What was looked at, held until the step it leads to is done.
    LookedAtItem item;
    // The program's own, opened as asked.
    FileDescriptor file;
    struct stat status
    {
    };
};

Look lookAt(int folder, const QByteArray &name, int access)
{
    Look look;
    look.item = LookedAtItem::at(folder, name);
    if (!look.item.found()) {
        look.kind = look.item.error() == ENOENT ? Look::Kind::Missing : Look::Kind::Unknown;
        return look;
    }
    look.status = look.item.status();
    look.kind = Look::Kind::Foreign;
    // Known by what the program made, a regular file that holds no data, never by its owner: a file system that maps
    // owners (NFS, bindfs) shows the program's own file as someone else's.
    if (!S_ISREG(look.status.st_mode))
        return look;
    // Read by the name once more, and taken only while that is still the item looked at.
    FileDescriptor file(::openat(folder, name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    bool writable = (access & O_ACCMODE) == O_RDONLY || file.isOpen();
    if (!file.isOpen() && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
        file = FileDescriptor(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // A file the program may not even read (another user's, of mode 0600) is not one it made here.
    if (!file.isOpen() && (errno == EACCES || errno == EPERM))
        return look;
    struct stat opened;
    if (!file.isOpen() || ::fstat(file.get(), &opened) != 0 || opened.st_dev != look.status.st_dev
        || opened.st_ino != look.status.st_ino) {
        look.kind = Look::Kind::Unknown;
        return look;
    }
    look.status = opened;
    const std::optional<bool> empty = holdsNoData(file.get(), opened.st_size);
    if (!empty) {
        look.kind = Look::Kind::Unknown;
        return look;
    }
    if (!*empty)
        return look;
    writable = writable && file.isOpen();
    look.kind = opened.st_nlink == 1 && writable ? Look::Kind::Own : Look::Kind::Spare;
    if (look.kind == Look::Kind::Own)
        look.file = std::move(file);
    return look;
}

// Blocks past the end where the file system can, so the length stays what it is; else zeros written, which sets
// its length (the file is the program's own).
int allocate(int fd, qint64 bytes)
{
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes)) == 0)
        return 0;
    const int code = errno;
    if (code != EOPNOTSUPP && code != ENOSYS)
        return code;
    return ::posix_fallocate(fd, 0, off_t(bytes));
}

// The same bytes in two regular files of one size, read through descriptors of their own.
bool sameBytes(int folder, const QByteArray &one, const QByteArray &other, qint64 size)
{
    if (size > MostReserveBytes)
        return false;
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const FileDescriptor first(::openat(folder, one.constData(), flags));
    const FileDescriptor second(::openat(folder, other.constData(), flags));
    if (!first.isOpen() || !second.isOpen())
        return false;
    constexpr qsizetype Chunk = 64 * 1024;
    QByteArray a(Chunk, Qt::Uninitialized);
    QByteArray b(Chunk, Qt::Uninitialized);
    for (off_t at = 0; at < size; at += Chunk) {
        const ssize_t read = FileDescriptorIo::readFully(first.get(), a.data(), Chunk, at);
        if (read <= 0 || FileDescriptorIo::readFully(second.get(), b.data(), Chunk, at) != read
            || QByteArrayView(a).first(read) != QByteArrayView(b).first(read))
            return false;
    }
    return true;
}

QByteArray linkTarget(int folder, const QByteArray &name)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray() : target.left(length);
}

// An item set aside at an earlier start is just like what stands at name now (the same file by another name, the
// same bytes, the same link, a FIFO as well): it is kept once already.
bool keptAlready(int folder, const QByteArray &name, const Look &look)
{
    const QByteArray prefix = name + AsideInfix;
    const std::optional<QByteArrayList> names = FolderHandle::reopen(folder).names();
    if (!names)
        return false;
    const struct stat &here = look.status;
    for (const QByteArray &entry : *names) {
        if (!entry.startsWith(prefix))
            continue;
        const LookedAtItem aside = LookedAtItem::at(folder, entry);
        if (!aside.found())
            continue;
        const struct stat &kept = aside.status();
        if (kept.st_dev == here.st_dev && kept.st_ino == here.st_ino)
            return true;
        if ((kept.st_mode & S_IFMT) != (here.st_mode & S_IFMT))
            continue;
        switch (here.st_mode & S_IFMT) {
        case S_IFIFO:
        case S_IFSOCK:
            return true;
        case S_IFCHR:
        case S_IFBLK:
            if (kept.st_rdev == here.st_rdev)
                return true;
            break;
        case S_IFLNK:
            if (linkTarget(folder, entry) == linkTarget(folder, name))
                return true;
            break;
        case S_IFREG:
            if (kept.st_size == here.st_size && sameBytes(folder, entry, name, here.st_size))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// What was looked at at name goes from there: the program's own that holds no data is removed, and so is what is
// kept once already; anything else is kept under a stamped name (in setAside). False when it stays.
bool clear(int folder, const QByteArray &name, const Look &look, QString *setAside)
{
    const LookedAtItem &item = look.item;
    QByteArray stray;
    int code = 0;
    if (look.kind == Look::Kind::Spare || (look.kind == Look::Kind::Foreign && keptAlready(folder, name, look))) {
        code = item.remove(folder, name, &stray);
    } else {
        QByteArray aside;
        code = item.moveAsideStamped(folder, name, name + AsideInfix, &aside, &stray);
        if (code == 0 && setAside)
            *setAside = FileName::decode(aside);
    }
    // Something put at the name meanwhile that could not go back is said as set aside, so it is found.
    if (!stray.isEmpty() && setAside)
        *setAside = FileName::decode(stray);
    return code == 0;
}

// Files set aside earlier that hold no data are the program's own (its reserve, set aside as a hard link or by an
// older version): they go, the file looked at and no other.
void dropSpareAsides(int folder, const QByteArray &name)
{
    const QByteArray prefix = name + AsideInfix;
    const std::optional<QByteArrayList> names = FolderHandle::reopen(folder).names();
    if (!names)
        return;
    for (const QByteArray &entry : *names) {
        if (!entry.startsWith(prefix))
            continue;
        const Look look = lookAt(folder, entry, O_RDONLY);
        if (look.kind == Look::Kind::Own || look.kind == Look::Kind::Spare)
            look.item.remove(folder, entry);
    }
}

// The first call of the process for a reserve tidies as well: what an older version set aside goes.
bool firstLookAt(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> seen;
    const QMutexLocker locker(&mutex);
    if (seen.contains(path))
        return false;
    seen.insert(path);
    return true;
}

bool roomFor(const QString &path, qint64 more)
{
    const std::optional<VolumeSpace> space = Volume::space(QFileInfo(path).path());
    return space && space->available - more >= SpaceReserve::RoomBesideBytes;
}

// A new reserve under a fresh name, renamed into place only whole and only where nothing is.
bool makeFresh(int folder, const QByteArray &name, qint64 bytes)
{
    QByteArray temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < NameAttempts && !file.isOpen(); ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        file = FileDescriptor(
            ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.isOpen() && errno != EEXIST)
            return false;
    }
    // Every name tried was taken: the last one is somebody else's.
    if (!file.isOpen())
        return false;
    const LookedAtItem fresh = LookedAtItem::of(file.get());
    const bool placed = allocate(file.get(), bytes) == 0 && file.close() && fresh.isAt(folder, temporary)
        && NoReplaceMove::renameAt(folder, temporary, folder, name) == 0;
    if (!placed)
        fresh.remove(folder, temporary);
    return placed;
}

} // namespace

SpaceReserve::SpaceReserve(const QString &path)
    : m_path(path)
{
}

qint64 SpaceReserve::size() const
{
    const Place place = placeOf(m_path);
    if (!place.folder.isOpen())
        return 0;
    const Look look = lookAt(place.folder.get(), place.name, O_RDONLY);
    return look.kind == Look::Kind::Own ? qint64(look.status.st_blocks) * 512 : 0;
}

bool SpaceReserve::ensure(qint64 bytes, QString *setAside) const
{
    const Place place = placeOf(m_path);
    if (!place.folder.isOpen())
        return false;
    const int folder = place.folder.get();
    const Look look = lookAt(folder, place.name, O_RDWR);
    // Not looked at now: what stands there stays as it is until it can be.
    if (look.kind == Look::Kind::Unknown)
        return false;
    looked(m_path);
    const bool first = firstLookAt(m_path);
    const qint64 held = look.kind == Look::Kind::Own ? qint64(look.status.st_blocks) * 512 : 0;
    if (held >= bytes && !first)
        return true;
    dropSpareAsides(folder, place.name);
    if (held >= bytes)
        return true;
    if (look.kind == Look::Kind::Own)
        return roomFor(m_path, bytes - held) && allocate(look.file.get(), bytes) == 0;
    if (look.kind != Look::Kind::Missing && !clear(folder, place.name, look, setAside))
        return false;
    return roomFor(m_path, bytes) && makeFresh(folder, place.name, bytes);
}

bool SpaceReserve::release() const
{
    const Place place = placeOf(m_path);
    if (!place.folder.isOpen())
        return false;
    const Look look = lookAt(place.folder.get(), place.name, O_RDWR);
    if (look.kind != Look::Kind::Own || look.status.st_blocks == 0)
        return false;
    looked(m_path);
    const int fd = look.file.get();
    // Through the descriptor: whatever stands at the name by now is never touched. Its length stays where the file
    // system can free blocks without changing it; blocks past the end go with a truncation to its own length.
    off_t length = look.status.st_size;
    if (length > 0 && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, length) != 0)
        length = 0;
    if (::ftruncate(fd, length) != 0)
        return false;
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_blocks < look.status.st_blocks;
}

FileDescriptor SpaceReserve::handOver(int folder, const QByteArray &name) const
{
    const Place place = placeOf(m_path);
    struct stat reserveFolder;
    struct stat otherFolder;
    if (!place.folder.isOpen() || ::fstat(place.folder.get(), &reserveFolder) != 0 || ::fstat(folder, &otherFolder) != 0
        || reserveFolder.st_dev != otherFolder.st_dev || reserveFolder.st_ino != otherFolder.st_ino)
        return FileDescriptor();
    Look look = lookAt(place.folder.get(), place.name, O_RDWR);
    if (look.kind != Look::Kind::Own)
        return FileDescriptor();
    looked(m_path);
    // Moved only while its name still holds the file looked at, never over anything at name.
    if (look.item.moveAside(place.folder.get(), place.name, name) != 0)
        return FileDescriptor();
    return std::move(look.file);
}

void SpaceReserve::setLookHookForTesting(LookHook hook)
{
    s_lookHook.store(hook);
}
