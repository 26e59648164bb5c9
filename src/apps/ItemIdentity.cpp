/*
 * Builds an identity from a file status and compares it with a later one; a missing item gives an
 * unknown identity, which never matches.
 */
#include "apps/ItemIdentity.h"

ItemIdentity ItemIdentity::of(const QString &path)
{
    return from(FileStatus::of(path));
}

ItemIdentity ItemIdentity::from(const FileStatus &status)
{
    if (!status.exists)
        return {};
    return ItemIdentity{true, status.device, status.inode, status.size, status.modified};
}

bool ItemIdentity::matches(const FileStatus &now) const
{
    return known && now.exists && now.device == device && now.inode == inode && now.size == size
        && now.modified == modified;
}
