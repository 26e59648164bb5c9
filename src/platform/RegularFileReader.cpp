/*
 * Opens one file by path through DescriptorBudget and keeps the descriptor only when fstat shows a
 * regular file, recording at that moment its size, identity, time, blocks and links. Reads then
 * use the kept descriptor: read continues from the file position, readAt goes through
 * FileDescriptorIo at a given offset.
 */
#include "RegularFileReader.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileDescriptorIo.h"
#include "platform/LongPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

RegularFileReader::RegularFileReader(const QByteArray &path)
{
    // Out of descriptors, the opening waits for one: a file is not unreadable for want of them.
    FileDescriptor descriptor = DescriptorBudget::openWaiting([&path] {
        int opened;
        do {
            // An open interrupted by a signal is tried again.
            opened = LongPath::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
        } while (opened < 0 && errno == EINTR);
        return opened;
    });
    struct stat buffer
    {
    };
    // Any failure leaves the object closed with every field 0.
    if (!descriptor.isOpen() || ::fstat(descriptor.get(), &buffer) != 0 || !S_ISREG(buffer.st_mode))
        return;
    m_descriptor = std::move(descriptor);
    m_size = qint64(buffer.st_size);
    m_device = quint64(buffer.st_dev);
    m_inode = quint64(buffer.st_ino);
    m_modifiedSeconds = qint64(buffer.st_mtim.tv_sec);
    m_modifiedNanoseconds = qint64(buffer.st_mtim.tv_nsec);
    // st_blocks counts 512-byte units whatever the file system's block size: 8 blocks give 4096
    // bytes.
    m_allocated = qint64(buffer.st_blocks) * 512;
    m_links = quint64(buffer.st_nlink);
}

QDateTime RegularFileReader::modified() const
{
    // Sub-millisecond parts are cut off: 12 s and 345678901 ns give 12345 ms.
    return QDateTime::fromMSecsSinceEpoch(m_modifiedSeconds * 1000 + m_modifiedNanoseconds / 1000000, Qt::UTC);
}

void RegularFileReader::adviseSequential()
{
    if (isOpen())
        ::posix_fadvise(m_descriptor.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

qint64 RegularFileReader::read(char *buffer, qint64 length)
{
    if (!isOpen())
        return -1;
    qint64 total = 0;
    // Short reads are continued, so fewer than length bytes come back only at the end of the file;
    // interrupted reads are retried, and any other error returns -1 even after bytes were read.
    while (total < length) {
        const ssize_t count = ::read(m_descriptor.get(), buffer + total, size_t(length - total));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (count == 0)
            break;
        total += count;
    }
    return total;
}

qint64 RegularFileReader::readAt(qint64 offset, char *buffer, qint64 length)
{
    if (!isOpen() || offset < 0)
        return -1;
    return FileDescriptorIo::readFully(m_descriptor.get(), buffer, length, off_t(offset));
}
