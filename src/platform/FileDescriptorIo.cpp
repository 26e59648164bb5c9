/*
 * Loops write(2) and pread(2) until the whole request is done, and retries each call that EINTR
 * interrupts. readFully reads at absolute offsets, so it never moves the descriptor's file
 * position.
 */
#include "FileDescriptorIo.h"

#include <cerrno>
#include <unistd.h>

bool FileDescriptorIo::writeAll(int fd, const char *data, qsizetype length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A partial write moves past the bytes taken, and the next call sends the rest.
        data += written;
        length -= written;
    }
    return true;
}

ssize_t FileDescriptorIo::readFully(int fd, char *data, qsizetype length, off_t offset)
{
    qsizetype total = 0;
    while (total < length) {
        const ssize_t count = ::pread(fd, data + total, size_t(length - total), offset + total);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // Zero bytes means the end of the file, so the shorter total is returned.
        if (count == 0)
            break;
        total += count;
    }
    return ssize_t(total);
}
