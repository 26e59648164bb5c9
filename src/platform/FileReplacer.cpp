#include "FileReplacer.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/LocalFiles.h"
#include "platform/LookedAtItem.h"
#include "platform/SystemError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NameAttempts = 64;
// Base 36 of 32 random bits.
constexpr qsizetype RandomDigits = 7;

// A file the user may write to: the system lets the user write it, and for the administrator, whom the system lets
// write anything, a file that someone may write.
bool writableByTheUser(const QByteArray &path, const struct stat &status)
{
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return false;
    return ::geteuid() != 0 || (status.st_mode & 0222) != 0;
}

// The file a link at path leads to, so the link stays a link (a settings file kept in a dotfiles folder), when the
// user may write it; the path itself when it is no link. Empty with the reason in why otherwise: a write through a
// link must not replace another user's file, a read-only one or anything but a regular file.
QByteArray destinationOf(const QByteArray &path, QString *why)
{
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || !S_ISLNK(named.st_mode))
        return path;
    const QByteArray resolved = LocalFiles::canonicalPath(path);
    struct stat status;
    if (resolved.isEmpty() || ::stat(resolved.constData(), &status) != 0) {
        *why = QStringLiteral("it is a link that leads to no file");
        return {};
    }
    const QString target = FileName::decode(resolved);
    if (!S_ISREG(status.st_mode))
        *why = QStringLiteral("it is a link to %1, which isn't a regular file").arg(target);
    else if (!writableByTheUser(resolved, status))
        *why = QStringLiteral("it is a link to %1, which you may not write to").arg(target);
    else
        return resolved;
    return {};
}

// false, with the reason and its errno told.
bool failure(const QString &path, int code, QString *error, int *errorCode)
{
    *error = QStringLiteral("Couldn't write %1: %2").arg(path, SystemError::text(code));
    if (errorCode)
        *errorCode = code;
    return false;
}

// The administrator gives the file back to its owner; anyone may give it a
// group they belong to. Where neither is allowed it stays the writer's.
void keepOwnership(int fd, const struct stat &old)
{
    const uid_t owner = ::geteuid() == 0 ? old.st_uid : uid_t(-1);
    if (::fchown(fd, owner, old.st_gid) == 0 || owner == uid_t(-1))
        return;
    if (::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not fatal: the contents are what must survive.
    }
}

} // namespace

QByteArray FileReplacer::scratchName(const QByteArray &name, long nameMax, const QByteArray &random)
{
    const qsizetype room = qsizetype(nameMax) - (random.size() + 6);
    qsizetype cut = name.size();
    if (cut > room) {
        cut = qMax<qsizetype>(room, 0);
        // Before the first byte of a character, never inside one.
        while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
            --cut;
    }
    return '.' + name.left(cut) + '.' + random + ".new";
}

bool FileReplacer::replace(const QString &path, const QByteArray &bytes, QString *error, Sync sync, NewFile newFile,
                           int *errorCode, const SpareFile &spare)
{
    QString refused;
    const QByteArray encoded = destinationOf(FileName::encode(path), &refused);
    if (encoded.isEmpty()) {
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, refused);
        // Refused here, not by the system: no errno of an earlier call is taken for the cause.
        if (errorCode)
            *errorCode = 0;
        return false;
    }
    const QString destination = FileName::decode(encoded);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray name = slash < 0 ? encoded : encoded.mid(slash + 1);

    const FileDescriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return failure(destination, errno, error, errorCode);
    struct stat old;
    const bool replacing =
        ::fstatat(folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    // The new file keeps the old one's permissions; a new one is the user's
    // alone, or, for a document, as the umask makes it (open applies it).
    const bool document = !replacing && newFile == NewFile::Document;
    const mode_t mode = replacing ? old.st_mode & 07777 : document ? 0666 : 0600;

    // The usual limit first; a file system with a smaller one (eCryptfs: 143 bytes) is asked when it refuses.
    long nameMax = NAME_MAX;
    bool limitAsked = false;
    QByteArray temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < NameAttempts && !file.isOpen(); ++attempt) {
        const QByteArray random =
            QByteArray::number(QRandomGenerator::global()->generate(), 36).rightJustified(RandomDigits, '0');
        temporary = scratchName(name, nameMax, random);
        file = FileDescriptor(
            ::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.isOpen() || errno == EEXIST)
            continue;
        if (errno != ENAMETOOLONG || limitAsked)
            break;
        limitAsked = true;
        const long limit = ::fpathconf(folder.get(), _PC_NAME_MAX);
        if (limit <= 0 || limit >= nameMax) {
            errno = ENAMETOOLONG;
            break;
        }
        nameMax = limit;
    }
    // No inode left for a new file: the caller's spare one, if it has one, takes the bytes.
    bool spared = false;
    if (!file.isOpen() && spare && (errno == ENOSPC || errno == EDQUOT)) {
        const int noInode = errno;
        file = spare(folder.get(), temporary);
        spared = file.isOpen();
        errno = noInode;
    }
    if (!file.isOpen())
        return failure(destination, errno, error, errorCode);

    int code = 0;
    if (!FileDescriptorIo::writeAll(file.get(), bytes.constData(), bytes.size()))
        code = errno;
    // A spare file may be longer, or hold room past its end: it ends where the bytes do.
    if (code == 0 && spared && ::ftruncate(file.get(), off_t(bytes.size())) != 0)
        code = errno;
    // What a short write could hide: the file must hold exactly what was given.
    struct stat written;
    if (code == 0 && ::fstat(file.get(), &written) != 0)
        code = errno;
    else if (code == 0 && written.st_size != bytes.size())
        code = EIO;
    const bool otherOwner = code == 0 && replacing && (written.st_uid != old.st_uid || written.st_gid != old.st_gid);
    if (otherOwner)
        keepOwnership(file.get(), old);
    // After a change of owner, which takes the set-id bits away.
    if (code == 0 && !document && (otherOwner || (written.st_mode & 07777) != mode) && ::fchmod(file.get(), mode) != 0)
        code = errno;
    if (code == 0 && sync == Sync::Durable && ::fsync(file.get()) != 0)
        code = errno;
    const LookedAtItem fresh = LookedAtItem::of(file.get());
    if (!file.close() && code == 0)
        code = errno;
    // The new file is the one written, not one that took its name meanwhile; and only that file goes on a failure.
    if (code == 0 && !fresh.isAt(folder.get(), temporary))
        code = fresh.found() ? EEXIST : fresh.error();
    if (code == 0 && ::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        code = errno;
    if (code != 0) {
        fresh.remove(folder.get(), temporary);
        return failure(destination, code, error, errorCode);
    }
    // The rename itself is on the disk only once the folder is.
    if (sync == Sync::Durable)
        ::fsync(folder.get());
    return true;
}
