#pragma once

// Finds a folder again by the names on its way down, for walks that do not keep every folder above it open: each name
// is opened relative to the folder above it, never through a symbolic link and never blocking on what is not a folder.
// Stateless; any thread.

#include "platform/FileDescriptor.h"

#include <string>

class FolderRoute
{
public:
    // The folder name in parent; with AT_FDCWD name may be a path, whose last component is then not followed either.
    static FileDescriptor open(int parent, const char *name);
    // The folder names leads to (entry names joined by '/') down from folder, two descriptors open at most meanwhile.
    static FileDescriptor openBelow(int folder, const std::string &names);
    // The same from the folder at path, opened as open(AT_FDCWD, path) does; with no names, that folder itself.
    static FileDescriptor openBelowPath(const std::string &path, const std::string &names);
};
