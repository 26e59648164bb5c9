#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"
#include "platform/AllocatedSize.h"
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
    QStringList rest;
    if (!DiskService::hasSizeProbe()) {
        // Each item walked on its own, as its own `du -sk` would: a process per item costs more than
        // the walk, and files hard-linked inside one item (a Flatpak deployment's identical files) count
        // once, those shared with other items in each.
        for (const QString &path : paths) {
            if (!m_known.contains(path) && !rest.contains(path))
                rest.append(path);
        }
        measureEach(rest, [this](const QString &path) { return measureOne(path); });
        return;
    }
    if (paths.size() >= 2)
        m_known.insert(DiskService::shared().duItemSizes(paths, DiskService::ProbeContext::Generic, m_job));
    // What a shared run cannot vouch for is measured one by one, a few side by side.
    for (const QString &path : paths) {
        if (!m_known.contains(path) && !rest.contains(path))
            rest.append(path);
    }
    if (rest.size() < 2)
        return;
    measureEach(rest, [this](const QString &path) {
        return DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, m_job);
    });
}

template<typename Measure>
void ItemSizes::measureEach(const QStringList &paths, Measure measure)
{
    if (paths.isEmpty())
        return;
    // -1: no result. A stopped probe gives 0, so a 0 measured once the stop came is no result either.
    std::vector<qint64> sizes(size_t(paths.size()), -1);
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next.fetch_add(1); i < paths.size() && !m_stop.load(); i = next.fetch_add(1)) {
            const qint64 bytes = measure(paths.at(i));
            if (bytes > 0 || (bytes == 0 && !m_stop.load()))
                sizes[size_t(i)] = bytes;
        }
    };
    const int ways = std::clamp(QThread::idealThreadCount(), 2, 8);
    QSemaphore done;
    int helpers = 0;
    while (helpers < ways - 1 && helpers < paths.size() - 1 && JobPools::blocking().tryStart([&] {
        work();
        done.release();
    }))
        ++helpers;
    work();
    done.acquire(helpers);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (sizes[size_t(i)] >= 0)
            m_known.insert(paths.at(i), sizes[size_t(i)]);
    }
}

qint64 ItemSizes::measureOne(const QString &path) const
{
    if (!path.startsWith(u'/'))
        return 0;
    // A walk cut short by the stop is no result.
    const std::optional<qint64> bytes = AllocatedSize::of(path, m_stop);
    if (!bytes)
        return -1;
    // `du -k` rounds its total up to whole KiB.
    return (*bytes + 1023) / 1024 * 1024;
}

qint64 ItemSizes::size(const QString &path)
{
    const auto known = m_known.constFind(path);
    if (known != m_known.cend())
        return known.value();
    if (!DiskService::hasSizeProbe())
        return std::max<qint64>(measureOne(path), 0);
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
