#include "SpaceReserve.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/NoReplaceMove.h"
#include "platform/Volume.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any reserve the program makes: a file past it is not one.
constexpr qint64 MostReserveBytes = qint64(256) * 1024 * 1024;
constexpr int NameAttempts = 16;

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
// the file system cannot allocate without writing, written as zeros). Holes and unwritten extents are skipped.
// Nothing when the file could not be read.
std::optional<bool> holdsNoData(int fd, qint64 length)
{
    if (length == 0)
        return true;
    if (length > MostReserveBytes)
        return false;
    constexpr qsizetype Chunk = 256 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    off_t at = 0;
    while (at < length) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            return true;
        // A file system that cannot tell where data lies is read from here on.
        if (data < 0)
            data = at;
        const ssize_t count = FileDescriptorIo::readFully(fd, buffer.data(), Chunk, data);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return true;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer.at(i) != 0)
                return false;
        }
        at = data + count;
    }
    return true;
}

// The reserve at name, opened without following a link or waiting on a FIFO, when it is the program's own; status
// is its status then. unknown, when given, tells a file that could not be looked at (no descriptor left, a read
// error) from one found not to be the program's.
FileDescriptor openOwn(int folder, const QByteArray &name, int access, struct stat *status, bool *unknown = nullptr)
{
    struct stat named;
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return FileDescriptor();
    FileDescriptor file(::openat(folder, name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen() || ::fstat(file.get(), status) != 0) {
        if (unknown)
            *unknown = errno != ELOOP;
        return FileDescriptor();
    }
    if (!S_ISREG(status->st_mode) || status->st_nlink != 1 || status->st_uid != ::geteuid()
        || status->st_dev != named.st_dev || status->st_ino != named.st_ino)
        return FileDescriptor();
    const std::optional<bool> empty = holdsNoData(file.get(), status->st_size);
    if (!empty && unknown)
        *unknown = true;
    return empty.value_or(false) ? std::move(file) : FileDescriptor();
}

// Blocks past the end where the file system can, so the length stays what it is; a fresh file of the program's own
// may take them the slow way (zeros written), which sets its length.
int allocate(int fd, qint64 bytes, bool fresh)
{
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes)) == 0)
        return 0;
    const int code = errno;
    if (!fresh || (code != EOPNOTSUPP && code != ENOSYS))
        return code;
    return ::posix_fallocate(fd, 0, off_t(bytes));
}

QByteArray asideName(int folder, const QByteArray &name)
{
    const QByteArray stamped = name + ".unusable-"
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    QByteArray aside = stamped;
    struct stat status;
    for (int n = 2; ::fstatat(folder, aside.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0; ++n)
        aside = stamped + '-' + QByteArray::number(n);
    return aside;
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
    const bool made = allocate(file.get(), bytes, true) == 0 && file.close()
        && NoReplaceMove::renameAt(folder, temporary, folder, name) == 0;
    if (!made)
        ::unlinkat(folder, temporary.constData(), 0);
    return made;
}

} // namespace

SpaceReserve::SpaceReserve(const QString &path)
    : m_path(path)
{
}

qint64 SpaceReserve::size() const
{
    const Place place = placeOf(m_path);
    struct stat status;
    if (!place.folder.isOpen() || !openOwn(place.folder.get(), place.name, O_RDONLY, &status).isOpen())
        return 0;
    return qint64(status.st_blocks) * 512;
}

bool SpaceReserve::ensure(qint64 bytes, QString *setAside) const
{
    const Place place = placeOf(m_path);
    if (!place.folder.isOpen())
        return false;
    const int folder = place.folder.get();
    struct stat status;
    bool unknown = false;
    FileDescriptor own = openOwn(folder, place.name, O_RDWR, &status, &unknown);
    // Not looked at now: what stands there stays as it is until it can be.
    if (unknown)
        return false;
    if (own.isOpen()) {
        const qint64 held = qint64(status.st_blocks) * 512;
        if (held >= bytes)
            return true;
        if (!roomFor(m_path, bytes - held))
            return false;
        const int code = allocate(own.get(), bytes, false);
        if (code == 0)
            return true;
        if (code != EOPNOTSUPP && code != ENOSYS)
            return false;
        // No room past the end here: a new one of the size asked for takes its place.
        own = FileDescriptor();
        if (!release())
            return false;
        return roomFor(m_path, bytes) && makeFresh(folder, place.name, bytes);
    }
    struct stat named;
    if (::fstatat(folder, place.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
        // Not the program's: kept whole under another name, as an unusable lock is.
        const QByteArray aside = asideName(folder, place.name);
        if (NoReplaceMove::renameAt(folder, place.name, folder, aside) != 0)
            return false;
        if (setAside)
            *setAside = FileName::decode(aside);
    } else if (errno != ENOENT) {
        return false;
    }
    return roomFor(m_path, bytes) && makeFresh(folder, place.name, bytes);
}

bool SpaceReserve::release() const
{
    const Place place = placeOf(m_path);
    struct stat status;
    if (!place.folder.isOpen() || !openOwn(place.folder.get(), place.name, O_RDONLY, &status).isOpen())
        return false;
    // Only while the name is still that file.
    struct stat now;
    if (::fstatat(place.folder.get(), place.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
        || now.st_dev != status.st_dev || now.st_ino != status.st_ino)
        return false;
    return ::unlinkat(place.folder.get(), place.name.constData(), 0) == 0;
}
