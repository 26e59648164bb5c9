#pragma once

// Sizes of bundles and Library items for one scan, each exactly what one `du -sk` of it would say. The items a scan
// will ask about are measured together first (one size walk over all of them, side by side); whatever that walk did not
// measure is measured on its own. All walks carry the scan's job token, so stopping the scan ends them. Lives on the
// scan's worker.

#include "platform/SizeWalk.h"

#include <QHash>
#include <QString>
#include <QStringList>

class ItemSizes
{
public:
    explicit ItemSizes(quint64 job);

    // Measures the items at once, for size() and librarySize() to answer from.
    void prefetch(const QStringList &paths);

    // Allocated bytes of the item, 0 when it cannot be measured or the scan was stopped.
    qint64 size(const QString &path);
    // The same for a Library item, where a folder without entries counts as 0 (`du` gives it a block).
    qint64 librarySize(const QString &path, bool isFolder);

private:
    quint64 m_job;
    QHash<QString, SizeWalk::Totals> m_known;
};
