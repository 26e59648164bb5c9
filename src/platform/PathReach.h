#pragma once

// Why a path the App Manager was told of cannot be reached, told apart as it needs it: a file that is simply
// gone (a launcher left behind by a deleted AppImage), one on a disk that is not mounted, or one in a place it
// may not read. Nothing is opened but looked at; safe from any thread.
//
// The rule for "on a disk that is not mounted", with the path not there:
//  - a folder on the way to it is a symbolic link that leads nowhere (a link into an unplugged disk), or, for a
//    folder asked about, the folder itself is such a link;
//  - or the part that is missing begins at a mount folder (/media, /media/USER, /run/media/USER, /mnt) or right
//    under one, or above the mount folder the path goes through (/run/media itself, before anything was mounted);
//  - or it begins right under a folder of a mount folder that holds no disk (the folder sits on the same device
//    as the mount folder: an empty mount point);
//  - or it lies below the point of a mount a place was read on (MountedPlace), wherever that is, and that mount
//    is no longer there.
// A file whose own name is a link that leads nowhere is judged by where the link points. A file missing anywhere
// else is gone. A look that fails for another reason than the path being absent (no permission, an I/O error)
// makes the place unreadable.

#include <QString>
#include <QStringList>

class PathReach
{
public:
    enum class Kind { Reached, Gone, NotMounted, Unreadable };
    struct Result
    {
        Kind kind = Kind::Reached;
        QString at; // the link, the missing folder or the folder that could not be looked at
        int error = 0; // errno of the look that failed, for Unreadable
    };

    // isFolder: path is a folder the caller lists: its own name a dangling link counts as not mounted, and a
    // folder that is there but does not open is unreadable.
    static Result of(const QString &path, const QStringList &mountFolders, bool isFolder);
    // Where disks get mounted for user: /media, /media/USER, /run/media/USER and /mnt.
    static QStringList systemMountFolders(const QString &user);
};
