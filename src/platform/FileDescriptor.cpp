/*
 * Owns one descriptor, with -1 meaning none. It closes the descriptor when the object is destroyed
 * or replaced by a move; release hands it back without closing it.
 */
#include "FileDescriptor.h"

#include "platform/ErrnoKeeper.h"

#include <unistd.h>
#include <utility>

namespace {

void closeKeepingErrno(int fd)
{
    if (fd >= 0) {
        // A destructor or move that closes a descriptor leaves errno as an earlier failure set it,
        // so openWaiting can still read it.
        const ErrnoKeeper kept;
        ::close(fd);
    }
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
    // Unlike the destructor, close reports a failing ::close; with nothing open it answers true.
    return fd < 0 || ::close(fd) == 0;
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}
