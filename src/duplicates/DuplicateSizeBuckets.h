#pragma once

// Second stage of a duplicate scan: the files that share their size with at least one other file,
// one bucket per size. Only these can have a duplicate, so only these are ever opened.

#include <QList>
#include <QtGlobal>

#include <vector>

class DuplicateSizeBuckets
{
public:
    struct Bucket {
        qint64 size = 0;
        QList<int> files; // indices into the sizes given, ascending (the walk's order)
    };

    // Largest size first, so the longest reads start early and equal wasted sizes have a fixed order.
    static QList<Bucket> build(const std::vector<qint64> &sizes);
};
