#pragma once

// Which item a scan saw at a path: device, inode, size and modification time, taken without following
// links. A removal compares it with the item found right before moving, so an item replaced or changed
// since the scan is never moved in its place. A plain value.

#include "platform/FileStatus.h"

#include <QDateTime>
#include <QString>

struct ItemIdentity {
    bool known = false; // false: the scan could not look at the item
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QDateTime modified;

    static ItemIdentity of(const QString &path);
    static ItemIdentity from(const FileStatus &status);

    // True only for the very item the scan saw, unchanged.
    bool matches(const FileStatus &now) const;

    bool operator==(const ItemIdentity &other) const = default;
};
