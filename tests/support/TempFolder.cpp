#include "TempFolder.h"

#include "PoolJobs.h"
#include "platform/FileName.h"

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
    if (::mkdtemp(buffer.data()))
        m_path = buffer;
}

TempFolder::~TempFolder()
{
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
    if (!folder->isValid() || ::stat(near.constData(), &here) != 0 || ::stat(folder->bytes().constData(), &there) != 0
        || here.st_dev == there.st_dev)
        return nullptr;
    return folder;
}

bool TempFolder::removeTree(const QByteArray &path)
{
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(path.constData()) == 0;
    ::chmod(path.constData(), 0700);
    if (DIR *dir = ::opendir(path.constData())) {
        QList<QByteArray> names;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
        for (const QByteArray &name : names)
            removeTree(path + '/' + name);
    }
    return ::rmdir(path.constData()) == 0;
}
