/*
 * Captures an item's identity and checks a later status against it.
 */
#include "RecordedItem.h"

RecordedItem RecordedItem::of(const QString &path)
{
    const FileStatus status = FileStatus::of(path);
    // A missing item stays unknown, and matches never returns true for it.
    if (!status.exists)
        return {};
    return RecordedItem{true, status.isDirectory(), status.device, status.inode, status.size, status.modified};
}

bool RecordedItem::matches(const FileStatus &now) const
{
    if (!known || !now.exists || now.isDirectory() != isDirectory || now.device != device || now.inode != inode)
        return false;
    // A directory matches by device and inode alone; a file needs size and time unchanged too.
    return isDirectory || (now.size == size && now.modified == modified);
}
