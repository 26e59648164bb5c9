#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"

ItemSizes::ItemSizes(quint64 job)
    : m_job(job)
{
}

void ItemSizes::prefetch(const QStringList &paths)
{
    if (paths.size() < 2)
        return;
    m_known.insert(DiskService::shared().measureEach(paths, DiskService::ProbeContext::Generic, m_job));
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
        const std::optional<SizeWalk::Totals> totals
            = DiskService::shared().measure(path, DiskService::ProbeContext::Generic, m_job);
        if (!totals)
            return 0;
        known = m_known.insert(path, *totals);
    }
    return known->isEmptyFolder() ? 0 : known->bytes;
}
