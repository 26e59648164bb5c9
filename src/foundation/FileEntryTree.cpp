#include "FileEntryTree.h"

#include <algorithm>

std::optional<qint64> FileEntryTree::removeItem(FileEntry &root, const QString &path, qint64 size)
{
    if (!isInside(path, root.path))
        return std::nullopt;
    qint64 removed = std::max<qint64>(size, 0);
    bool emptied = false;
    if (root.children) {
        QList<FileEntry> &children = *root.children;
        std::optional<qint64> found;
        for (qsizetype i = 0; i < children.size() && !found; ++i) {
            if (children.at(i).path == path) {
                found = children.at(i).size;
                children.removeAt(i);
                emptied = root.itemCount == 1;
                root.itemCount = std::max<qsizetype>(root.itemCount - 1, 0);
            } else if (isInside(path, children.at(i).path)) {
                const qint64 before = children.at(i).size;
                found = removeItem(children[i], path, size);
                if (!found)
                    return std::nullopt;
                // A folder the removal emptied measures 0; its own blocks stay counted here, as `du` counts them.
                root.ownSize += std::max<qint64>(before - *found - children.at(i).size, 0);
            }
        }
        // A listed folder without the item no longer holds it: nothing to take.
        if (!found)
            return std::nullopt;
        removed = *found;
    }
    root.size = std::max<qint64>(root.size - removed, 0);
    if (emptied && !root.isPartial) {
        root.size = 0;
        root.ownSize = 0;
    }
    return removed;
}

bool FileEntryTree::isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}
