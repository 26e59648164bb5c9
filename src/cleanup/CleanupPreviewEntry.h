#pragma once

// One file of a category's preview. bytes is the figure shown, summed and counted: the blocks the file
// holds on disk, as its category row measures them (a sparse file counts what it holds). The rest is what
// the listing saw of it, so a clean can tell whether the item is still the one the user chose (same
// device, inode, apparent size and modification time). A plain value.

#include <QDateTime>
#include <QString>

struct CleanupPreviewEntry {
    QString name; // the last path component
    qint64 bytes = 0; // allocated
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 apparentSize = 0; // identity only, never shown or counted
    QDateTime modified;
};
