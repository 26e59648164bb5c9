#pragma once

// What one lstat-like look at a path tells: the item itself, never the target of a symbolic link.
// Read with statx, so the birth time comes along where the file system keeps one. Safe from any thread.

#include <QDateTime>
#include <QString>

struct FileStatus {
    enum class Kind { Regular, Directory, SymbolicLink, Other };

    bool exists = false; // false: the look failed, error says why
    int error = 0;       // errno of a failed look
    Kind kind = Kind::Other;
    qint64 size = 0;
    QDateTime modified; // UTC
    QDateTime created;  // UTC; invalid when the file system keeps no birth time
    quint64 device = 0; // as st_dev
    quint64 inode = 0;
    qint64 allocated = 0; // bytes of the blocks it holds on disk
    quint64 links = 0;    // hard links to the inode
    quint32 mode = 0;     // permission bits, 07777
    quint32 owner = 0;    // user id
    bool mountRoot = false; // the root of a mount, where the kernel marks it

    bool isDirectory() const { return exists && kind == Kind::Directory; }
    // True only when the path names nothing: an unreadable parent is not proof that an item is gone.
    bool isMissing() const;

    // No symbolic link is followed; the path is encoded with FileName.
    static FileStatus of(const QString &path);
    // The same look at whatever a symbolic link points to (a dangling link does not exist).
    static FileStatus ofTarget(const QString &path);
    // The entry of an open folder by its raw name, so a listing costs one call per item.
    static FileStatus at(int folderDescriptor, const char *name);
    // What an open descriptor (one opened with O_PATH too) names, with no lookup of a name: a folder without
    // its search bit is looked at too.
    static FileStatus ofOpen(int descriptor);
};
Q_DECLARE_TYPEINFO(FileStatus, Q_RELOCATABLE_TYPE);
