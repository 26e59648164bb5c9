#pragma once

// One node of a scanned folder tree: size is the disk space it takes, allocated bytes as `du` counts them, for a folder
// everything below it. children is absent for files and for folders that were not opened (depth limit, unlistable,
// stopped); else at most 30, largest first. A stopped scan marks what it did not finish measuring as partial: such a
// node's size holds only what was counted before the stop and is no figure to show.

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// The names of one hard-linked file (an inode with several names) that lie in a node of the tree but in none of its
// children: a listed file itself, the files inside a folder that was not opened, those of children left out of the
// list. The tree counts each inode once, at one of its names.
struct LinkedNames
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bytes = 0; // the inode's allocated bytes
    qint32 names = 0; // how many of its names lie here
    bool counted = false; // its bytes count here
};
Q_DECLARE_TYPEINFO(LinkedNames, Q_PRIMITIVE_TYPE);

struct FileEntry
{
    QUuid id;
    QString name;
    QString path;
    qint64 size = 0;
    bool isDirectory = false;
    std::optional<QList<FileEntry>> children;
    // The item itself as the scan saw it, so an action can tell it still is that item.
    quint64 device = 0;
    quint64 inode = 0;
    QDateTime modified{};
    // For a listed folder: the entries it held, of which children keeps the largest 30.
    qsizetype itemCount = 0;
    // For a listed folder: the blocks of the folder itself, counted in size but in no child.
    qint64 ownSize = 0;
    qint64 fileSize = 0; // a file's length in bytes when scanned, for the re-check before acting on it
    // The scan was stopped before this node, or something below it, was measured.
    bool isPartial = false;
    // A folder that could not be listed (nothing in it could be read): its size is its own blocks, and it is no empty
    // folder.
    bool isUnreadable = false;
    // Sorted by device and inode; what a Trash move of a name leaves behind is told from these.
    QList<LinkedNames> linked{};
};

Q_DECLARE_METATYPE(FileEntry)
