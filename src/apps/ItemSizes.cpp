#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/RawDirectory.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// What `du` may give a folder without entries, one that once held many included.
constexpr qint64 EmptyFolderBytes = 64 * 1024;

} // namespace

ItemSizes::ItemSizes(quint64 job, const std::atomic<bool> &stop)
    : m_job(job)
    , m_stop(stop)
{
}

void ItemSizes::prefetch(const QStringList &paths)
{
    if (paths.size() >= 2)
        m_known.insert(DiskService::shared().duItemSizes(paths, DiskService::ProbeContext::Generic, m_job));
    // What a shared run cannot vouch for (files hard-linked between items, as Flatpak deployments share
    // identical files) is measured one by one, a few side by side.
    QStringList rest;
    for (const QString &path : paths) {
        if (!m_known.contains(path) && !rest.contains(path))
            rest.append(path);
    }
    if (rest.size() < 2)
        return;
    // -1: no result. A stopped probe gives 0, so a 0 measured once the stop came is no result either.
    std::vector<qint64> sizes(size_t(rest.size()), -1);
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next.fetch_add(1); i < rest.size() && !m_stop.load(); i = next.fetch_add(1)) {
            const qint64 bytes = DiskService::shared().duSize(rest.at(i), DiskService::ProbeContext::Generic, m_job);
            if (bytes > 0 || !m_stop.load())
                sizes[size_t(i)] = bytes;
        }
    };
    const int ways = std::clamp(QThread::idealThreadCount(), 2, 8);
    QSemaphore done;
    int helpers = 0;
    while (helpers < ways - 1 && helpers < rest.size() - 1 && JobPools::blocking().tryStart([&] {
        work();
        done.release();
    }))
        ++helpers;
    work();
    done.acquire(helpers);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (sizes[size_t(i)] >= 0)
            m_known.insert(rest.at(i), sizes[size_t(i)]);
    }
}

qint64 ItemSizes::size(const QString &path)
{
    const auto known = m_known.constFind(path);
    if (known != m_known.cend())
        return known.value();
    return DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, m_job);
}

qint64 ItemSizes::librarySize(const QString &path, bool isFolder)
{
    const qint64 bytes = size(path);
    // Only a folder of a few blocks can be empty; larger ones need no look.
    if (bytes <= 0 || bytes > EmptyFolderBytes || !isFolder)
        return bytes;
    RawDirectory folder(FileName::encode(path));
    if (!folder.isOpen())
        return bytes;
    RawDirectory::Type type = RawDirectory::Type::Unknown;
    qsizetype length = 0;
    return folder.nextEntry(&type, &length) ? bytes : 0;
}
