/*
 * Each run is opened as an O_PATH folder relative to the previous one. Moving each newly opened
 * folder into the Way closes the one before it, so one intermediate descriptor at most stays open.
 * The final open, fstatat or statx then runs on the short rest from that folder.
 * openFolderWithoutLinks() uses openat2 with RESOLVE_NO_SYMLINKS for every run, the last one
 * included.
 */
#include "LongPath.h"

#include <climits>
#include <cstring>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The longest run of a path given to one call: PATH_MAX counts the terminating zero.
constexpr size_t LongestRun = PATH_MAX - 1;

int openRun(int folder, const char *run, bool withoutLinks)
{
    int descriptor;
    do {
        if (withoutLinks) {
            struct open_how how
            {
            };
            how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
            // openat2 is reached through syscall(); RESOLVE_NO_SYMLINKS refuses a link at any
            // component inside the run with ELOOP.
            how.resolve = RESOLVE_NO_SYMLINKS;
            descriptor = int(::syscall(SYS_openat2, folder, run, &how, sizeof how));
        } else {
            descriptor = ::openat(folder, run, O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

LongPath::Way wayThrough(int folder, const char *path, bool withoutLinks)
{
    LongPath::Way way;
    way.folder = folder;
    way.rest = path;
    while (LongPath::isTooLong(way.rest)) {
        // The longest run of whole names that fits, the rest still naming something below it.
        const char *cut = nullptr;
        // isTooLong() guaranteed no zero in the first PATH_MAX bytes, so index LongestRun is
        // inside the string. A slash at index 0 is never a cut, so an absolute path whose next
        // slash lies past byte 4095 ends in ENAMETOOLONG. Example: a 5000-byte path with slashes
        // at 3000 and 4500 is cut at 3000, and the 1999 bytes left fit.
        for (const char *at = way.rest + LongestRun; at > way.rest; --at) {
            if (*at == '/') {
                cut = at;
                break;
            }
        }
        if (!cut) {
            errno = ENAMETOOLONG;
            way.rest = nullptr;
            return way;
        }
        // The run is copied because it needs its own terminating zero and the caller's path is
        // never written.
        const std::string run(way.rest, size_t(cut - way.rest));
        FileDescriptor next(openRun(way.folder, run.c_str(), withoutLinks));
        // The errno from openat or openat2 stays set for the caller.
        if (!next.isOpen()) {
            way.rest = nullptr;
            return way;
        }
        way.held = std::move(next);
        way.folder = way.held.get();
        // Leading slashes are skipped so the rest is relative; a rest starting with "/" would make
        // the *at call ignore the folder.
        while (*cut == '/')
            ++cut;
        way.rest = cut;
    }
    return way;
}

} // namespace

bool LongPath::isTooLong(const char *path)
{
    // strnlen reads at most PATH_MAX bytes; a result of PATH_MAX means the path with its zero
    // needs more than the kernel takes.
    return ::strnlen(path, PATH_MAX) >= PATH_MAX;
}

LongPath::Way LongPath::wayTo(int folder, const char *path)
{
    return wayThrough(folder, path, false);
}

int LongPath::open(int folder, const char *path, int flags, mode_t mode)
{
    return at(folder, path, [flags, mode](int in, const char *rest) {
        int descriptor;
        do {
            // Retried on EINTR, which an open of a FIFO or other slow file can return.
            descriptor = ::openat(in, rest, flags, mode);
        } while (descriptor < 0 && errno == EINTR);
        return descriptor;
    });
}

int LongPath::statx(int folder, const char *path, int flags, unsigned mask, struct statx *buffer)
{
    return at(folder, path,
              [flags, mask, buffer](int in, const char *rest) { return ::statx(in, rest, flags, mask, buffer); });
}

int LongPath::stat(int folder, const char *path, struct stat *buffer, int flags)
{
    return at(folder, path, [buffer, flags](int in, const char *rest) { return ::fstatat(in, rest, buffer, flags); });
}

int LongPath::openFolderWithoutLinks(const char *path)
{
    // Unlike at(), even a short path goes through openRun, so a link anywhere in it fails.
    const Way way = wayThrough(AT_FDCWD, path, true);
    return way.rest ? openRun(way.folder, way.rest, true) : -1;
}
