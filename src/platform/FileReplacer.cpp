#include "FileReplacer.h"

#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/SystemError.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NameAttempts = 64;

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // close(2) may be the first to report a failed write (a network file system):
    // its answer counts.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// The file a link at path names, so the link stays a link; the path itself
// otherwise.
QString target(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

QString failure(const QString &path, const char *what, int code)
{
    return QStringLiteral("Couldn't %1 %2: %3").arg(QLatin1String(what), path, SystemError::text(code));
}

} // namespace

bool FileReplacer::replace(const QString &path, const QByteArray &bytes, QString *error, Sync sync)
{
    const QString destination = target(path);
    const QByteArray encoded = FileName::encode(destination);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray name = slash < 0 ? encoded : encoded.mid(slash + 1);

    const Descriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        *error = failure(destination, "write", errno);
        return false;
    }
    // The new file keeps the old one's permissions; a new one is the user's
    // alone.
    mode_t mode = 0600;
    struct stat old;
    if (::fstatat(folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;

    QByteArray temporary;
    int made = -1;
    for (int attempt = 0; attempt < NameAttempts && made < 0; ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        made =
            ::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (made < 0 && errno != EEXIST)
            break;
    }
    if (made < 0) {
        *error = failure(destination, "write", errno);
        return false;
    }
    Descriptor file(made);

    int code = 0;
    if (!FileDescriptorIo::writeAll(file.get(), bytes.constData(), bytes.size()))
        code = errno;
    else if (::fchmod(file.get(), mode) != 0)
        code = errno;
    else if (sync == Sync::Durable && ::fsync(file.get()) != 0)
        code = errno;
    // What a short write could hide: the file must hold exactly what was given.
    struct stat written;
    if (code == 0 && ::fstat(file.get(), &written) != 0)
        code = errno;
    else if (code == 0 && written.st_size != bytes.size())
        code = EIO;
    if (file.close() != 0 && code == 0)
        code = errno;
    if (code == 0 && ::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        *error = failure(destination, "write", code);
        return false;
    }
    // The rename itself is on the disk only once the folder is.
    if (sync == Sync::Durable)
        ::fsync(folder.get());
    return true;
}
