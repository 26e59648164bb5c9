#include "FixtureTree.h"

#include "platform/FileName.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void removeTree(const QByteArray &path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode)) {
        // A test may have locked the folder; open it up again to empty it.
        ::chmod(path.constData(), 0700);
        if (DIR *directory = ::opendir(path.constData())) {
            while (const dirent *entry = ::readdir(directory)) {
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                    continue;
                removeTree(path + '/' + entry->d_name);
            }
            ::closedir(directory);
        }
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

} // namespace

FixtureTree::FixtureTree() = default;

FixtureTree::~FixtureTree()
{
    if (!m_dir.isValid())
        return;
    // QTemporaryDir's own clean-up goes through QDir, which cannot remove undecodable names.
    const QByteArray rootBytes = FileName::encode(m_dir.path());
    if (DIR *directory = ::opendir(rootBytes.constData())) {
        while (const dirent *entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                removeTree(rootBytes + '/' + entry->d_name);
        }
        ::closedir(directory);
    }
}

QString FixtureTree::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + u'/' + relative;
}

QString FixtureTree::file(const QString &relative, qint64 size)
{
    return file(relative, QByteArray(size, 'x'));
}

QString FixtureTree::file(const QString &relative, const QByteArray &content)
{
    if (!makeParents(relative))
        return {};
    const QString full = path(relative);
    const int fd = ::open(FileName::encode(full).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return {};
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (written <= 0) {
            ::close(fd);
            return {};
        }
        done += written;
    }
    ::close(fd);
    return full;
}

QString FixtureTree::folder(const QString &relative)
{
    if (!makeParents(relative))
        return {};
    const QString full = path(relative);
    const QByteArray bytes = FileName::encode(full);
    if (::mkdir(bytes.constData(), 0755) != 0 && errno != EEXIST)
        return {};
    return full;
}

QString FixtureTree::link(const QString &relative, const QString &target)
{
    if (!makeParents(relative))
        return {};
    const QString full = path(relative);
    if (::symlink(FileName::encode(target).constData(), FileName::encode(full).constData()) != 0)
        return {};
    return full;
}

QString FixtureTree::fifo(const QString &relative)
{
    if (!makeParents(relative))
        return {};
    const QString full = path(relative);
    if (::mkfifo(FileName::encode(full).constData(), 0644) != 0)
        return {};
    return full;
}

QString FixtureTree::rawName(const QByteArray &bytes)
{
    return FileName::decode(bytes);
}

bool FixtureTree::exists(const QString &path)
{
    struct stat status {};
    return ::lstat(FileName::encode(path).constData(), &status) == 0;
}

QByteArray FixtureTree::contents(const QString &path)
{
    QByteArray bytes;
    const int fd = ::open(FileName::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, count);
    ::close(fd);
    return bytes;
}

bool FixtureTree::makeParents(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(u'/');
    if (slash <= 0)
        return true;
    return !folder(relative.left(slash)).isEmpty();
}
