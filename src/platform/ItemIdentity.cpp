#include "ItemIdentity.h"

ItemIdentity ItemIdentity::of(const QString &path, Match match)
{
    return from(FileStatus::of(path), match);
}

ItemIdentity ItemIdentity::from(const FileStatus &status, Match match)
{
    if (!status.exists)
        return {};
    return ItemIdentity{true, status.isDirectory(), status.device, status.inode, status.size, status.modified, match};
}

bool ItemIdentity::matches(const FileStatus &now) const
{
    if (!known || !now.exists || now.isDirectory() != isDirectory || now.device != device || now.inode != inode)
        return false;
    if (isDirectory && match == Match::SameItem)
        return true;
    return now.size == size && now.modified == modified;
}
