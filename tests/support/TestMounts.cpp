/*
 * Wraps mount calls and the btrfs and mount tools for tests that need real mounts below one root.
 * Each call returns 0 or an errno, and those that go through failed or run leave a reason in m_why
 * for a skip. The root is resolved at construction so the destructor's search of the mount table
 * matches real mount points. readOnlySnapshot and subvolume need a btrfs made by btrfs first.
 */
#include "TestMounts.h"

#include "PoolJobs.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// Resolving links makes the root a prefix of the mount points the mount table lists.
TestMounts::TestMounts(const QByteArray &root)
    : m_root(LocalFiles::canonicalPath(root))
{
}

TestMounts::~TestMounts()
{
    // Pool jobs end before detaching, so none is still working inside a mount.
    PoolJobs::waitForAll();
    // Deepest first, so a mount on top of another goes before the one below it.
    QByteArrayList points = MountBoundary::mountPointsAtOrBelow(m_root);
    // Descending byte order puts /r/a/b before /r/a, so the upper mount goes first.
    std::sort(points.begin(), points.end(), [](const QByteArray &a, const QByteArray &b) { return a > b; });
    // A failed detach is not reported.
    for (const QByteArray &point : std::as_const(points))
        ::umount2(point.constData(), MNT_DETACH);
}

int TestMounts::failed(int code, const QByteArray &what)
{
    // Only a failure writes m_why; a success keeps an earlier reason.
    if (code != 0)
        m_why = "cannot " + what + " here: " + std::strerror(code);
    return code;
}

int TestMounts::bind(const QByteArray &from, const QByteArray &at)
{
    // errno is read right after mount, before failed builds its text.
    return failed(::mount(from.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0 ? 0 : errno, "bind-mount");
}

int TestMounts::readOnlySnapshot(const QByteArray &volume, const QByteArray &snapshot)
{
    // Stops at the first failure and returns its code.
    if (const int code = subvolume(volume))
        return code;
    return run(QStringLiteral("btrfs"),
               {"subvolume", "snapshot", "-r", QString::fromLocal8Bit(volume), QString::fromLocal8Bit(snapshot)});
}

int TestMounts::tmpfs(const QByteArray &at, const QByteArray &options)
{
    // Every tmpfs is 1 MiB: "nr_inodes=2" gives "size=1m,nr_inodes=2".
    const QByteArray all = options.isEmpty() ? QByteArray("size=1m") : "size=1m," + options;
    return failed(::mount("tmpfs", at.constData(), "tmpfs", 0, all.constData()) == 0 ? 0 : errno, "mount a tmpfs");
}

int TestMounts::overlay(const QByteArray &lower, const QByteArray &upper, const QByteArray &work, const QByteArray &at)
{
    const QByteArray options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
    return failed(::mount("overlay", at.constData(), "overlay", 0, options.constData()) == 0 ? 0 : errno,
                  "mount an overlay");
}

int TestMounts::run(const QString &program, const QStringList &arguments)
{
    // Searches only these system folders, not PATH; a tool not found gives ENOENT with no reason
    // set.
    const QString found = QStandardPaths::findExecutable(program, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    if (found.isEmpty())
        return ENOENT;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(found, arguments);
    // A timeout after 60 s, a crash or a non-zero exit all give EIO with the tool's merged output
    // as the reason.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_why = program.toUtf8() + " failed: " + process.readAll().trimmed();
        return EIO;
    }
    return 0;
}

int TestMounts::btrfs(const QByteArray &image, const QByteArray &at)
{
    QFile file(QString::fromLocal8Bit(image));
    // resize sets the length to 128 << 20 bytes without writing data, so the file is sparse.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(128) << 20))
        return failed(EIO, "make a disk image");
    file.close();
    if (const int code = run(QStringLiteral("mkfs.btrfs"), {"-q", "-f", QString::fromLocal8Bit(image)}))
        return code == ENOENT ? failed(code, "make a btrfs (mkfs.btrfs)") : code;
    return run(QStringLiteral("mount"), {"-o", "loop", QString::fromLocal8Bit(image), QString::fromLocal8Bit(at)});
}

int TestMounts::subvolume(const QByteArray &path)
{
    return run(QStringLiteral("btrfs"), {"subvolume", "create", QString::fromLocal8Bit(path)});
}

int TestMounts::unmount(const QByteArray &at)
{
    // Static, so it sets no reason: the errno alone tells what went wrong.
    return ::umount2(at.constData(), MNT_DETACH) == 0 ? 0 : errno;
}

int TestMounts::remountReadOnly(const QByteArray &at)
{
    // MS_REMOUNT changes the flags of the mount already at at instead of making a new one.
    return ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0 ? 0 : errno;
}
