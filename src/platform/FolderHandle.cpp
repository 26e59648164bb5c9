/*
 * Opens folders as descriptors through FolderRoute, which never follows a link at the last name,
 * and answers status, entry status and listings relative to that descriptor. Each opening goes
 * through openAt, which waits on DescriptorBudget instead of failing when descriptors run out. A
 * handle that failed to open keeps the errno of that opening, and child, parent and status pass
 * that error on instead of acting.
 */
#include "FolderHandle.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/FolderRoute.h"
#include "platform/FolderStream.h"
#include "platform/LongPath.h"

#include <cerrno>
#include <fcntl.h>

namespace {

// Out of descriptors, the opening waits for one to come back: for want of them a folder is not unreadable.
FileDescriptor openAt(int folder, const char *name)
{
    return DescriptorBudget::openWaiting([folder, name] { return FolderRoute::open(folder, name); });
}

} // namespace

FolderHandle::FolderHandle(FileDescriptor descriptor)
    : m_descriptor(std::move(descriptor))
    , m_error(m_descriptor.isOpen() ? 0 : errno)
{
}

FolderHandle FolderHandle::open(const QString &path)
{
    return FolderHandle(openAt(AT_FDCWD, FileName::encode(path).constData()));
}

FolderHandle FolderHandle::child(const QByteArray &name) const
{
    if (!isOpen())
        return FolderHandle(FileDescriptor(), m_error);
    // Only a single plain entry name is accepted: "." or ".." would leave this folder, and a slash
    // would let earlier components of the name be followed through links.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return FolderHandle(FileDescriptor(), EINVAL);
    return FolderHandle(openAt(descriptor(), name.constData()));
}

FolderHandle FolderHandle::reopen(int descriptor)
{
    if (descriptor < 0)
        return FolderHandle(FileDescriptor(), EBADF);
    // Opening "." relative to the given descriptor yields a new descriptor of the same folder that
    // can be listed, which an O_PATH descriptor cannot.
    return FolderHandle(openAt(descriptor, "."));
}

FolderHandle FolderHandle::reach(const QByteArray &path)
{
    const FileDescriptor held(LongPath::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held.isOpen())
        return FolderHandle(FileDescriptor());
    return reopen(held.get());
}

FolderHandle FolderHandle::parent() const
{
    if (!isOpen())
        return FolderHandle(FileDescriptor(), m_error);
    return FolderHandle(openAt(descriptor(), ".."));
}

FileStatus FolderHandle::status() const
{
    if (!isOpen()) {
        FileStatus missing;
        missing.error = m_error;
        return missing;
    }
    // The descriptor itself: a lookup of "." would need the folder's search bit.
    return FileStatus::ofOpen(descriptor());
}

FileStatus FolderHandle::entryStatus(const QByteArray &name) const
{
    if (!isOpen() || name.isEmpty() || name.contains('/')) {
        FileStatus missing;
        missing.error = isOpen() ? EINVAL : m_error;
        return missing;
    }
    return FileStatus::at(descriptor(), name.constData());
}

std::optional<QByteArrayList> FolderHandle::names() const
{
    if (!isOpen())
        return std::nullopt;
    // A listing of its own: the copy shares the read position, so start from the top.
    FolderStream folder(DescriptorBudget::openWaiting([this] { return ::fcntl(descriptor(), F_DUPFD_CLOEXEC, 0); }));
    if (!folder.isOpen())
        return std::nullopt;
    folder.rewind();
    QByteArrayList names;
    // A nullptr from next means either the end or a read error, and only errno tells them apart,
    // so it is cleared first.
    errno = 0;
    while (const dirent *entry = folder.next()) {
        const char *name = entry->d_name;
        // Skips exactly "." and "..", while names such as ".hidden" or "..x" are kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(QByteArray(name));
    }
    if (errno != 0)
        return std::nullopt;
    return names;
}
