#include "LocalFiles.h"

#include "platform/FileName.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int LocalFiles::makeFolder(const QString &path)
{
    return ::mkdir(FileName::encode(path).constData(), 0777) == 0 ? 0 : errno;
}

std::optional<QByteArray> LocalFiles::readRegularFilePrefix(const QString &path, qint64 maxBytes)
{
    const QByteArray encoded = FileName::encode(path);
    struct stat status {};
    // Opening some devices has effects of its own, so anything but a regular file is not even opened.
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Non-blocking and checked again on the descriptor: the item may have been swapped for a FIFO meanwhile.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }

    QByteArray bytes;
    const qint64 wanted = std::max<qint64>(0, maxBytes);
    bytes.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(status.st_size, 0))));
    qsizetype filled = 0;
    bool failed = false;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count > 0) {
            filled += count;
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}
