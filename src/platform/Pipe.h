#pragma once

// The two ends of one pipe, each held by its own FileDescriptor. Movable, not copyable; one thread at a time.

#include "platform/FileDescriptor.h"

class Pipe
{
public:
    // Makes the pipe with pipe2(2)'s flags (O_CLOEXEC, O_NONBLOCK); false, with errno set, when it cannot be made.
    bool open(int flags);

    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};
