#pragma once

// Which item was seen at a path, taken without following links: its device and inode, and for anything
// but a folder also its size and modification time. A later step compares it with what is there right
// before acting, so an item replaced or changed meanwhile is never acted on in its place. A plain value.

#include "platform/FileStatus.h"

#include <QDateTime>
#include <QString>

struct ItemIdentity
{
    enum class Match : quint8 {
        SameItem, // a folder stays itself while its entries change
        Unchanged, // a folder must also keep its size and modification time, as a file does
    };

    // The small fields side by side: lists of a million identities hold no padding between them.
    bool known = false; // false: the item could not be looked at, and nothing matches it
    bool isDirectory = false;
    Match match = Match::SameItem;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QDateTime modified{};

    static ItemIdentity of(const QString &path, Match match = Match::SameItem);
    static ItemIdentity from(const FileStatus &status, Match match = Match::SameItem);

    bool matches(const FileStatus &now) const;

    bool operator==(const ItemIdentity &other) const = default;
};
Q_DECLARE_TYPEINFO(ItemIdentity, Q_RELOCATABLE_TYPE);
