#include "FolderAccess.h"

#include "platform/FileName.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

FolderAccess::State FolderAccess::probe(const QString &path)
{
    const QByteArray encoded = FileName::encode(path);
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? State::Missing : State::Unlistable;
    DIR *folder = ::opendir(encoded.constData());
    if (!folder)
        return State::Unlistable;
    // Opening can succeed where reading fails (some network and FUSE file systems): read one entry.
    errno = 0;
    const bool read = ::readdir(folder) != nullptr || errno == 0;
    ::closedir(folder);
    return read ? State::Listable : State::Unlistable;
}
