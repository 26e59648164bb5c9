#pragma once

// Edits of a scanned FileEntry tree in place, after the disk changed under it. Plain functions over
// values; any thread.

#include "foundation/FileEntry.h"

#include <QString>

#include <optional>

class FileEntryTree
{
public:
    // Takes the item at path out of the tree below root and lowers each node above it by the item's size.
    // Where the walk meets a folder that was not opened (no children), the tree cannot know the item: the
    // caller's size is taken from that folder and from those above. Sizes never drop below 0. Gives the
    // bytes taken from root, or nothing when root does not hold the item.
    static std::optional<qint64> removeItem(FileEntry &root, const QString &path, qint64 size);

    // True when path lies below folder (never for folder itself).
    static bool isInside(const QString &path, const QString &folder);
};
