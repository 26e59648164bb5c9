/*
 * Wraps a directory stream. The constructor hands an open folder descriptor to fdopendir, after
 * which the stream owns it and closedir releases both, while open uses opendir and reads the
 * descriptor back with dirfd. m_descriptor is only a copy for descriptor() and is never closed by
 * itself.
 */
#include "FolderStream.h"

#include "platform/ErrnoKeeper.h"

#include <utility>

namespace {

void closeStreamKeepingErrno(DIR *stream)
{
    if (stream) {
        // closedir could overwrite errno that a caller is about to read, for example after next
        // returned nullptr.
        const ErrnoKeeper kept;
        ::closedir(stream);
    }
}

} // namespace

FolderStream::FolderStream(FileDescriptor folder)
{
    if (!folder.isOpen())
        return;
    m_stream = ::fdopendir(folder.get());
    // The descriptor is released only when fdopendir succeeds; otherwise folder still owns it.
    if (m_stream)
        m_descriptor = folder.release();
}

FolderStream::~FolderStream()
{
    closeStreamKeepingErrno(m_stream);
}

FolderStream::FolderStream(FolderStream &&other) noexcept
    : m_stream(std::exchange(other.m_stream, nullptr))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

FolderStream &FolderStream::operator=(FolderStream &&other) noexcept
{
    if (this != &other) {
        // The old stream is closed before taking over the other's, and other is left empty so that
        // its destructor closes nothing.
        closeStreamKeepingErrno(m_stream);
        m_stream = std::exchange(other.m_stream, nullptr);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

FolderStream FolderStream::open(const char *path)
{
    FolderStream folder;
    folder.m_stream = ::opendir(path);
    if (folder.m_stream)
        folder.m_descriptor = ::dirfd(folder.m_stream);
    return folder;
}

const dirent *FolderStream::next()
{
    return m_stream ? ::readdir(m_stream) : nullptr;
}

void FolderStream::rewind()
{
    if (m_stream)
        ::rewinddir(m_stream);
}
