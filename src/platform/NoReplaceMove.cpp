#include "NoReplaceMove.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/FolderStream.h"
#include "platform/InFlightRecord.h"
#include "platform/LocalFiles.h"
#include "platform/LongPath.h"
#include "platform/MountBoundary.h"
#include "platform/PartialCopies.h"
#include "platform/PathBytes.h"
#include "platform/SystemError.h"

#include <QByteArray>

#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

constexpr qsizetype CopyChunk = 1 << 20;
constexpr int TemporaryNameAttempts = 100;

std::atomic<NoReplaceMove::StepHook> s_stepHook{nullptr};

// A call on a path of any length, as the *at calls take it: -1 with errno when its way cannot be opened.
template<typename Call> auto onPath(const QByteArray &path, const Call &call)
{
    return LongPath::at(AT_FDCWD, path.constData(), call);
}

// The same on two names relative to folders (AT_FDCWD: paths); an errno (0 for success) from call, or the errno of a
// way that could not be opened.
template<typename Call>
int onPaths(int firstFolder, const QByteArray &first, int secondFolder, const QByteArray &second, const Call &call)
{
    const int result = LongPath::at(firstFolder, first.constData(), [&](int firstIn, const char *firstRest) {
        return LongPath::at(secondFolder, second.constData(), [&](int secondIn, const char *secondRest) {
            return call(firstIn, QByteArray(firstRest), secondIn, QByteArray(secondRest));
        });
    });
    return result < 0 ? errno : result;
}

int lookAt(const QByteArray &path, struct stat *status)
{
    return LongPath::stat(AT_FDCWD, path.constData(), status, AT_SYMLINK_NOFOLLOW);
}

int removeName(const QByteArray &path, bool folder)
{
    return onPath(path, [folder](int in, const char *rest) { return ::unlinkat(in, rest, folder ? AT_REMOVEDIR : 0); });
}

int changeMode(const QByteArray &path, mode_t mode)
{
    return onPath(path, [mode](int in, const char *rest) { return ::fchmodat(in, rest, mode, 0); });
}

void setTimes(const QByteArray &path, const struct timespec times[2])
{
    onPath(path, [times](int in, const char *rest) { return ::utimensat(in, rest, times, AT_SYMLINK_NOFOLLOW); });
}

void giveTo(const QByteArray &path, const struct stat &status)
{
    // Only the administrator may give a file away; for others the new file is theirs anyway. Not fatal: the contents
    // are what must survive.
    if (::geteuid() == 0)
        onPath(path, [&status](int in, const char *rest) {
            return ::fchownat(in, rest, status.st_uid, status.st_gid, AT_SYMLINK_NOFOLLOW);
        });
}

QString stoppedText()
{
    return QStringLiteral("the move was stopped before it was complete");
}

MoveOutcome failure(int code, const QString &message)
{
    MoveOutcome outcome;
    outcome.errorCode = code;
    outcome.message = message;
    return outcome;
}

