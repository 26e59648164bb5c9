/*
 * Makes one pipe with pipe2 and gives each end its own FileDescriptor.
 */
#include "Pipe.h"

#include <fcntl.h>
#include <unistd.h>

bool Pipe::open(int flags)
{
    int ends[2];
    if (::pipe2(ends, flags) != 0)
        return false;
    readEnd = FileDescriptor(ends[0]);
    writeEnd = FileDescriptor(ends[1]);
    return true;
}
