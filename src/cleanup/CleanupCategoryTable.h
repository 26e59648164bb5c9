#pragma once

// The fixed table of cleanup categories, resolved for one home: browser caches and the yarn cache under
// the cache folder, the XDG Downloads folder, the home Trash's files/ folder; the Library rows stay
// literal paths that Linux homes do not have. Rows come unmeasured, in table order.

#include "cleanup/CleanupCategory.h"

#include <QList>
#include <QStringList>

class KnownFolders;

class CleanupCategoryTable
{
public:
    static constexpr char XcodeApplication[] = "/Applications/Xcode.app";

    // Every row but "empty-folders", whose place is given by emptyFoldersIndex.
    static QList<CleanupCategory> rows(const KnownFolders &folders, const QString &trashFiles);
    // Where the "empty-folders" row stands among rows() (before "old-downloads").
    static qsizetype emptyFoldersIndex(const QList<CleanupCategory> &rows);
    // identities: each folder as the search saw it; a run moves only a folder that still is that one.
    static CleanupCategory emptyFoldersRow(const QStringList &folders,
                                           const QHash<QString, ItemIdentity> &identities = {});
    // Downloads, Desktop, Documents: where the empty-folder search looks.
    static QStringList emptyFolderRoots(const KnownFolders &folders);
};
