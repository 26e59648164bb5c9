#pragma once

// Files whose whole contents are equal: one size and one SHA-256 content key. A plain value; the scan
// makes a fresh id for every group, and operations find a group by it.

#include "duplicates/DuplicateFileEntry.h"

#include <QList>
#include <QString>
#include <QUuid>

struct DuplicateFileGroup {
    QUuid id;
    QString hash; // 64 lower-case hex digits
    qint64 size = 0; // bytes of one copy
    QList<DuplicateFileEntry> files; // in the order the walk met them

    // The most disk space that removing every copy but one in the scan folders frees: what each of those copies
    // frees, but the least of them, that copy being kept. Copies outside the scan folders count for nothing.
    // Counted in blocks, not file sizes; it saturates instead of overflowing.
    qint64 wastedBytes() const;
    // The copies in the scan folders beyond the first: what marking by rule marks, and the badge counts.
    qsizetype extraCopies() const;
    // Keeps the first copy in the scan folders and marks the others; every copy outside them is kept.
    void markAllButFirst();
    // The fewest and most bytes on disk one copy holds; both 0 without files.
    qint64 leastAllocated() const;
    qint64 mostAllocated() const;
    // The lower-cased extension of the first file's name; empty when it has none or there are no files.
    QString fileExtension() const;
    // The symbol name that stands for the kind of the group's files, chosen by fileExtension().
    QString fileKindIcon() const;
};
