#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"

ItemSizes::ItemSizes(quint64 job, const std::atomic<bool> &stop)
    : m_job(job)
    , m_stop(stop)
{
}

void ItemSizes::prefetch(const QStringList &paths)
{
    QStringList rest;
    for (const QString &path : paths) {
        if (!m_known.contains(path))
            rest.append(path);
    }
    if (rest.isEmpty() || m_stop.load())
        return;
    // Each item on its own, as its own `du -sk` would: files hard-linked inside one item (a Flatpak
    // deployment's identical files) count once, those shared with other items in each.
    m_known.insert(DiskService::shared().measureEach(rest, DiskService::ProbeContext::Generic, m_job));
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
