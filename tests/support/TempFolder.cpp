/*
 * Makes a folder with mkdtemp from a byte-encoded template and, when it goes, removes it and
 * everything under it by raw byte names. onOtherFileSystem makes one under /dev/shm and keeps it
 * only when it lies on another device than a given path.
 */
#include "TempFolder.h"

#include "PoolJobs.h"
#include "RawFiles.h"
#include "platform/FileName.h"
#include "platform/LongPath.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

TempFolder::TempFolder(const QString &pathTemplate)
{
    QByteArray buffer = FileName::encode(
        pathTemplate.isEmpty() ? QDir::tempPath() + QStringLiteral("/quillmere-test-XXXXXX") : pathTemplate);
    // On failure m_path stays empty: isValid is false and the destructor removes nothing.
    if (::mkdtemp(buffer.data()))
        m_path = buffer;
}

TempFolder::~TempFolder()
{
    // Pool jobs end first, so none writes into the tree while it is removed.
    PoolJobs::waitForAll();
    if (!m_path.isEmpty())
        removeTree(m_path);
}

QString TempFolder::path() const
{
    return FileName::decode(m_path);
}

std::unique_ptr<TempFolder> TempFolder::onOtherFileSystem(const QByteArray &near)
{
    auto folder = std::make_unique<TempFolder>(QStringLiteral("/dev/shm/quillmere-test-XXXXXX"));
    struct stat here;
    struct stat there;
    // Null when the folder could not be made, either stat fails or both share a device; the folder
    // made is then removed by its destructor.
    if (!folder->isValid() || ::stat(near.constData(), &here) != 0 || ::stat(folder->bytes().constData(), &there) != 0
        || here.st_dev == there.st_dev)
        return nullptr;
    return folder;
}

bool TempFolder::removeTree(const QByteArray &path)
{
    // Trees of any depth: every call takes a path of any length.
    const auto at = [&path](const auto &call) { return LongPath::at(AT_FDCWD, path.constData(), call); };
    struct stat status;
    // A path already missing counts as removed; a link is looked at itself, not followed.
    if (LongPath::stat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // Files and links are unlinked as they are, so a link to a folder never leads into it.
    if (!S_ISDIR(status.st_mode))
        return at([](int folder, const char *name) { return ::unlinkat(folder, name, 0); }) == 0;
    // Full owner rights first, so a read-only folder can be listed and emptied.
    at([](int folder, const char *name) { return ::fchmodat(folder, name, 0700, 0); });
    if (DIR *dir = RawFiles::openFolder(path)) {
        // Names are collected and the folder closed before recursing, so open folders do not pile
        // up with depth.
        QList<QByteArray> names;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
        for (const QByteArray &name : names)
            removeTree(path + '/' + name);
    }
    // Fails while a child is left, since a folder that is not empty cannot be removed.
    return at([](int folder, const char *name) { return ::unlinkat(folder, name, AT_REMOVEDIR); }) == 0;
}
