#include "apps/AppImageFinder.h"

#include "platform/AppImageHeader.h"
#include "platform/AppImageName.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/LocalFiles.h"

#include <QDir>

#include <cerrno>

void AppImageFinder::addFolder(const QString &folder, int depth, bool byName)
{
    const FileStatus self = FileStatus::ofTarget(folder);
    if (!self.isDirectory()) {
        // Not there because its disk is not mounted, or there and closed: what it holds is unknown.
        if (const PathReach::Result reach = PathReach::of(folder, m_mountFolders, true);
            reach.kind == PathReach::Kind::NotMounted || reach.kind == PathReach::Kind::Unreadable)
            m_unreached.append({folder, reach});
        return;
    }
    // A folder reached twice (a link back to its parent, two links to one folder) is read once.
    if (m_folders.contains({self.device, self.inode}))
        return;
    m_folders.insert({self.device, self.inode});
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, false);
    if (!entries) {
        const PathReach::Result reach = PathReach::of(folder, m_mountFolders, true);
        m_unreached.append({folder,
                            reach.kind == PathReach::Kind::Reached
                                ? PathReach::Result{PathReach::Kind::Unreadable, folder, EACCES}
                                : reach});
        return;
    }
    QStringList below;
    for (const DirectoryEntry &entry : *entries) {
        const QString path = folder + u'/' + entry.name;
        const bool link = entry.status.kind == FileStatus::Kind::SymbolicLink;
        const FileStatus target = link ? FileStatus::ofTarget(path) : entry.status;
        if (target.isDirectory()) {
            if (depth > 0 && !entry.name.endsWith(QLatin1String(".app")))
                below.append(path);
            continue;
        }
        if (target.exists && target.kind == FileStatus::Kind::Regular) {
            addFile(path, entry.name, target, link, byName);
        } else if (link && !target.exists) {
            // A link to an app or a folder of apps on a disk that is not there now.
            if (const PathReach::Result reach = PathReach::of(path, m_mountFolders, false);
                reach.kind == PathReach::Kind::NotMounted || reach.kind == PathReach::Kind::Unreadable)
                m_unreached.append({path, reach});
        }
    }
    for (const QString &path : std::as_const(below))
        addFolder(path, depth - 1, byName);
}

void AppImageFinder::addProgram(const QString &path)
{
    if (!path.startsWith(u'/'))
        return;
    const FileStatus target = FileStatus::ofTarget(path);
    if (!target.exists || target.kind != FileStatus::Kind::Regular)
        return;
    const QString clean = QDir::cleanPath(path);
    addFile(clean, clean.mid(clean.lastIndexOf(u'/') + 1), target,
            FileStatus::of(clean).kind == FileStatus::Kind::SymbolicLink, false);
}

namespace {

// A browser's download in progress already starts with the header: it is no app yet.
bool isDownloading(const QString &name)
{
    for (const char *suffix : {".part", ".crdownload", ".download", ".partial"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void AppImageFinder::addFile(const QString &path, const QString &name, const FileStatus &target, bool viaLink,
                             bool byName)
{
    if (isDownloading(name))
        return;
    const Key key{target.device, target.inode};
    const bool named = byName && AppImageName::isAppImage(name);
    if (!named && m_looked.contains(key))
        return;
    if (const auto known = m_found.constFind(key); known != m_found.cend()) {
        // Found again without a link: that path names it better than the link's target.
        if (!viaLink && m_viaLink.at(*known)) {
            m_paths[*known] = path;
            m_viaLink[*known] = false;
        }
        return;
    }
    if (!named && (target.size < AppImageHeader::Size || AppImageHeader::type(path) == 0)) {
        // Each file's header is read once, however many launchers run it.
        m_looked.insert(key);
        return;
    }
    QString listed = path;
    if (viaLink) {
        const QByteArray resolved = LocalFiles::canonicalPath(FileName::encode(path));
        if (resolved.isEmpty())
            return;
        listed = FileName::decode(resolved);
    }
    m_found.insert(key, m_paths.size());
    m_paths.append(listed);
    m_viaLink.append(viaLink);
}
