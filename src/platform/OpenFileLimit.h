#pragma once

// The process's open-file limit. At start the program raises its soft limit to the hard one, as file tools do: walks
// of deep trees running side by side keep many folders open. A program started from a fork() child (a terminal and
// what the user runs in it, the application that opens a file or a link) gets the soft limit the program found back:
// programs written for it may watch descriptors with select(), which breaks on numbers past 1,023. The tools the
// program runs through posix_spawn and waits for (find, flatpak, journalctl, pkexec) keep the raised one: none of
// them selects on its own descriptors.

#include <sys/resource.h>

class OpenFileLimit
{
public:
    // Raises the soft limit to the hard one (to the kernel's cap when the hard one is unlimited) and makes every child
    // of fork() set the soft limit found here back before it runs another program. True when the soft limit is the
    // hard one afterwards.
    static bool raise();
    // The soft limit the latest raise() found; until then, the current one.
    static rlim_t usualSoftLimit();
};
