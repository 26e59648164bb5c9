#pragma once

// Sizes of applications and their data items for one scan, each exactly what one `du -sk` of it would
// say. The items a scan will ask about are measured together first, a few side by side, each walked on
// its own in process. Where a test probe stands in for `du`, they go through it: a few runs over all of
// them, then one probe per item those runs cannot vouch for, all carrying the scan's job token, so
// stopping the scan ends them. Lives on the scan's worker.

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
    // The same for a Library item, where a folder without entries counts as 0 (`du` gives it a block).
    qint64 librarySize(const QString &path, bool isFolder);

private:
    // Measures each path with measure, a few side by side, until the stop; what was measured is known.
    template<typename Measure>
    void measureEach(const QStringList &paths, Measure measure);
    // The item walked in process; -1 when the stop cut the walk short.
    qint64 measureOne(const QString &path) const;

    quint64 m_job;
    const std::atomic<bool> &m_stop;
    QHash<QString, qint64> m_known;
};
