/*
 * Takes the id of the shared history's newest entry at construction; newer() then walks the
 * current entries from the newest and stops at that id.
 */
#include "HistoryMark.h"

#include "foundation/HistoryService.h"

HistoryMark::HistoryMark()
{
    const QList<HistoryEntry> entries = HistoryService::shared().entries();
    if (!entries.isEmpty())
        m_newest = entries.first().id;
}

QList<HistoryEntry> HistoryMark::newer() const
{
    QList<HistoryEntry> newer;
    for (const HistoryEntry &entry : HistoryService::shared().entries()) {
        if (entry.id == m_newest)
            break;
        newer.append(entry);
    }
    return newer;
}
