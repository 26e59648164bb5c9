#pragma once

// The capacity and label of the volume that holds a path: statvfs, and the udev label link in
// /dev/disk/by-label whose device is the path's. Keeps no state; safe from any thread.

#include <QString>

#include <optional>

struct VolumeSpace
{
    qint64 total = 0;
    qint64 available = 0; // free to an unprivileged user, as df shows it
};

class Volume
{
public:
    // Nothing when the statistics cannot be read.
    static std::optional<VolumeSpace> space(const QString &path);
    // Whether the file system that holds path (or the nearest folder above it that exists) can make no new file
    // while it still has room for data: every inode is taken, so a write fails with ENOSPC though space is free.
    // False when it has no fixed number of inodes (btrfs) or cannot be looked at.
    static bool isOutOfInodes(const QString &path);
    // The device of the file system that holds path, as the mount table names it: one for a whole disk, where stat
    // gives each btrfs subvolume a device of its own. Nothing when path cannot be looked at.
    static std::optional<quint64> device(const QString &path);
    // Empty when the volume has no label or none can be found (btrfs subvolumes, containers).
    static QString label(const QString &path, const QString &labelFolder = QStringLiteral("/dev/disk/by-label"));
    // udev writes unsafe label bytes as "\xHH" in link names.
    static QString unescapeLabel(const QString &linkName);
};
