#pragma once

// Edits of a scanned FileEntry tree in place, after the disk changed under it. Plain functions over
// values; any thread.

#include "foundation/FileEntry.h"

#include <QString>

#include <optional>

class FileEntryTree
{
public:
    // What a Trash move takes out of a tree: the item's path, its size as the tree it was shown in counted it, the
    // hard-linked files below it (merged by inode; counted: that tree counted the inode inside the item), and whether
    // it was the last entry of its folder there.
    struct Removal {
        QString path;
        qint64 size = 0;
        QList<LinkedNames> linked;
        bool lastInFolder = false;
    };
    // folder: the listed folder shown with item, if any.
    static Removal removalOf(const FileEntry &item, const FileEntry *folder = nullptr);

    // Takes the item out of the tree below root. Each folder above it shrinks by what it no longer holds, as `du`
    // counts it: a hard-linked file whose other name still lies in a folder stays counted there, at that name. A
    // folder the removal emptied measures 0. Where the walk meets a folder that was not opened (no children), the
    // tree cannot know the item: the removal's size and hard-linked files are taken from that folder and from those
    // above. Sizes never drop below 0. Gives the bytes taken from root, or nothing when root does not hold the item.
    static std::optional<qint64> removeItem(FileEntry &root, const Removal &removal);
    // The same with no hard-linked files known below the item.
    static std::optional<qint64> removeItem(FileEntry &root, const QString &path, qint64 size);

    // True when path lies below folder (never for folder itself).
    static bool isInside(const QString &path, const QString &folder);

    // Sorts names by device and inode and merges those of one inode.
    static void mergeLinked(QList<LinkedNames> &names);
    // Appends the hard-linked names of node and of everything below it (unmerged).
    static void gatherLinked(const FileEntry &node, QList<LinkedNames> &into);
};
