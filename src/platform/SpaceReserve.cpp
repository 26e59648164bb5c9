#include "SpaceReserve.h"

#include "platform/FileDescriptor.h"
#include "platform/FileName.h"
#include "platform/Volume.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blocks, not the length: a sparse file of the right length keeps no room.
qint64 allocatedBytes(const QByteArray &path)
{
    struct stat status;
    if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_blocks) * 512;
}

} // namespace

SpaceReserve::SpaceReserve(const QString &path)
    : m_path(path)
{
}

qint64 SpaceReserve::size() const
{
    return allocatedBytes(FileName::encode(m_path));
}

bool SpaceReserve::ensure(qint64 bytes) const
{
    const QByteArray path = FileName::encode(m_path);
    const qint64 held = allocatedBytes(path);
    if (held >= bytes)
        return true;
    const std::optional<VolumeSpace> space = Volume::space(QFileInfo(m_path).path());
    if (!space || space->available - (bytes - held) < bytes)
        return false;
    FileDescriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!file.isOpen())
        return false;
    struct stat status;
    const bool regular = ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
    // posix_fallocate allocates every block (writing zeros where the file system cannot allocate otherwise).
    const bool made = regular && ::posix_fallocate(file.get(), 0, bytes) == 0;
    file.close();
    // A new reserve the disk could not hold whole keeps none of its room; one that could not grow stays as it was.
    if (!made && regular && held == 0)
        ::unlink(path.constData());
    return made;
}

bool SpaceReserve::release() const
{
    const QByteArray path = FileName::encode(m_path);
    struct stat status;
    if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return ::unlink(path.constData()) == 0;
}
