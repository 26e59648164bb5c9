#pragma once

// One search hit: a plain value copied between the search worker, the service and the page.
// Every hit of every search gets a new id; rows are told apart by it alone.

#include "platform/ItemIdentity.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>

struct SearchResult {
    QUuid id;
    QString name;
    QString path;         // as find printed it
    qint64 size = 0;      // of the item itself (a folder entry, a link), 0 when unreadable
    QDateTime modified;   // distantPast() when unreadable
    bool isDirectory = false; // symbolic links followed
    QString ext;          // lower case, empty when none
    ItemIdentity identity; // the item the search found; a move to the Trash takes only that very item

    // Symbol name and six-hex-digit colour by kind; a folder always takes the folder's.
    QString icon() const;
    QString iconColor() const;
};

Q_DECLARE_METATYPE(SearchResult)
