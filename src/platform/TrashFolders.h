#pragma once

// Where a Trash lives and the folders it needs: the home Trash's folders, made when missing, and the Trash
// at the top of another mount: $topdir/.Trash/$uid when that shared folder is a real, sticky one, else
// $topdir/.Trash-$uid, each a real folder of the user's, never a link someone planted. Paths are raw bytes;
// keeps no state, safe from any thread.

#include <QByteArray>

#include <sys/types.h>

class TrashFolders
{
public:
    // root's files/ and info/ with every missing folder above them, each private to the user; 0 or the errno.
    static int makeHomeTrash(const QByteArray &root);
    // The Trash at topdir, the top of a mount, made when missing; empty with *error set when none can be used.
    static QByteArray topTrashRoot(const QByteArray &topdir, int *error);
    // The top folder of the mount that holds folder (walking up while the device stays the same); empty when
    // it cannot be found.
    static QByteArray mountTopDirectory(const QByteArray &folder);
    // The device of path, or of the nearest folder above it that can be looked at.
    static bool nearestDevice(QByteArray path, dev_t *device);
    // The device an item is on; for an item the user cannot look at, the nearest folder above it.
    static bool itemDevice(const QByteArray &absolute, const QByteArray &folder, dev_t *device);
};
