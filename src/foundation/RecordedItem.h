#pragma once

// What a record keeps of an item it acted on, so a later step (an undo) acts only on that very item:
// its device and inode, and for a file also its size and modification time. A plain value.

#include "platform/FileStatus.h"

#include <QDateTime>
#include <QString>

struct RecordedItem {
    bool known = false; // false: the item could not be looked at when it was recorded
    bool isDirectory = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QDateTime modified{};

    // The item at path itself, never what a link points to.
    static RecordedItem of(const QString &path);

    // True only for the recorded item, a file also unchanged.
    bool matches(const FileStatus &now) const;

    bool operator==(const RecordedItem &other) const = default;
};
