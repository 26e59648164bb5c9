#pragma once

// Where a Trash lives and the folders it needs: the home Trash's folders, made when missing, and the Trash
// at the top of another mount: $topdir/.Trash/$uid when that shared folder is a real, sticky one, else
// $topdir/.Trash-$uid, each a real folder of the user's, never a link someone planted. The top is that of the
// mount, not of the device: a bind mount shares its file system's device, yet no rename crosses into it.
// Paths are raw bytes; keeps no state, safe from any thread.

#include <QByteArray>
#include <QtGlobal>

#include <sys/types.h>

struct statx;

class TrashFolders
{
public:
    // Where an item lies: its device and, where the kernel tells, its mount (0 when it does not).
    struct Place {
        dev_t device = 0;
        quint64 mount = 0;

        // Whether a rename can go from one to the other: the same device and, when both are told, the same mount.
        bool sameMount(const Place &other) const
        {
            return device == other.device && (mount == 0 || other.mount == 0 || mount == other.mount);
        }
    };

    // root's files/ and info/ with every missing folder above them, each private to the user; 0 or the errno.
    static int makeHomeTrash(const QByteArray &root);
    // The Trash at topdir, the top of a mount, made when missing; empty with *error set when none can be used.
    static QByteArray topTrashRoot(const QByteArray &topdir, int *error);
    // The top folder of the mount that holds folder (walking up while the mount stays the same, up to a folder
    // the kernel marks as a mount's root); empty when it cannot be found.
    static QByteArray mountTopDirectory(const QByteArray &folder);
    // The place of path, or of the nearest folder above it that can be looked at.
    static bool nearestPlace(QByteArray path, Place *place);
    // The place an item is in; for an item the user cannot look at, the nearest folder above it.
    static bool itemPlace(const QByteArray &absolute, const QByteArray &folder, Place *place);
    // The place of an entry of folderDescriptor (flags as for statx: AT_EMPTY_PATH for the folder itself).
    static bool placeAt(int folderDescriptor, const char *name, int flags, Place *place);
    // The place a look asked for STATX_MNT_ID tells.
    static Place placeOf(const struct statx &status);
};
