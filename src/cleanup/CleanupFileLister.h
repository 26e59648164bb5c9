#pragma once

// Lists a category's files for its preview: regular files only (no links, FIFOs or devices), links
// never followed, hidden items included, at most Cap entries cut in walk order and then sorted largest
// first by allocated bytes (stable). "old-downloads" keeps only files modified before now − 30 days; "empty-folders"
// lists its folders as they are. Blocking; any thread.

#include "cleanup/CleanupCategory.h"

#include <QDateTime>
#include <QList>

class CleanupFileLister
{
public:
    static constexpr qsizetype Cap = 10000;
    static constexpr qint64 OldAgeSeconds = 2'592'000;

    static QList<CleanupPreviewEntry> list(const CleanupCategory &category, const QDateTime &now,
                                           qsizetype cap = Cap);
};
