/*
 * Readies and sets one cause of failed writes on a folder, for tests. The constructor decides at
 * once whether the cause can be made as the current user and, for the two disk causes as root,
 * mounts a tmpfs on the disk; any cause that cannot be made leaves its reason in m_skip. apply()
 * is called after the test has put its items in folder(), and it returns false without doing
 * anything once m_skip is set. release() and the destructor lift what apply() set, and the tmpfs
 * goes with m_mounts.
 */
#include "FailingFolder.h"

#include "PoolJobs.h"
#include "platform/FileName.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes zeros into a new file on the disk until the disk takes no more: 0, or why it stopped early.
int fillDisk(const QByteArray &disk)
{
    // O_EXCL makes a leftover filler an error, whose errno becomes the skip reason, rather than a
    // file that is reused.
    const QByteArray path = disk + "/.filler";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    static const char zeros[64 * 1024] = {};
    int error = 0;
    // A short write still counts as progress, so the loop only ends on a write that writes nothing
    // or fails; a zero return is treated as a full disk.
    for (;;) {
        const ssize_t written = ::write(fd, zeros, sizeof zeros);
        if (written > 0)
            continue;
        error = written < 0 ? errno : ENOSPC;
        break;
    }
    ::close(fd);
    // ENOSPC is the aim, so it maps to 0; any other errno is handed back for the skip message.
    return error == ENOSPC ? 0 : error;
}

// Makes empty files on the disk until it can make no more: 0, or why it stopped early.
int takeEveryInode(const QByteArray &disk)
{
    // Each file gets the next number, so no two files in one run share a name under O_EXCL;
    // running out of inodes shows up as ENOSPC from open, which counts as success.
    for (int n = 0;; ++n) {
        const QByteArray path = disk + "/.inode-" + QByteArray::number(n);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC ? 0 : errno;
        ::close(fd);
    }
}

// Inodes enough for a test's items and folders.
constexpr char FewInodes[] = "nr_inodes=256";

} // namespace

// The list the tests go through; each entry has a case in name() and in sentence().
QList<FailingFolder::Cause> FailingFolder::causes()
{
    return {Cause::DiskFull, Cause::NoInodes, Cause::SizeLimit, Cause::PermissionDenied, Cause::ReadOnly};
}

QString FailingFolder::name(Cause cause)
{
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("full disk");
    case Cause::NoInodes:
        return QStringLiteral("no inodes left");
    case Cause::SizeLimit:
        return QStringLiteral("file size limit");
    case Cause::PermissionDenied:
        return QStringLiteral("permission denied");
    case Cause::ReadOnly:
        return QStringLiteral("read-only file system");
    }
    // Reached only for a value outside the enum, which gives an empty string.
    return {};
}

QString FailingFolder::sentence(Cause cause, bool intoTrash)
{
    switch (cause) {
    case Cause::DiskFull:
        // Only the two disk causes read differently when the items go to the Trash; the other
        // causes give one sentence either way.
        return intoTrash ? QStringLiteral("The disk is full. Emptying the Trash frees space.")
                         : QStringLiteral("The disk is full.");
    case Cause::NoInodes:
        return intoTrash ? QStringLiteral("The disk has no room for new files. Emptying the Trash makes room.")
                         : QStringLiteral("The disk has no room for new files.");
    case Cause::SizeLimit:
        return QStringLiteral("A file size limit was reached.");
    case Cause::PermissionDenied:
        return QStringLiteral("Permission denied.");
    case Cause::ReadOnly:
        return QStringLiteral("The disk is mounted read-only.");
    }
    return {};
}

FailingFolder::FailingFolder(Cause cause, const QString &disk, const QString &name)
    : m_cause(cause)
    , m_disk(disk)
    , m_name(name)
{
    // The disk folder must exist before a tmpfs can be mounted on it.
    QDir().mkpath(disk);
    // Being root decides which causes can be made here: the mounts need root, and modes do not
    // stop root.
    const bool root = ::geteuid() == 0;
    if (cause == Cause::DiskFull || cause == Cause::NoInodes) {
        if (!root) {
            m_skip = QStringLiteral("only root mounts the small disk that is filled");
        } else {
            m_mounts = std::make_unique<TestMounts>(FileName::encode(disk));
            // Only the inode cause limits inodes; the full-disk tmpfs is mounted with no extra
            // options.
            const QByteArray options = cause == Cause::NoInodes ? QByteArray(FewInodes) : QByteArray();
            if (const int error = m_mounts->tmpfs(FileName::encode(disk), options))
                m_skip = QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(std::strerror(error));
        }
    } else if (cause == Cause::PermissionDenied && root) {
        m_skip = QStringLiteral("modes do not stop root");
    } else if (cause == Cause::ReadOnly && !root) {
        m_skip = QStringLiteral("only root makes a read-only bind mount");
    }
    // folder() is made after the mount, so for the disk causes it lies on the tmpfs.
    QDir().mkpath(folder());
}

FailingFolder::~FailingFolder()
{
    // Pool jobs are waited for first, so that none is still working in the folder while the cause
    // is lifted and the tmpfs goes with the members.
    PoolJobs::waitForAll();
    release();
}

bool FailingFolder::apply()
{
    if (!m_skip.isEmpty())
        return false;
    // The folder's path as raw bytes for chmod and the read-only mount.
    const QByteArray path = FileName::encode(folder());
    switch (m_cause) {
    case Cause::DiskFull:
        // The disk root is filled, not folder(), so the test's items stay where they are while no
        // byte is left for them to grow.
        if (const int error = fillDisk(FileName::encode(m_disk)))
            m_skip = QStringLiteral("the disk could not be filled: ") + QString::fromLocal8Bit(std::strerror(error));
        break;
    case Cause::NoInodes:
        if (const int error = takeEveryInode(FileName::encode(m_disk)))
            m_skip =
                QStringLiteral("the disk's inodes could not be taken: ") + QString::fromLocal8Bit(std::strerror(error));
        break;
    case Cause::SizeLimit:
        // A limit of 0 bytes, held in m_sizeLimit until release() drops it.
        m_sizeLimit = std::make_unique<FileSizeLimit>(0);
        if (!m_sizeLimit->isSet())
            m_skip = QStringLiteral("no file size limit");
        break;
    case Cause::PermissionDenied:
        // 0555 keeps the folder readable and listable but stops entries from being made or removed
        // in it; m_moded tells release() to put 0700 back.
        m_moded = ::chmod(path.constData(), 0555) == 0;
        if (!m_moded)
            m_skip = QStringLiteral("the folder's mode stays");
        break;
    case Cause::ReadOnly:
        m_readOnly = std::make_unique<ReadOnlyFolder>(path);
        if (!m_readOnly->isReadOnly())
            m_skip = m_readOnly->error();
        break;
    }
    return m_skip.isEmpty();
}

void FailingFolder::release()
{
    // Dropping the holders lifts the size limit and the read-only mount; the tmpfs and the files
    // that fill it stay until m_mounts goes.
    m_sizeLimit.reset();
    m_readOnly.reset();
    // exchange restores the mode only on the first release() after a successful chmod; later calls
    // do nothing.
    if (std::exchange(m_moded, false))
        ::chmod(FileName::encode(folder()).constData(), 0700);
}
