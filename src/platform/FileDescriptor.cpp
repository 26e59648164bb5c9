#include "FileDescriptor.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {

// A descriptor let go of on the way out of a failure must not change the errno that failure left.
void closeKeepingErrno(int fd)
{
    if (fd < 0)
        return;
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace

FileDescriptor::FileDescriptor(int fd)
    : m_fd(fd)
{
}

FileDescriptor::~FileDescriptor()
{
    closeKeepingErrno(m_fd);
}

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : m_fd(other.release())
{
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        closeKeepingErrno(m_fd);
        m_fd = other.release();
    }
    return *this;
}

bool FileDescriptor::close()
{
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0;
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}
