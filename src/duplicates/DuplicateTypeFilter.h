#pragma once

// The Duplicate Finder's type chips: their keys in chip order, the lower-case extensions each stands
// for, and which groups pass. Only a group's first file decides. Plain values; any thread.

#include "duplicates/DuplicateFileGroup.h"

#include <QList>
#include <QString>
#include <QStringList>

class DuplicateTypeFilter
{
public:
    DuplicateTypeFilter() = delete;

    static const QStringList &filters(); // "all", "images", "documents", "archives", "media"
    // Empty for "all" and for an unknown key.
    static QStringList extensions(const QString &key);
    static QString chipTitle(const QString &key); // "Images"
    static bool passes(const DuplicateFileGroup &group, const QString &key);
    static QList<DuplicateFileGroup> apply(const QList<DuplicateFileGroup> &groups, const QString &key);
};
