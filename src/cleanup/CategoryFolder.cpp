#include "CategoryFolder.h"

#include "foundation/TildePath.h"
#include "platform/FileName.h"
#include "platform/KnownFolders.h"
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

// How a category path reaches its folder, walked down one name at a time from the folder it starts at.
struct Descent
{
    enum class Route { Direct, Link, Mount };
    FolderHandle handle; // the folder, never through a link or into a mount; only on a Direct route
    Route route = Route::Direct;
};

// The folder a category path is walked down from: the home when the path lies in it, else the application-data
// folder it lies in (a variable set to a folder outside the home is the user's own choice), else the root.
QString startOf(const QString &path, const KnownFolders &known)
{
    if (KnownFolders::isSameOrInside(path, known.home()))
        return known.home();
    QString start = QStringLiteral("/");
    for (const QString &folder : known.appDataFolders()) {
        if (KnownFolders::isSameOrInside(path, folder) && folder.size() > start.size())
            start = folder;
    }
    return start;
}

Descent descend(const QString &path, const QString &start, const MountBoundary &mounts)
{
    Descent descent;
    const QByteArray from = FileName::encode(start);
    QByteArray real = LocalFiles::canonicalPath(from);
    FolderHandle folder = FolderHandle::reach(from);
    const QString rest = path.size() > start.size() ? path.mid(start == u'/' ? 1 : start.size() + 1) : QString();
    for (const QString &part : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (!folder.isOpen())
            break;
        const QByteArray name = FileName::encode(part);
        if (name == "." || name == ".." || folder.entryStatus(name).kind == FileStatus::Kind::SymbolicLink) {
            descent.route = Descent::Route::Link;
            return descent;
        }
        FolderHandle child = folder.child(name);
        real = PathBytes::joined(real, name);
        if (child.isOpen()
            && (MountBoundary::isForeign(child.status(), folder.status().device) || mounts.isPointAt(real))) {
            descent.route = Descent::Route::Mount;
            return descent;
        }
        folder = std::move(child);
    }
    descent.handle = std::move(folder);
    return descent;
}

// The user's own folder that what path leads to lies in or holds, named as the user knows it (what it leads to);
// empty when there is none. The folders path itself names are its own: Old Downloads leads into Downloads.
QString ownFolderLedTo(const QString &path, const KnownFolders &known, const MountBoundary &mounts)
{
    const QByteArray real = LocalFiles::canonicalPath(FileName::encode(path));
    if (real.isEmpty())
        return {};
    const MountBoundary::Place place = mounts.placeOrPath(real);
    QStringList own{known.home()};
    for (const KnownFolders::UserFolder folder :
         {KnownFolders::UserFolder::Desktop, KnownFolders::UserFolder::Documents, KnownFolders::UserFolder::Download,
          KnownFolders::UserFolder::Music, KnownFolders::UserFolder::Pictures, KnownFolders::UserFolder::Videos})
        own.append(known.userFolder(folder));
    own.append({known.configHome(), known.dataHome(), known.stateHome()});
    for (qsizetype i = 0; i < own.size(); ++i) {
        const QString &folder = own.at(i);
        const bool isHome = i == 0;
        if (!isHome && KnownFolders::isSameOrInside(path, folder))
            continue;
        const QByteArray ownReal = LocalFiles::canonicalPath(FileName::encode(folder));
        if (ownReal.isEmpty())
            continue;
        const MountBoundary::Place ownPlace = mounts.placeOrPath(ownReal);
        if (const std::optional<QByteArray> inside = MountBoundary::below(place, ownPlace); inside && !isHome)
            return inside->isEmpty() ? folder : folder + u'/' + FileName::decode(*inside);
        if (const std::optional<QByteArray> holds = MountBoundary::below(ownPlace, place)) {
            // Named by the user's folder it holds, as many levels up as it lies below.
            QString above = folder;
            for (qsizetype level = holds->isEmpty() ? 0 : holds->count('/') + 1; level > 0; --level)
                above = above.section(u'/', 0, -2);
            return above.isEmpty() ? QStringLiteral("/") : above;
        }
    }
    return {};
}

// The line a category shows for a folder it does not take, or empty when it takes it.
QString elsewhereLine(const QString &path, Descent::Route route, bool deletesForGood, const KnownFolders &known,
                      const MountBoundary &mounts)
{
    const QString own = ownFolderLedTo(path, known, mounts);
    const QString shown = TildePath::collapse(path, known.home());
    if (!own.isEmpty())
        return QStringLiteral("%1 leads to %2, which holds your own files: nothing there is cleaned")
            .arg(shown, TildePath::collapse(own, known.home()));
    if (!deletesForGood)
        return {};
    if (route == Descent::Route::Link) {
        const QByteArray real = LocalFiles::canonicalPath(FileName::encode(path));
        if (!real.isEmpty())
            return QStringLiteral("%1 leads to %2 through a link: nothing there is deleted for good")
                .arg(shown, TildePath::collapse(FileName::decode(real), known.home()));
    }
    return QStringLiteral("%1 leads into another mounted file system: nothing there is deleted for good").arg(shown);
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

CategoryFolder CategoryFolder::open(const QString &path, const QString &homeTrash, bool deletesForGood)
{
    CategoryFolder folder;
    const QString trimmed = withoutTrailingSlashes(path);
    folder.m_mounts = std::make_shared<const MountBoundary>();
    const MountBoundary &mounts = *folder.m_mounts;
    const KnownFolders known = KnownFolders::fromEnvironment();
    Descent descent = descend(trimmed, startOf(trimmed, known), mounts);
    if (descent.route == Descent::Route::Direct) {
        folder.m_handle = std::move(descent.handle);
    } else {
        folder.m_elsewhere = elsewhereLine(trimmed, descent.route, deletesForGood, known, mounts);
        if (!folder.m_elsewhere.isEmpty())
            return folder;
        folder.m_handle = FolderHandle::open(trimmed);
    }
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

    // The folder itself mounted again below it shares its device and inode: that place is foreign too.
    folder.m_mountsBelow = mounts.rootsBelow(folder.m_realPath);
    folder.m_isMountTop = mounts.isPointAt(folder.m_realPath)
        || (folder.m_realPath != "/"
            && MountBoundary::isForeign(
                folder.m_status, FileStatus::of(FileName::decode(PathBytes::parentOf(folder.m_realPath))).device));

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

bool CategoryFolder::isForeign(const QByteArray &realPath, quint64 device, quint64 inode, bool mountRoot) const
{
    // A bind mount's source folder shows the device and inode of its mount: only its path tells it is none.
    return MountBoundary::isForeign(mountRoot, device, m_status.device)
        || (m_mountsBelow.contains({device, inode}) && m_mounts && m_mounts->isPointAt(realPath));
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
            || (status.exists
                && isForeign(PathBytes::joined(realPathOf(below), name), status.device, status.inode,
                             status.mountRoot)))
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
