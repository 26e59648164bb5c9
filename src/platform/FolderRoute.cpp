/*
 * Opens folders one name at a time with flags that refuse links, non-folders and blocking opens. A
 * path of several names is therefore walked entry by entry rather than resolved in one call.
 */
#include "FolderRoute.h"

#include "platform/LongPath.h"

#include <fcntl.h>

namespace {

constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

FileDescriptor FolderRoute::open(int parent, const char *name)
{
    return FileDescriptor(LongPath::open(parent, name, FolderOpenFlags));
}

FileDescriptor FolderRoute::openBelow(int folder, const std::string &names)
{
    if (names.find('/') == std::string::npos)
        return open(folder, names.c_str());
    FileDescriptor current; // below folder, once the first name is open
    size_t from = 0;
    for (;;) {
        const size_t slash = names.find('/', from);
        const std::string name = names.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // The first name opens relative to folder, each later one relative to the previous result.
        // A failed open is returned at once with its errno, so for "a/b/c" a missing b stops the
        // walk there.
        FileDescriptor next = open(current.isOpen() ? current.get() : folder, name.c_str());
        if (!next.isOpen() || slash == std::string::npos)
            return next;
        current = std::move(next);
        from = slash + 1;
    }
}

FileDescriptor FolderRoute::openBelowPath(const std::string &path, const std::string &names)
{
    FileDescriptor top = open(AT_FDCWD, path.c_str());
    // With empty names the top folder itself is the answer.
    if (!top.isOpen() || names.empty())
        return top;
    return openBelow(top.get(), names);
}
