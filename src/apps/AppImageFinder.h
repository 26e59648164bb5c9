#pragma once

// Finds a home's AppImages wherever the desktop can start them: in the AppImage folders and one folder below
// them, directly in the download and desktop folders, and wherever a desktop entry's program is. A file is an
// AppImage by its header (AppImageHeader), and in the AppImage folders also by a name ending in ".AppImage".
// A link counts as the file it leads to (a dangling link or a loop as nothing); each file is listed once, by
// device and inode, under the path found without a link when there is one, else its resolved path. A browser's
// download in progress (".part", ".crdownload") is none. Costs one
// 16-byte read per file looked at. A folder that cannot be listed and a link into a disk that is not mounted
// (PathReach, with the mount folders set) are kept as unreached: what they hold is unknown. A plain value made
// on a worker.

#include "platform/FileStatus.h"
#include "platform/PathReach.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class AppImageFinder
{
public:
    // The files of folder, and while depth is above 0 those of its sub-folders (not hidden, links to folders
    // included, each folder once; ".app" bundles are not entered); byName: a name ending in ".AppImage" makes
    // one too.
    void addFolder(const QString &folder, int depth, bool byName);
    // A program a desktop or autostart entry runs, by its absolute path.
    void addProgram(const QString &path);
    void setMountFolders(const QStringList &folders) { m_mountFolders = folders; }

    // In the order found.
    const QStringList &paths() const { return m_paths; }
    // A folder or link whose files could not be looked at, with why.
    struct Unreached
    {
        QString path;
        PathReach::Result reach;
    };
    const QList<Unreached> &unreached() const { return m_unreached; }

private:
    using Key = QPair<quint64, quint64>;

    void addFile(const QString &path, const QString &name, const FileStatus &target, bool viaLink, bool byName);

    QStringList m_paths;
    QList<bool> m_viaLink;
    QHash<Key, qsizetype> m_found;
    QSet<Key> m_looked; // files that turned out no AppImage
    QSet<Key> m_folders;
    QStringList m_mountFolders;
    QList<Unreached> m_unreached;
};
