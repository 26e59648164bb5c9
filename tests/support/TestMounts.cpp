#include "TestMounts.h"

#include "PoolJobs.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"

#include <algorithm>
#include <cerrno>
#include <sys/mount.h>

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

int TestMounts::tmpfs(const QByteArray &at, const QByteArray &options)
{
    const QByteArray all = options.isEmpty() ? QByteArray("size=1m") : "size=1m," + options;
    return ::mount("tmpfs", at.constData(), "tmpfs", 0, all.constData()) == 0 ? 0 : errno;
}

int TestMounts::unmount(const QByteArray &at)
{
    return ::umount2(at.constData(), MNT_DETACH) == 0 ? 0 : errno;
}

int TestMounts::remountReadOnly(const QByteArray &at)
{
    return ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0 ? 0 : errno;
}
