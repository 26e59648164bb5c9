#pragma once

// One file of a duplicate group. A plain value copied freely between the service and the views; rows are
// told apart by id alone.

#include <QDateTime>
#include <QString>
#include <QUuid>

struct DuplicateFileEntry {
    QUuid id;
    QString name; // last component of path
    QString path; // as the walk built it: the scan root, then "/" and one name per level
    QDateTime modified; // distantPast() when unreadable
    // The nanoseconds of modified's second: copies written within one millisecond still have an order.
    qint32 modifiedNanoseconds = 0;
    bool keep = true;   // false: marked for deletion
    // Reached only through a symbolic link that leads out of every scan folder; path is then its own. The user chose
    // the folders, not what a link in them leads to: no marking by rule ever marks it, only the user's own hand.
    bool outside = false;
    // Which file the scan read, so a deletion can tell it is still the same one.
    quint64 device = 0;
    quint64 inode = 0;
    // Its blocks and names when the scan read it: a sparse copy holds less than its size, and a copy with another
    // name (which the group never lists) keeps its blocks when this name goes.
    qint64 allocated = 0;
    quint64 links = 1;

    // The disk space moving this copy away frees.
    qint64 freeableBytes() const { return links > 1 ? 0 : allocated; }
};
