#pragma once

// One file of a category's preview, with what the listing saw of it, so a clean can tell whether the
// item is still the one the user chose (same device, inode, size and modification time). A plain value.

#include <QDateTime>
#include <QString>

struct CleanupPreviewEntry {
    QString name; // the last path component
    qint64 size = 0;
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    QDateTime modified;
};
