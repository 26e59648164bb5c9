#include "apps/ItemSizes.h"

#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/RawDirectory.h"

namespace {

// What `du` may give a folder without entries, one that once held many included.
constexpr qint64 EmptyFolderBytes = 64 * 1024;

} // namespace

ItemSizes::ItemSizes(quint64 job)
    : m_job(job)
{
}

void ItemSizes::prefetch(const QStringList &paths)
{
    if (paths.size() < 2)
        return;
    m_known.insert(DiskService::shared().duItemSizes(paths, DiskService::ProbeContext::Generic, m_job));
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
