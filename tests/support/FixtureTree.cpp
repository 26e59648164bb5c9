/*
 * Each maker resolves a relative path against the root, makes missing parents through folder() and
 * makeParents, then creates the item by raw bytes. It returns the full path, or an empty text on
 * failure. The root is either a TempFolder owned by the tree or a folder given by the caller.
 */
#include "FixtureTree.h"

#include "RawFiles.h"

#include "platform/FileName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FixtureTree::FixtureTree()
    : m_temporary(std::make_unique<TempFolder>())
{
}

FixtureTree::FixtureTree(const QString &folder)
    : m_folder(folder)
{
}

QString FixtureTree::root() const
{
    return m_temporary ? m_temporary->path() : m_folder;
}

QString FixtureTree::path(const QString &relative) const
{
    return relative.isEmpty() ? root() : root() + u'/' + relative;
}

QString FixtureTree::file(const QString &relative, qint64 size)
{
    return file(relative, QByteArray(size, 'x'));
}

QString FixtureTree::file(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    if (!makeParents(relative) || !RawFiles::writeFile(FileName::encode(full), content))
        return {};
    return full;
}

QString FixtureTree::folder(const QString &relative)
{
    const QString full = path(relative);
    const QByteArray bytes = FileName::encode(full);
    // An existing item counts as success, so a parent shared by several items, or a second call,
    // does not fail.
    if (!makeParents(relative) || (!RawFiles::exists(bytes) && !RawFiles::makeFolder(bytes)))
        return {};
    return full;
}

QString FixtureTree::link(const QString &relative, const QString &target)
{
    const QString full = path(relative);
    if (!makeParents(relative) || !RawFiles::makeLink(FileName::encode(target), FileName::encode(full)))
        return {};
    return full;
}

QString FixtureTree::hardLink(const QString &relative, const QString &target)
{
    const QString full = path(relative);
    if (!makeParents(relative) || ::link(FileName::encode(target).constData(), FileName::encode(full).constData()) != 0)
        return {};
    return full;
}

QString FixtureTree::sparseFile(const QString &relative, qint64 size)
{
    const QString full = path(relative);
    if (!makeParents(relative))
        return {};
    // O_EXCL makes this fail if anything already has the name, rather than reuse it.
    const int fd = ::open(FileName::encode(full).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return {};
    // ftruncate sets the length without writing data, and one byte lands at size/2: for size 1000,
    // at offset 500.
    const bool written = ::ftruncate(fd, off_t(size)) == 0 && ::pwrite(fd, "x", 1, off_t(size / 2)) == 1;
    ::close(fd);
    return written ? full : QString();
}

QString FixtureTree::fifo(const QString &relative)
{
    const QString full = path(relative);
    if (!makeParents(relative) || ::mkfifo(FileName::encode(full).constData(), 0644) != 0)
        return {};
    return full;
}

QString FixtureTree::longChain(const QString &relative, qsizetype bytes, int nameBytes)
{
    QString chain = relative;
    // Adds levels until the full path reaches bytes. Each "/levelNNN-" is padded with x to
    // nameBytes + 1 characters, slash included, so level 0 with nameBytes 200 is "/level000-" and
    // 191 x's.
    for (int level = 0; path(chain).size() < bytes; ++level)
        chain += QStringLiteral("/level%1-").arg(level, 3, 10, QLatin1Char('0')).leftJustified(nameBytes + 1, u'x');
    // One folder() call makes every level, through makeParents walking up to the first existing
    // one.
    return folder(chain).isEmpty() ? QString() : chain;
}

QString FixtureTree::deepFolder(const QString &relative, const QString &twin)
{
    const QString chain = longChain(relative, 5000);
    if (chain.isEmpty())
        return {};
    // Puts the same inner folder and data file under the deep chain and, when given, under the
    // twin.
    for (const QString &holder : {chain, twin}) {
        if (!holder.isEmpty()
            && (folder(holder + QStringLiteral("/inner")).isEmpty()
                || file(holder + QStringLiteral("/data"), DeepDataBytes).isEmpty()))
            return {};
    }
    return path(chain);
}

QString FixtureTree::rawName(const QByteArray &bytes)
{
    return FileName::decode(bytes);
}

bool FixtureTree::exists(const QString &path)
{
    return RawFiles::exists(FileName::encode(path));
}

QByteArray FixtureTree::contents(const QString &path)
{
    return RawFiles::readFile(FileName::encode(path));
}

bool FixtureTree::makeParents(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(u'/');
    // With no slash, or only a leading one, there is no parent to make; otherwise folder() makes
    // it.
    return slash <= 0 || !folder(relative.left(slash)).isEmpty();
}

bool FixtureTree::setModified(const QString &path, const QDateTime &when)
{
    const struct timespec stamp
    {
        // Sub-second parts are dropped: both times get whole seconds.
        time_t(when.toSecsSinceEpoch()), 0
    };
    const struct timespec times[2] = {stamp, stamp};
    return ::utimensat(AT_FDCWD, FileName::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
