/*
 * Records an item's device, inode, kind, size and modification time, so that matches can later
 * tell whether a fresh status is that same item.
 */
#include "ItemIdentity.h"

ItemIdentity ItemIdentity::of(const QString &path, Match match)
{
    return from(FileStatus::of(path), match);
}

ItemIdentity ItemIdentity::from(const FileStatus &status, Match match)
{
    // A missing item yields known false, which matches nothing.
    if (!status.exists)
        return {};
    return ItemIdentity{.known = true,
                        .isDirectory = status.isDirectory(),
                        .match = match,
                        .device = status.device,
                        .inode = status.inode,
                        .size = status.size,
                        .modified = status.modified};
}

bool ItemIdentity::matches(const FileStatus &now) const
{
    if (!known || !now.exists || now.isDirectory() != isDirectory || now.device != device || now.inode != inode)
        return false;
    // With SameItem, a directory's size and time may change.
    if (isDirectory && match == Match::SameItem)
        return true;
    return now.size == size && now.modified == modified;
}
