#pragma once

// One entry of a flat folder listing. A plain value made whole by FileSystemService; the id tells rows
// apart, but two records of one path are the same item: equality and hashing look at the path only.

#include "platform/ItemIdentity.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <functional>

struct FileItem {
    QUuid id;
    QString name;
    QString path;
    qint64 size = 0; // 0 for folders
    bool isDirectory = false;
    QDateTime modified; // distantPast() when unknown
    QDateTime created;  // distantPast() when unknown
    QString ext;        // lower case, empty when none
    bool isHidden = false;
    // A symbolic link; isDirectory says whether it leads to a folder. Measured and trashed as the link.
    bool isSymlink = false;
    // The item as listed (device and inode); unknown when it could not be looked at.
    ItemIdentity identity;

    bool operator==(const FileItem &other) const { return path == other.path; }
};
Q_DECLARE_TYPEINFO(FileItem, Q_RELOCATABLE_TYPE);

inline size_t qHash(const FileItem &item, size_t seed = 0)
{
    return qHash(item.path, seed);
}

template<>
struct std::hash<FileItem> {
    size_t operator()(const FileItem &item) const { return qHash(item.path); }
};

Q_DECLARE_METATYPE(FileItem)
