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

struct FileEntry {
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
};

Q_DECLARE_METATYPE(FileEntry)
