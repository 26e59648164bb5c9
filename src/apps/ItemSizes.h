#pragma once

// Sizes of applications and their data items for one scan, each exactly what one `du -sk` of it would
// say. The items a scan will ask about are measured together first: one size walk over all of them,
// side by side, each item on its own (a path asked for twice is measured once). All walks carry the
// scan's job token, so stopping the scan ends them. Lives on the scan's worker.

#include "platform/SizeWalk.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

class ItemSizes
{
public:
    // stop is the scan's flag: once it is set, the items still being measured give no result.
    ItemSizes(quint64 job, const std::atomic<bool> &stop);

    // Measures the items at once, for size() and librarySize() to answer from.
    void prefetch(const QStringList &paths);
    // Whether the item was measured (before any stop).
    bool isKnown(const QString &path) const { return m_known.contains(path); }

    // Allocated bytes of the item, 0 when it cannot be measured or the scan was stopped.
    qint64 size(const QString &path);
    // The same for a data item, where a folder without entries counts as 0 (`du` gives it a block).
    qint64 librarySize(const QString &path, bool isFolder);

private:
    quint64 m_job;
    const std::atomic<bool> &m_stop;
    QHash<QString, SizeWalk::Totals> m_known;
};
