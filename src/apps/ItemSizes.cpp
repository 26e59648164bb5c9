#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"
#include "platform/JobPools.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

ItemSizes::ItemSizes(quint64 job, const std::atomic<bool> &stop)
    : m_job(job)
    , m_stop(stop)
{
}

void ItemSizes::prefetch(const QStringList &paths)
{
    QStringList rest;
    for (const QString &path : paths) {
        if (!m_known.contains(path) && !rest.contains(path))
            rest.append(path);
    }
    if (rest.isEmpty() || m_stop.load())
        return;
    // Each item on its own, as its own `du -sk` would: files hard-linked inside one item (a Flatpak
    // deployment's identical files) count once, those shared with other items in each.
    m_known.insert(DiskService::shared().measureEach(rest, DiskService::ProbeContext::Generic, m_job));
    if (DiskService::hasSizeProbe())
        measureOneByOne(rest);
}

void ItemSizes::measureOneByOne(const QStringList &paths)
{
    std::vector<std::optional<SizeWalk::Totals>> sizes(size_t(paths.size()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next.fetch_add(1); i < paths.size() && !m_stop.load(); i = next.fetch_add(1)) {
            std::optional<SizeWalk::Totals> totals =
                DiskService::shared().measure(paths.at(i), DiskService::ProbeContext::Generic, m_job);
            // A stopped probe gives 0: a 0 measured once the stop came is no result.
            if (totals && (totals->bytes > 0 || !m_stop.load()))
                sizes[size_t(i)] = std::move(totals);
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
        if (sizes[size_t(i)])
            m_known.insert(paths.at(i), *sizes[size_t(i)]);
    }
}

qint64 ItemSizes::size(const QString &path)
{
    const auto known = m_known.constFind(path);
    if (known != m_known.cend())
        return known->bytes;
    return DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, m_job);
}

qint64 ItemSizes::librarySize(const QString &path, bool isFolder)
{
    if (!isFolder)
        return size(path);
    auto known = m_known.constFind(path);
    if (known == m_known.cend()) {
        const std::optional<SizeWalk::Totals> totals =
            DiskService::shared().measure(path, DiskService::ProbeContext::Generic, m_job);
        if (!totals)
            return 0;
        known = m_known.insert(path, *totals);
    }
    return known->isEmptyFolder() ? 0 : known->bytes;
}
