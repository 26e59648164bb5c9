#include "TreeRemover.h"

#include "platform/FileName.h"
#include "platform/SystemError.h"

#include <QByteArrayList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownedByUser(const struct stat &status)
{
    return status.st_uid == ::geteuid();
}

// Removes name inside the open folder parent; 0 or the errno of the first failure.
int removeEntry(int parent, const char *name)
{
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(status.st_mode)) {
        if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
            return 0;
        return errno;
    }

    // Without write and search rights on a folder its entries cannot be listed or unlinked.
    const mode_t needed = S_IRWXU;
    if (ownedByUser(status) && (status.st_mode & needed) != needed)
        ::fchmodat(parent, name, (status.st_mode & 07777) | needed, 0);

    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        const int error = errno;
        ::close(descriptor);
        return error;
    }
    // Names first: unlinking while readdir walks the same folder may skip entries.
    QByteArrayList names;
    while (const dirent *entry = ::readdir(folder)) {
        const char *entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
            continue;
        names.append(QByteArray(entryName));
    }
    int firstError = 0;
    for (const QByteArray &child : std::as_const(names)) {
        const int error = removeEntry(::dirfd(folder), child.constData());
        if (error != 0 && firstError == 0)
            firstError = error;
    }
    ::closedir(folder);
    if (firstError != 0)
        return firstError;
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

} // namespace

TreeRemover::Outcome TreeRemover::remove(const QString &path)
{
    Outcome outcome;
    QByteArray bytes = FileName::encode(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = slash < 0 ? bytes : bytes.mid(slash + 1);
    const QByteArray parentPath = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : bytes.left(slash));
    if (name.isEmpty() || name == "." || name == "..") {
        outcome.errorCode = EINVAL;
        outcome.message = SystemError::text(EINVAL);
        return outcome;
    }
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        outcome.errorCode = errno;
        if (outcome.errorCode == ENOENT) {
            outcome.ok = true;
            outcome.errorCode = 0;
        } else {
            outcome.message = SystemError::text(outcome.errorCode);
        }
        return outcome;
    }
    const int error = removeEntry(parent, name.constData());
    ::close(parent);
    outcome.ok = error == 0;
    outcome.errorCode = error;
    if (error != 0)
        outcome.message = SystemError::text(error);
    return outcome;
}
