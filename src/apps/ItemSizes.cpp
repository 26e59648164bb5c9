#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

ItemSizes::ItemSizes(quint64 job)
    : m_job(job)
{
}

void ItemSizes::prefetch(const QStringList &parents)
{
    if (parents.isEmpty())
        return;
    m_known.insert(DiskService::shared().duSubfolderSizes(parents, DiskService::ProbeContext::Generic, m_job));
}

qint64 ItemSizes::size(const QString &path)
{
    const auto known = m_known.constFind(path);
    if (known != m_known.cend())
        return known.value();
    return DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, m_job);
}

qint64 ItemSizes::librarySize(const QString &path)
{
    const qint64 bytes = size(path);
    if (bytes <= 0 || !FileStatus::of(path).isDirectory())
        return bytes;
    RawDirectory folder(FileName::encode(path));
    if (!folder.isOpen())
        return bytes;
    RawDirectory::Type type = RawDirectory::Type::Unknown;
    qsizetype length = 0;
    return folder.nextEntry(&type, &length) ? bytes : 0;
}