// Without RENAME_NOREPLACE: nothing here may replace an existing target. Names are relative to the
// folders (AT_FDCWD: paths).
int renameWithoutFlagAt(int sourceFolder, const QByteArray &source, int targetFolder, const QByteArray &target)
{
    struct stat status;
    if (::fstatat(sourceFolder, source.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode)) {
        // A second name, then the first one goes: link() fails on any existing target, atomically.
        if (::linkat(sourceFolder, source.constData(), targetFolder, target.constData(), 0) == 0) {
            // The first name goes only while it still holds the item linked: one that took its place stays, and
            // the item is at the target already.
            struct stat made;
            struct stat now;
            if (::fstatat(targetFolder, target.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0
                && (::fstatat(sourceFolder, source.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
                    || now.st_dev != made.st_dev || now.st_ino != made.st_ino))
                return 0;
            if (::unlinkat(sourceFolder, source.constData(), 0) == 0)
                return 0;
            const int code = errno;
            struct stat linked;
            if (::fstatat(targetFolder, target.constData(), &linked, AT_SYMLINK_NOFOLLOW) == 0
                && linked.st_dev == status.st_dev && linked.st_ino == status.st_ino)
                ::unlinkat(targetFolder, target.constData(), 0);
            return code;
        }
        const int code = errno;
        // Only a file system without hard links goes on to the check below.
        if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS && code != EMLINK)
            return code;
    }
    // Folders cannot be hard-linked. There is a small window between this check and the rename in
    // which another process could create the target, and rename() would then replace it (an empty
    // folder only, for a folder); no call closes it where the flag is refused.
    struct stat existing;
    if (::fstatat(targetFolder, target.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(sourceFolder, source.constData(), targetFolder, target.constData()) == 0 ? 0 : errno;
}

int renameNoReplaceAt(int sourceFolder, const QByteArray &source, int targetFolder, const QByteArray &target)
{
    // The system call itself: the C library's renameat2 wrapper is missing from older releases.
    if (::syscall(SYS_renameat2, sourceFolder, source.constData(), targetFolder, target.constData(), RENAME_NOREPLACE)
        == 0)
        return 0;
    const int code = errno;
    return code == EINVAL ? renameWithoutFlagAt(sourceFolder, source, targetFolder, target) : code;
}

int renameNoReplace(const QByteArray &source, const QByteArray &target)
{
    return onPaths(AT_FDCWD, source, AT_FDCWD, target, renameNoReplaceAt);
}

MoveOutcome renameOutcome(int code, const QString &from, const QString &to)
{
    if (code == 0) {
        MoveOutcome outcome;
        outcome.ok = true;
        return outcome;
    }
    if (code == EEXIST)
        return failure(code, QStringLiteral("Couldn't move %1: %2 already exists").arg(from, to));
    return failure(code, QStringLiteral("Couldn't move %1 to %2: %3").arg(from, to, SystemError::text(code)));
}

bool readLink(const QByteArray &path, QByteArray *target)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = onPath(path, [&buffer](int in, const char *rest) {
            return ::readlinkat(in, rest, buffer.data(), size_t(buffer.size()));
        });
        if (length < 0)
            return false;
        if (length < buffer.size()) {
            buffer.truncate(length);
            *target = buffer;
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void syncFolder(const QByteArray &path)
{
    const FileDescriptor folder(LongPath::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        ::fsync(folder.get());
}

// Copies one tree, remembering what it created (to take it back) and what it copied (to remove it
// once everything is in place). Removal only touches items it copied, so anything that appears in
// the source meanwhile survives.
class TreeCopy
{
public:
    TreeCopy(dev_t device, const std::atomic<bool> *stop)
        : m_device(device)
        , m_stop(stop)
    {
    }

    bool copyItem(const QByteArray &from, const QByteArray &to)
    {
        struct stat status;
        if (lookAt(from, &status) != 0)
            return fail(errno, from);
        // Removing the source afterwards would empty whatever is mounted there. A btrfs subvolume or an overlay's
        // file shows a device of its own, yet it is no mount: the kernel's mark tells.
        if (startsMount(from, status))
            return fail(EXDEV, from, QStringLiteral("holds another file system"));
        if (S_ISDIR(status.st_mode))
            return copyFolder(from, to, status);
        if (S_ISREG(status.st_mode))
            return copyFile(from, to, status);
        if (S_ISLNK(status.st_mode))
            return copyLink(from, to, status);
        if (S_ISFIFO(status.st_mode)) {
            if (onPath(to, [&status](int in, const char *rest) { return ::mkfifoat(in, rest, status.st_mode & 07777); })
                != 0)
                return fail(errno, to);
            m_created.push_back({to, false});
            m_sources.push_back({from, false, status});
            return true;
        }
        m_specialFile = true;
        return fail(EOPNOTSUPP, from, QStringLiteral("special files cannot be copied"));
    }

    bool startsMount(const QByteArray &path, const struct stat &status) const
    {
        if (!MountBoundary::marksMountRoots())
            return status.st_dev != m_device;
        struct statx look
        {
        };
        if (LongPath::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &look) != 0)
            return true;
        return MountBoundary::isForeign(look, m_device);
    }

    void removeCopies()
    {
        // A copied read-only folder would keep its contents from being removed.
        for (const Item &item : m_created) {
            if (item.folder)
                changeMode(item.path, 0700);
        }
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            removeName(it->path, it->folder);
        }
        m_created.clear();
    }

    bool removeSources()
    {
        for (auto it = m_sources.rbegin(); it != m_sources.rend(); ++it) {
            // Something put in the item's place, or a file written to since it was copied, is not ours to remove.
            struct stat now;
            if (lookAt(it->path, &now) != 0)
                return fail(errno, it->path);
            const struct stat &was = it->copiedFrom;
            const bool sameFile = now.st_dev == was.st_dev && now.st_ino == was.st_ino;
            const bool unchanged = it->folder
                || (now.st_size == was.st_size && now.st_mtim.tv_sec == was.st_mtim.tv_sec
                    && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec);
            if (!sameFile || !unchanged)
                return fail(EBUSY, it->path, QStringLiteral("changed while it was being moved"));
            if (removeName(it->path, it->folder) != 0)
                return fail(errno, it->path);
        }
        return true;
    }

    int error() const { return m_error; }
    bool metSpecialFile() const { return m_specialFile; }
    const QByteArray &failedPath() const { return m_failedPath; }
    // A path under the temporary name reads as the target's.
    QString reason(const QByteArray &temporary = {}, const QByteArray &target = {}) const
    {
        const QString why = m_reason.isEmpty() ? SystemError::text(m_error) : m_reason;
        QByteArray path = m_failedPath;
        if (!temporary.isEmpty() && (path == temporary || path.startsWith(temporary + '/')))
            path = target + path.mid(temporary.size());
        return QStringLiteral("%1: %2").arg(FileName::decode(path), why);
    }

private:
    struct Item
    {
        QByteArray path;
        bool folder;
    };
    struct Source
    {
        QByteArray path;
        bool folder;
        struct stat copiedFrom;
    };

    bool fail(int code, const QByteArray &path, const QString &reason = {})
    {
        m_error = code;
        m_failedPath = path;
        m_reason = reason;
        return false;
    }

    // Looked at between chunks of a file and between entries of a folder.
    bool stopped() const
    {
        if (const NoReplaceMove::StepHook hook = s_stepHook.load())
            hook();
        return m_stop && m_stop->load(std::memory_order_acquire);
    }

    static void copyOwnership(int fd, const struct stat &status)
    {
        // Only the administrator may give a file away; for others the new file is theirs anyway.
        if (::geteuid() == 0 && ::fchown(fd, status.st_uid, status.st_gid) != 0) {
            // Not fatal: the contents are what must survive.
        }
    }

    bool copyFile(const QByteArray &from, const QByteArray &to, const struct stat &status)
    {
        // Non-blocking: an item swapped for a FIFO since the lstat must not hang the open.
        FileDescriptor in(LongPath::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!in.isOpen())
            return fail(errno, from);
        struct stat before;
        if (::fstat(in.get(), &before) != 0)
            return fail(errno, from);
        if (!S_ISREG(before.st_mode) || before.st_ino != status.st_ino || before.st_dev != status.st_dev)
            return fail(EBUSY, from, QStringLiteral("changed while it was being copied"));

        FileDescriptor out(LongPath::open(to.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.isOpen())
            return fail(errno, to);
        m_created.push_back({to, false});

        QByteArray buffer(CopyChunk, Qt::Uninitialized);
        off_t copied = 0;
        for (;;) {
            if (stopped())
                return fail(ECANCELED, from, stoppedText());
            const ssize_t count = FileDescriptorIo::readFully(in.get(), buffer.data(), buffer.size(), copied);
            if (count < 0)
                return fail(errno, from);
            if (count == 0)
                break;
            if (!FileDescriptorIo::writeAll(out.get(), buffer.constData(), count))
                return fail(errno, to);
            copied += count;
        }

        copyOwnership(out.get(), status);
        ::fchmod(out.get(), status.st_mode & 07777);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(out.get(), times);
        // The source goes away next: the copy must be on disk first.
        if (::fsync(out.get()) != 0)
            return fail(errno, to);

        struct stat after;
        if (::fstat(in.get(), &after) != 0)
            return fail(errno, from);
        if (after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec
            || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec || copied != before.st_size)
            return fail(EBUSY, from, QStringLiteral("changed while it was being copied"));
        struct stat written;
        if (::fstat(out.get(), &written) != 0)
            return fail(errno, to);
        if (written.st_size != before.st_size)
            return fail(EIO, to, QStringLiteral("the copy has a different size"));
        if (!sameBytes(in.get(), out.get(), before.st_size))
            return fail(m_error ? m_error : EIO, to, m_reason);

        if (!out.close())
            return fail(errno, to);
        m_sources.push_back({from, false, status});
        return true;
    }

    bool sameBytes(int first, int second, off_t size)
    {
        QByteArray a(CopyChunk, Qt::Uninitialized);
        QByteArray b(CopyChunk, Qt::Uninitialized);
        for (off_t offset = 0; offset < size;) {
            if (stopped()) {
                m_error = ECANCELED;
                m_reason = stoppedText();
                return false;
            }
            const ssize_t countA = FileDescriptorIo::readFully(first, a.data(), a.size(), offset);
            const ssize_t countB = FileDescriptorIo::readFully(second, b.data(), b.size(), offset);
            if (countA < 0 || countB < 0) {
                m_error = errno;
                return false;
            }
            if (countA != countB || countA == 0 || std::memcmp(a.constData(), b.constData(), size_t(countA)) != 0) {
                m_error = EIO;
                m_reason = QStringLiteral("the copy does not match the original");
                return false;
            }
            offset += countA;
        }
        return true;
    }

    bool copyLink(const QByteArray &from, const QByteArray &to, const struct stat &status)
    {
        QByteArray target;
        if (!readLink(from, &target))
            return fail(errno, from);
        if (onPath(to, [&target](int in, const char *rest) { return ::symlinkat(target.constData(), in, rest); }) != 0)
            return fail(errno, to);
        m_created.push_back({to, false});
        QByteArray written;
        if (!readLink(to, &written))
            return fail(errno, to);
        if (written != target)
            return fail(EIO, to, QStringLiteral("the copied link points elsewhere"));
        giveTo(to, status);
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        setTimes(to, times);
        m_sources.push_back({from, false, status});
        return true;
    }

    bool copyFolder(const QByteArray &from, const QByteArray &to, const struct stat &status)
    {
        std::vector<QByteArray> names;
        int readError = 0;
        {
            // Listed whole and closed before the copy goes down into it.
            FolderStream folder(
                FileDescriptor(LongPath::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
            if (!folder.isOpen())
                return fail(errno, from);
            // The folder looked at, not one put in its place since.
            struct stat opened;
            if (::fstat(folder.descriptor(), &opened) != 0)
                return fail(errno, from);
            if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
                return fail(EBUSY, from, QStringLiteral("changed while it was being copied"));
            for (;;) {
                errno = 0;
                const dirent *entry = folder.next();
                if (!entry)
                    break;
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                    continue;
                names.emplace_back(entry->d_name);
            }
            readError = errno;
        }
        if (readError != 0)
            return fail(readError, from);
        // Its contents must be removable afterwards; find out before copying them all.
        if (!names.empty()
            && onPath(from, [](int in, const char *rest) { return ::faccessat(in, rest, W_OK | X_OK, 0); }) != 0)
            return fail(errno, from);

        if (onPath(to, [](int in, const char *rest) { return ::mkdirat(in, rest, 0700); }) != 0)
            return fail(errno, to);
        m_created.push_back({to, true});
        m_sources.push_back({from, true, status});

        for (const QByteArray &name : names) {
            if (stopped())
                return fail(ECANCELED, from, stoppedText());
            if (!copyItem(from + '/' + name, to + '/' + name))
                return false;
        }

        giveTo(to, status);
        changeMode(to, status.st_mode & 07777);
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        setTimes(to, times);
        syncFolder(to);
        return true;
    }

    dev_t m_device;
    const std::atomic<bool> *m_stop;
    std::vector<Item> m_created;
    std::vector<Source> m_sources;
    int m_error = 0;
    bool m_specialFile = false;
    QByteArray m_failedPath;
    QString m_reason;
};

} // namespace

MoveOutcome NoReplaceMove::move(const QString &from, const QString &to, const std::atomic<bool> *stop)
{
    const MoveOutcome renamed = rename(from, to);
    if (renamed.ok || renamed.errorCode != EXDEV)
        return renamed;
    return copyThenRemove(from, to, stop);
}

MoveOutcome NoReplaceMove::rename(const QString &from, const QString &to)
{
    return renameOutcome(renameNoReplace(FileName::encode(from), FileName::encode(to)), from, to);
}

int NoReplaceMove::renameAt(int fromFolder, const QByteArray &fromName, int toFolder, const QByteArray &toName)
{
    return onPaths(fromFolder, fromName, toFolder, toName, renameNoReplaceAt);
}

MoveOutcome NoReplaceMove::renameWithoutFlag(const QString &from, const QString &to)
{
    return renameOutcome(onPaths(AT_FDCWD, FileName::encode(from), AT_FDCWD, FileName::encode(to), renameWithoutFlagAt),
                         from, to);
}

MoveOutcome NoReplaceMove::copyThenRemove(const QString &from, const QString &to, const std::atomic<bool> *stop)
{
    const QByteArray source = FileName::encode(from);
    const QByteArray target = FileName::encode(to);

    struct stat status;
    if (lookAt(source, &status) != 0) {
        const int code = errno;
        return failure(code, QStringLiteral("Couldn't move %1: %2").arg(from, SystemError::text(code)));
    }
    struct stat existing;
    if (lookAt(target, &existing) == 0)
        return failure(EEXIST, QStringLiteral("Couldn't move %1: %2 already exists").arg(from, to));

    if (S_ISDIR(status.st_mode)) {
        const QByteArray sourceCanonical = LocalFiles::canonicalPath(source);
        const QByteArray targetParent = LocalFiles::canonicalPath(PathBytes::parentOf(target));
        if (!sourceCanonical.isEmpty()
            && (targetParent == sourceCanonical || targetParent.startsWith(sourceCanonical + '/'))) {
            return failure(EINVAL, QStringLiteral("Couldn't move %1 into itself").arg(from));
        }
    }
    if (onPath(PathBytes::parentOf(source),
               [](int in, const char *rest) { return ::faccessat(in, rest, W_OK | X_OK, 0); })
        != 0) {
        const int code = errno;
        return failure(code, QStringLiteral("Couldn't move %1: %2").arg(from, SystemError::text(code)));
    }

    // The copy grows under a temporary name, so a quit or a crash part of the way through never leaves
    // a partial item under the target's name beside the intact source.
    const QByteArray targetFolder = PathBytes::parentOf(target);
    PartialCopies::removeLeftovers(targetFolder);
    // Held until the partial copy is in place or gone.
    std::optional<PartialCopies::Name> partial;
    // The run's record names the partial copy before it exists, for a start after a crash.
    InFlightRecord::Step step;
    TreeCopy copy(status.st_dev, stop);
    QByteArray temporary;
    for (int attempt = 1;; ++attempt) {
        partial.emplace();
        // A copy no start would know of is never begun.
        if (!step.notePartialCopy(targetFolder, partial->bytes())) {
            MoveOutcome refused =
                failure(step.errorCode(),
                        QStringLiteral("Couldn't move %1 to %2: %3 (a copy to another disk is noted there first, "
                                       "so that a crash leaves none of it behind); it stays where it was")
                            .arg(from, to, step.failure()));
            refused.inRunRecord = true;
            return refused;
        }
        temporary = PathBytes::joined(targetFolder, partial->bytes());
        copy = TreeCopy(status.st_dev, stop);
        if (copy.copyItem(source, temporary))
            break;
        copy.removeCopies();
        if (copy.error() == ECANCELED)
            return failure(ECANCELED,
                           QStringLiteral("Couldn't move %1: %2; it stays where it was").arg(from, stoppedText()));
        const bool nameTaken = copy.error() == EEXIST && copy.failedPath() == temporary;
        if (!nameTaken || attempt == TemporaryNameAttempts) {
            MoveOutcome failed =
                failure(copy.error(),
                        QStringLiteral("Couldn't move %1 to %2: %3").arg(from, to, copy.reason(temporary, target)));
            failed.specialFile = copy.metSpecialFile();
            return failed;
        }
    }
    if (const int code = renameNoReplace(temporary, target)) {
        copy.removeCopies();
        return renameOutcome(code, from, to);
    }
    syncFolder(targetFolder);
    // From here on the copy is complete, verified and in place: keep it whatever happens to the source.
    if (!copy.removeSources()) {
        return failure(copy.error(),
                       QStringLiteral("Copied %1 to %2, but the original could not be fully removed: %3")
                           .arg(from, to, copy.reason()));
    }
    MoveOutcome outcome;
    outcome.ok = true;
    return outcome;
}

void NoReplaceMove::setStepHookForTesting(StepHook hook)
{
    s_stepHook.store(hook);
}

bool NoReplaceMove::exists(const QString &path)
{
    struct stat status;
    return lookAt(FileName::encode(path), &status) == 0;
}
