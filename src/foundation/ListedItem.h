#pragma once

// One entry of a folder listing kept small: its name and what one look at it told, without its path, extension or
// dates as objects of their own, so a listing of a million entries costs little more than its names. Makes the whole
// FileItem when one is asked for. A plain value; any thread.

#include "foundation/FileItem.h"
#include "platform/FileStatus.h"

#include <QList>
#include <QString>

#include <limits>

struct ListedItem
{
    QString name;
    qint64 statusSize = 0; // as looked at; a folder's FileItem shows 0
    qint64 modified = 0; // milliseconds since the epoch, UTC; UnknownTime when the look gave none
    qint64 created = 0;
    quint64 device = 0;
    quint64 inode = 0;
    quint8 flags = 0;

    static constexpr qint64 UnknownTime = std::numeric_limits<qint64>::min();

    bool isDirectory() const { return flags & Directory; }
    bool isSymlink() const { return flags & Symlink; }
    // A file's size; 0 for a folder.
    qint64 size() const { return isDirectory() ? 0 : statusSize; }
    // The modification time to sort by: UnknownTime first.
    qint64 modifiedKey() const { return modified; }

    // path is where the entry was looked at (a link to a folder is looked at through it).
    static ListedItem from(const QString &path, const QString &name, const FileStatus &status);
    // A whole item kept small: item() of its path and id gives it back as it was.
    static ListedItem of(const FileItem &item);
    // The whole item, at path (its folder joined with its name).
    FileItem item(const QString &path) const;
    FileItem item(const QString &path, const QUuid &id) const;

private:
    enum Flag : quint8 { Directory = 1, Symlink = 2, Known = 4, KnownDirectory = 8 };
};
Q_DECLARE_TYPEINFO(ListedItem, Q_RELOCATABLE_TYPE);
