#include "FolderAccess.h"

#include "platform/FileName.h"
#include "platform/FolderStream.h"

#include <cerrno>
#include <sys/stat.h>

FolderAccess::State FolderAccess::probe(const QString &path)
{
    const QByteArray encoded = FileName::encode(path);
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? State::Missing : State::Unlistable;
    FolderStream folder = FolderStream::open(encoded.constData());
    if (!folder.isOpen())
        return State::Unlistable;
    // Opening can succeed where reading fails (some network and FUSE file systems): read one entry.
    errno = 0;
    const bool read = folder.next() != nullptr || errno == 0;
    return read ? State::Listable : State::Unlistable;
}
