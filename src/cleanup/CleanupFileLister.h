#pragma once

// Lists a category's files for its preview: regular files only (no links, FIFOs or devices), hidden items included,
// at most Cap entries cut in walk order and then sorted largest first by allocated bytes (stable). It lists what the
// category's row measures (CategoryFolder): a folder's path that is a link is followed, no link below it; another file
// system mounted below, a mount's own Trash and the home Trash (the Trash layer's) are never entered, so no file is
// listed twice through a bind mount. "old-downloads" keeps only files modified before now − 30 days; "empty-folders"
// lists its folders as they are. Paths are shown below the category's own paths. Blocking; any thread.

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
