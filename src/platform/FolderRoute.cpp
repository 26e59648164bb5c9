#include "FolderRoute.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

int FolderRoute::open(int parent, const char *name)
{
    int descriptor;
    do {
        descriptor = ::openat(parent, name, FolderOpenFlags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

int FolderRoute::openBelow(int folder, const std::string &names)
{
    if (names.find('/') == std::string::npos)
        return open(folder, names.c_str());
    int current = folder;
    size_t from = 0;
    for (;;) {
        const size_t slash = names.find('/', from);
        const std::string name = names.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        const int next = open(current, name.c_str());
        const int error = errno;
        if (current != folder)
            ::close(current);
        if (next < 0 || slash == std::string::npos) {
            errno = error;
            return next;
        }
        current = next;
        from = slash + 1;
    }
}

int FolderRoute::openBelowPath(const std::string &path, const std::string &names)
{
    const int top = open(AT_FDCWD, path.c_str());
    if (top < 0 || names.empty())
        return top;
    const int descriptor = openBelow(top, names);
    const int error = errno;
    ::close(top);
    errno = error;
    return descriptor;
}
