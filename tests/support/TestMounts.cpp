#include "TestMounts.h"

#include "PoolJobs.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Runs a system program to its end: empty, or what it said when it failed.
QString runProgram(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(
        name,
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (program.isEmpty())
        return name + QStringLiteral(" is not installed");
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return name + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {};
}

} // namespace

TestMounts::TestMounts(const QByteArray &root)
    : m_root(LocalFiles::canonicalPath(root))
{
}

TestMounts::~TestMounts()
{
    PoolJobs::waitForAll();
    // Deepest first, so a mount on top of another goes before the one below it.
    QByteArrayList points = MountBoundary::mountPointsAtOrBelow(m_root);
    std::sort(points.begin(), points.end(), [](const QByteArray &a, const QByteArray &b) { return a > b; });
    for (const QByteArray &point : std::as_const(points))
        ::umount2(point.constData(), MNT_DETACH);
}

int TestMounts::bind(const QByteArray &from, const QByteArray &at)
{
    return ::mount(from.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0 ? 0 : errno;
}

QString TestMounts::btrfs(const QByteArray &image, const QByteArray &at)
{
    if (::geteuid() != 0)
        return QStringLiteral("only root mounts a loop device");
    // The smallest size mkfs.btrfs takes with its defaults; sparse, it holds next to nothing.
    constexpr off_t Size = off_t(128) << 20;
    const int file = ::open(image.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return QStringLiteral("no image file");
    const bool sized = ::ftruncate(file, Size) == 0;
    ::close(file);
    if (!sized)
        return QStringLiteral("the image file cannot be sized");
    const QString image8 = QString::fromLocal8Bit(image);
    if (const QString made = runProgram(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), image8}); !made.isEmpty())
        return made;
    return runProgram(QStringLiteral("mount"),
                      {QStringLiteral("-t"), QStringLiteral("btrfs"), QStringLiteral("-o"), QStringLiteral("loop"),
                       image8, QString::fromLocal8Bit(at)});
}

QString TestMounts::readOnlySnapshot(const QByteArray &volume, const QByteArray &snapshot)
{
    const QString made =
        runProgram(QStringLiteral("btrfs"),
                   {QStringLiteral("subvolume"), QStringLiteral("create"), QString::fromLocal8Bit(volume)});
    if (!made.isEmpty())
        return made;
    return runProgram(QStringLiteral("btrfs"),
                      {QStringLiteral("subvolume"), QStringLiteral("snapshot"), QStringLiteral("-r"),
                       QString::fromLocal8Bit(volume), QString::fromLocal8Bit(snapshot)});
}

int TestMounts::tmpfs(const QByteArray &at, const QByteArray &options)
{
    const QByteArray all = options.isEmpty() ? QByteArray("size=1m") : "size=1m," + options;
    return ::mount("tmpfs", at.constData(), "tmpfs", 0, all.constData()) == 0 ? 0 : errno;
}
