#include "CategoryFolder.h"

#include "platform/FileName.h"
#include "platform/LocalFiles.h"
#include "platform/PathBytes.h"

#include <cerrno>

namespace {

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString CategoryFolder::homeTrashOf(const QString &trashFiles)
{
    const QString files = withoutTrailingSlashes(trashFiles);
    const qsizetype slash = files.lastIndexOf(u'/');
    return slash > 0 ? files.left(slash) : QString();
}

QString CategoryFolder::resolved(const QString &path)
{
    if (FileStatus::of(path).kind != FileStatus::Kind::SymbolicLink)
        return path;
    const QByteArray real = LocalFiles::canonicalPath(FileName::encode(path));
    return real.isEmpty() ? path : FileName::decode(real);
}

QStringList CategoryFolder::distinctFolders(const QStringList &paths)
{
    if (paths.size() < 2)
        return paths;
    const MountBoundary mounts;
    struct Folder
    {
        QByteArray real; // empty: nothing there
        MountBoundary::Place place;
    };
    QList<Folder> folders;
    for (const QString &path : paths) {
        const QByteArray real = LocalFiles::canonicalPath(FileName::encode(path));
        folders.append({real, real.isEmpty() ? MountBoundary::Place{} : mounts.placeOrPath(real)});
    }
    QStringList kept;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const Folder &folder = folders.at(i);
        bool takenIn = false;
        for (qsizetype j = 0; j < folders.size() && !folder.real.isEmpty() && !takenIn; ++j) {
            const Folder &other = folders.at(j);
            if (j == i || other.real.isEmpty())
                continue;
            takenIn = other.place == folder.place ? j < i : mounts.reaches(other.real, other.place, folder.place);
        }
        if (!takenIn)
            kept.append(paths.at(i));
    }
    return kept;
}

bool CategoryFolder::isMountTrashName(const QByteArray &name)
{
    if (name == ".Trash")
        return true;
    if (!name.startsWith(".Trash-") || name.size() == 7)
        return false;
    for (qsizetype i = 7; i < name.size(); ++i) {
        if (name.at(i) < '0' || name.at(i) > '9')
            return false;
    }
    return true;
}

CategoryFolder CategoryFolder::open(const QString &path, const QString &homeTrash)
{
    CategoryFolder folder;
    const QString trimmed = withoutTrailingSlashes(path);
    folder.m_handle = FolderHandle::open(trimmed);
    if (!folder.m_handle.isOpen() && (folder.m_handle.error() == ELOOP || folder.m_handle.error() == ENOTDIR)) {
        // A link there is the user's way of keeping the folder elsewhere: the folder it leads to is the category's.
        const QString target = resolved(trimmed);
        if (target != trimmed) {
            FolderHandle opened = FolderHandle::open(target);
            if (opened.isOpen())
                folder.m_handle = std::move(opened);
        }
    }
    if (!folder.m_handle.isOpen())
        return folder;
    folder.m_status = folder.m_handle.status();
    folder.m_realPath = MountBoundary::pathOf(folder.m_handle.descriptor());
    if (folder.m_realPath.isEmpty())
        folder.m_realPath = LocalFiles::canonicalPath(FileName::encode(trimmed));

    const MountBoundary mounts;
    // The folder itself mounted again below it shares its device and inode: that place is foreign too.
    folder.m_mountsBelow = mounts.rootsBelow(folder.m_realPath);
    folder.m_isMountTop = folder.m_status.mountRoot
                          || mounts.pointsAtOrBelow(folder.m_realPath).contains(folder.m_realPath)
                          || (folder.m_realPath != "/"
                              && FileStatus::of(FileName::decode(PathBytes::parentOf(folder.m_realPath))).device
                                     != folder.m_status.device);

    if (!homeTrash.isEmpty()) {
        const FileStatus trash = FileStatus::ofTarget(homeTrash);
        if (trash.isDirectory()) {
            folder.m_hasHomeTrash = true;
            folder.m_homeTrash = {trash.device, trash.inode};
            const QByteArray real = LocalFiles::canonicalPath(FileName::encode(homeTrash));
            const QByteArray prefix = folder.m_realPath == "/" ? folder.m_realPath : folder.m_realPath + '/';
            if (real.startsWith(prefix) && real.size() > prefix.size())
                folder.m_toHomeTrash = real.mid(prefix.size()).split('/');
        }
    }
    return folder;
}

QByteArray CategoryFolder::realPathOf(const QByteArrayList &below) const
{
    return PathBytes::joined(m_realPath, below.join('/'));
}

bool CategoryFolder::isTrash(bool atTop, const QByteArray &name, quint64 device, quint64 inode) const
{
    if (atTop && m_isMountTop && isMountTrashName(name))
        return true;
    return m_hasHomeTrash && device == m_homeTrash.first && inode == m_homeTrash.second;
}

bool CategoryFolder::isForeign(quint64 device, quint64 inode, bool mountRoot) const
{
    return mountRoot || device != m_status.device || m_mountsBelow.contains({device, inode});
}

QList<CategoryFolder::Item> CategoryFolder::items() const
{
    QList<Item> items;
    QByteArrayList below;
    if (m_handle.isOpen())
        collect(m_handle, below, items);
    return items;
}

void CategoryFolder::collect(const FolderHandle &folder, QByteArrayList &below, QList<Item> &items) const
{
    const std::optional<QByteArrayList> names = folder.names();
    if (!names)
        return;
    for (const QByteArray &name : *names) {
        const FileStatus status = folder.entryStatus(name);
        // Another file system mounted there is no part of the category, and neither is a Trash.
        if (isTrash(below.isEmpty(), name, status.device, status.inode)
            || (status.exists && isForeign(status.device, status.inode, status.mountRoot)))
            continue;
        // Moved whole, a folder holding the home Trash would take the Trash along: its entries go instead.
        const qsizetype depth = below.size();
        if (depth + 1 < m_toHomeTrash.size() && m_toHomeTrash.at(depth) == name && status.isDirectory()) {
            const FolderHandle child = folder.child(name);
            if (child.isOpen()) {
                below.append(name);
                collect(child, below, items);
                below.removeLast();
            }
            continue;
        }
        Item item;
        item.below = below;
        item.below.append(name);
        item.status = status;
        items.append(item);
    }
}
