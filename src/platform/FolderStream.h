#pragma once

// A folder's entries read through a directory stream, which owns the descriptor it reads from and closes it when it
// goes. Movable, not copyable; one thread at a time.

#include "platform/FileDescriptor.h"

#include <dirent.h>

class FolderStream
{
public:
    FolderStream() = default;
    // Takes over the descriptor of an open folder; when no stream can be made of it, it is closed.
    explicit FolderStream(FileDescriptor folder);
    ~FolderStream();
    FolderStream(FolderStream &&other) noexcept;
    FolderStream &operator=(FolderStream &&other) noexcept;
    FolderStream(const FolderStream &) = delete;
    FolderStream &operator=(const FolderStream &) = delete;

    // The folder at path, opened as opendir(3) does.
    static FolderStream open(const char *path);

    bool isOpen() const { return m_stream != nullptr; }
    // The descriptor the stream reads; it stays the stream's.
    int descriptor() const { return m_descriptor; }

    // The next entry, "." and ".." included; nullptr at the end, or on an error with errno set (readdir(3)).
    const dirent *next();
    // Back to the first entry: a copy of a descriptor shares its read position.
    void rewind();

private:
    DIR *m_stream = nullptr;
    int m_descriptor = -1;
};
