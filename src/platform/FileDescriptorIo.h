#pragma once

// Whole reads and writes on a file descriptor: write(2) and pread(2) may do less than asked.

#include <QtGlobal>

#include <sys/types.h>

class FileDescriptorIo
{
public:
    // False on an error other than EINTR.
    static bool writeAll(int fd, const char *data, qsizetype length);
    // Up to length bytes at offset; fewer only at the end of the file; -1 on an error.
    static ssize_t readFully(int fd, char *data, qsizetype length, off_t offset);
};
