#pragma once

// A path longer than the kernel takes in one call (PATH_MAX, 4,096 bytes with its end) reached all the same: the
// folders on its way are opened a run of names at a time, each run relative to the folder before, and the call is
// made on the rest from the last of them. Links on the way are followed as a lookup of the whole path follows them,
// so what is reached is what the path names. A path the kernel takes whole costs nothing more. Stateless; any thread.

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

class LongPath
{
public:
    static bool isTooLong(const char *path);

    // An open folder and the rest of path below it that the kernel takes in one call; rest is nullptr, with errno
    // set, when the way there cannot be opened. For a path that is not too long: folder itself and path.
    struct Way
    {
        FileDescriptor held; // open only for a long path
        int folder = -1;
        const char *rest = nullptr;
    };
    static Way wayTo(int folder, const char *path);

    // call(folder, path) for any length of path, as an *at call takes them; -1 (or none) with errno set when the
    // way to a long path cannot be opened.
    template<typename Call> static auto at(int folder, const char *path, const Call &call)
    {
        using Result = decltype(call(folder, path));
        if (!isTooLong(path))
            return call(folder, path);
        const Way way = wayTo(folder, path);
        if (!way.rest)
            return Result(-1);
        return call(way.folder, way.rest);
    }

    // The calls the program makes on paths, for paths of any length.
    static int open(int folder, const char *path, int flags, mode_t mode = 0);
    static int open(const char *path, int flags, mode_t mode = 0) { return open(AT_FDCWD, path, flags, mode); }
    static int statx(int folder, const char *path, int flags, unsigned mask, struct statx *buffer);
    // fstatat(2): flags as it takes them (AT_SYMLINK_NOFOLLOW for lstat).
    static int stat(int folder, const char *path, struct stat *buffer, int flags = 0);
    // The folder at path opened with O_PATH through no symbolic link at all, on the way or at its end; -1 with errno
    // otherwise (ELOOP where a link stands).
    static int openFolderWithoutLinks(const char *path);
};
