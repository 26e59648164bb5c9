#pragma once

// The bytes an item occupies on disk as `du` counts them (allocated blocks, the folder itself and all
// it holds, a file with several hard links once), measured in process: what deleting it for good frees.
// No symbolic link is followed and no other file system is counted: a walk stops where a disk is
// mounted, since a deletion stops there too. Blocking; any thread.

#include <QByteArray>
#include <QString>

class AllocatedSize
{
public:
    // 0 when nothing is at the path; unreadable parts of a tree count as far as they can be seen.
    static qint64 of(const QString &path);
    // The same for the entry name of the folder open at folderDescriptor, an item about to move to the
    // Trash: the mount table is not read, since an item holding a mount point never moves there (a walk
    // still stops at another device or a mount's root).
    static qint64 at(int folderDescriptor, const QByteArray &name);
};
