/*
 * Converts between a FileStatus or FileItem and the compact ListedItem. Times are stored as UTC
 * millisecond keys, with UnknownTime meaning "none", and four booleans are packed into flags.
 * item() rebuilds a FileItem with a new or given id. It derives the extension and hidden state
 * from the name, and fills missing times with distantPast(). Identity is restored only when the
 * Known flag is set.
 */
#include "ListedItem.h"

#include "foundation/DistantPast.h"
#include "foundation/FileSystemService.h"

namespace {

qint64 timeKey(const QDateTime &time)
{
    // An invalid time becomes the sentinel, which is the smallest value and so sorts first.
    return time.isValid() ? time.toMSecsSinceEpoch() : ListedItem::UnknownTime;
}

QDateTime timeOf(qint64 key)
{
    // The sentinel becomes an invalid QDateTime; any other key becomes a UTC time.
    return key == ListedItem::UnknownTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(key, Qt::UTC);
}

} // namespace

ListedItem ListedItem::from(const QString &path, const QString &name, const FileStatus &status)
{
    ListedItem item;
    item.name = name;
    item.statusSize = status.size;
    item.modified = timeKey(status.modified);
    item.created = timeKey(status.created);
    item.device = status.device;
    item.inode = status.inode;
    const bool link = status.kind == FileStatus::Kind::SymbolicLink;
    // A link to a folder lists and opens as the folder it leads to.
    const bool directory =
        status.kind == FileStatus::Kind::Directory || (link && FileStatus::ofTarget(path).isDirectory());
    // Directory records how the entry lists; KnownDirectory records what the look itself reported;
    // Known records whether it existed.
    item.flags = quint8((directory ? Directory : 0) | (link ? Symlink : 0) | (status.exists ? Known : 0)
                        | (status.isDirectory() ? KnownDirectory : 0));
    return item;
}

ListedItem ListedItem::of(const FileItem &file)
{
    ListedItem item;
    item.name = file.name;
    const ItemIdentity &identity = file.identity;
    // A known identity's size comes before the shown size.
    item.statusSize = identity.known ? identity.size : file.size;
    // A known item's time is the one its look gave (none stays none); an unknown one keeps the shown time.
    item.modified = timeKey(identity.known ? identity.modified : file.modified);
    item.created = timeKey(file.created);
    item.device = identity.device;
    item.inode = identity.inode;
    item.flags = quint8((file.isDirectory ? Directory : 0) | (file.isSymlink ? Symlink : 0)
                        | (identity.known ? Known : 0) | (identity.isDirectory ? KnownDirectory : 0));
    return item;
}

FileItem ListedItem::item(const QString &path) const
{
    // A new random id on each call; use the other overload to keep an id.
    return item(path, QUuid::createUuid());
}

FileItem ListedItem::item(const QString &path, const QUuid &id) const
{
    FileItem item;
    item.id = id;
    item.name = name;
    item.path = path;
    item.isSymlink = isSymlink();
    item.isDirectory = isDirectory();
    item.size = size();
    const QDateTime modifiedTime = timeOf(modified);
    const QDateTime createdTime = timeOf(created);
    // A missing time becomes distantPast() in the item, while the identity below keeps it invalid.
    item.modified = modifiedTime.isValid() ? modifiedTime : distantPast();
    item.created = createdTime.isValid() ? createdTime : distantPast();
    item.ext = FileSystemService::pathExtension(name);
    // Names starting with a dot count as hidden.
    item.isHidden = name.startsWith(u'.');
    // Without Known, the item keeps a default ItemIdentity.
    if (flags & Known)
        item.identity = ItemIdentity{.known = true,
                                     .isDirectory = bool(flags & KnownDirectory),
                                     .device = device,
                                     .inode = inode,
                                     .size = statusSize,
                                     .modified = modifiedTime};
    return item;
}
