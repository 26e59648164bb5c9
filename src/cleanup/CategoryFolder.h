#pragma once

// One folder of a cleanup category as its scan, its preview and its clean take it, held open by a descriptor. Its path
// may itself be a symbolic link (a cache or Downloads kept on another disk): that link is followed, never one below it.
// A category covers the folder's own file system: another one mounted below is never entered. A Trash never belongs to
// a category: the Trash of the mount whose top the folder is (".Trash-UID", ".Trash") and the home Trash, wherever it
// lies below, are left out. The folder's items are what a whole clean of it takes: its entries without those and
// without the places where another file system is mounted; a folder on the way down to the home Trash gives its own
// items instead of itself. A folder reached through a link or a mount (at its own name or a folder above it, below the
// home) is the category's only where what it leads to lies in none of the user's own folders and holds none of them;
// a category that deletes for good takes no folder reached so. Blocking; one thread at a time.

#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/MountBoundary.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class CategoryFolder
{
public:
    struct Item {
        QByteArrayList below; // the path components from the folder down to the item
        FileStatus status;    // the item itself as it was listed
    };

    // homeTrash: the home Trash's own folder (the one holding files/ and info/); empty for the Trash category.
    // deletesForGood: what the category takes is deleted, not moved to the Trash.
    static CategoryFolder open(const QString &path, const QString &homeTrash, bool deletesForGood = false);
    // The home Trash's own folder, for its files/ folder.
    static QString homeTrashOf(const QString &trashFiles);
    // What path leads to: the folder a link there points at (no link left in it), or path itself.
    static QString resolved(const QString &path);
    // Of a category's paths, those whose folders no other of them takes in, in order: a folder that is another's (a
    // link to it, a bind mount of it) or that another's walk reaches (one inside it, a bind mount of a folder inside
    // it) is left out, so a category counts, lists and cleans each file once. Of two that are one folder, the first
    // stays; a path that leads nowhere stays too (nothing is there to count).
    static QStringList distinctFolders(const QStringList &paths);
    // A name the Trash at the top of a mount takes: ".Trash", or ".Trash-" and a user id.
    static bool isMountTrashName(const QByteArray &name);

    bool isOpen() const { return m_handle.isOpen(); }
    // Why the category does not take the folder its path leads to (a line naming where it leads); empty when it does,
    // or when nothing is there.
    QString elsewhere() const { return m_elsewhere; }
    // Why it is not open: ENOENT when nothing is there, ELOOP or ENOTDIR for anything but a folder or a link to one.
    int error() const { return m_handle.error(); }
    const FolderHandle &handle() const { return m_handle; }
    FileStatus status() const { return m_status; }
    // Where the folder lies, with no link in it.
    QByteArray realPath() const { return m_realPath; }
    QByteArray realPathOf(const QByteArrayList &below) const;

    QList<Item> items() const;
    // Whether name, an entry of this folder (atTop) or of a folder below it, looked at as device and inode, is a Trash
    // no category takes.
    bool isTrash(bool atTop, const QByteArray &name, quint64 device, quint64 inode) const;
    // Whether an item met below the folder, at realPath, is where another file system is mounted.
    bool isForeign(const QByteArray &realPath, quint64 device, quint64 inode, bool mountRoot) const;

private:
    void collect(const FolderHandle &folder, QByteArrayList &below, QList<Item> &items) const;

    FolderHandle m_handle;
    QString m_elsewhere;
    FileStatus m_status;
    QByteArray m_realPath;
    bool m_isMountTop = false;
    QSet<MountBoundary::Key> m_mountsBelow;
    std::shared_ptr<const MountBoundary> m_mounts; // the table as it was read when the folder was opened
    bool m_hasHomeTrash = false;
    MountBoundary::Key m_homeTrash{0, 0};
    QByteArrayList m_toHomeTrash; // the components down to the home Trash when it lies below the folder
};
