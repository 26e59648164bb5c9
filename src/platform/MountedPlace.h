#pragma once

// Where a place the program read lies: the mount that showed it then, as the system's table of mounts names it (its
// id, file system, root, point, source and type), and the id the file system gives itself (statfs), which tells
// another disk mounted in its place even where the table's figures are the same again. The place is there later only
// while that very mount still shows it: a disk unmounted (its mount point left bare, or gone) or another one mounted in
// its place is not there, wherever it was mounted. The mounts of the places read are kept in mind for the rest of the
// process, so that a later look at a path below a mount point left bare tells a disk that is not there from a folder
// that is gone. A plain value; the memory is safe from any thread.

#include "platform/MountBoundary.h"

#include <QByteArray>
#include <QString>

#include <optional>

class MountedPlace
{
public:
    // The mount that shows path now, its links followed; none when its real path cannot be told (it is not there).
    static std::optional<MountedPlace> of(const QString &path, const MountBoundary &table);
    // Whether the same mount still shows the place, by the table as it is now (read afresh when none is given).
    bool isThere(const MountBoundary &now) const;
    bool isThere() const;
    // Where the place was mounted: the mount's point, decoded.
    QString point() const;

    // Keeps the place's mount in mind for goneMountAbove(); the root file system's goes nowhere and is not kept.
    static void remember(const MountedPlace &place);
    // The point of a mount kept in mind at or above path (absolute, clean; its folder's links followed) that no longer
    // shows that mount (left bare, missing, or another disk mounted there); empty when there is none.
    static QString goneMountAbove(const QString &path);

    QByteArray realPath; // the place's path with its links followed, as it was read
    MountBoundary::Mount mount;
    quint64 fileSystemId = 0; // statfs's f_fsid of the mount's point
};
