#include "FolderHandle.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/FolderRoute.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// Out of descriptors, the opening waits for one to come back: for want of them a folder is not unreadable.
int openAt(int folder, const char *name)
{
    return DescriptorBudget::openWaiting([folder, name] { return FolderRoute::open(folder, name); });
}

} // namespace

FolderHandle::~FolderHandle()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

FolderHandle::FolderHandle(FolderHandle &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_error(other.m_error)
{
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_error = other.m_error;
    }
    return *this;
}

FolderHandle FolderHandle::open(const QString &path)
{
    const int descriptor = openAt(AT_FDCWD, FileName::encode(path).constData());
    return FolderHandle(descriptor, descriptor < 0 ? errno : 0);
}

FolderHandle FolderHandle::child(const QByteArray &name) const
{
    if (m_descriptor < 0)
        return FolderHandle(-1, m_error);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return FolderHandle(-1, EINVAL);
    const int descriptor = openAt(m_descriptor, name.constData());
    return FolderHandle(descriptor, descriptor < 0 ? errno : 0);
}

FolderHandle FolderHandle::reopen(int descriptor)
{
    if (descriptor < 0)
        return FolderHandle(-1, EBADF);
    const int opened = openAt(descriptor, ".");
    return FolderHandle(opened, opened < 0 ? errno : 0);
}

FolderHandle FolderHandle::parent() const
{
    if (m_descriptor < 0)
        return FolderHandle(-1, m_error);
    const int descriptor = openAt(m_descriptor, "..");
    return FolderHandle(descriptor, descriptor < 0 ? errno : 0);
}

FileStatus FolderHandle::status() const
{
    if (m_descriptor < 0) {
        FileStatus missing;
        missing.error = m_error;
        return missing;
    }
    // The descriptor itself: a lookup of "." would need the folder's search bit.
    return FileStatus::ofOpen(m_descriptor);
}

FileStatus FolderHandle::entryStatus(const QByteArray &name) const
{
    if (m_descriptor < 0 || name.isEmpty() || name.contains('/')) {
        FileStatus missing;
        missing.error = m_descriptor < 0 ? m_error : EINVAL;
        return missing;
    }
    return FileStatus::at(m_descriptor, name.constData());
}

std::optional<QByteArrayList> FolderHandle::names() const
{
    if (m_descriptor < 0)
        return std::nullopt;
    // A listing of its own: the copy shares the read position, so start from the top.
    const int copy = DescriptorBudget::openWaiting([this] { return ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0); });
    if (copy < 0)
        return std::nullopt;
    DIR *folder = ::fdopendir(copy);
    if (!folder) {
        ::close(copy);
        return std::nullopt;
    }
    ::rewinddir(folder);
    QByteArrayList names;
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(QByteArray(name));
    }
    const bool failed = errno != 0;
    ::closedir(folder);
    if (failed)
        return std::nullopt;
    return names;
}
