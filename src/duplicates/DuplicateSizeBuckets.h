#pragma once

// Second stage of a duplicate scan: the files that share their size with at least one other file,
// one bucket per size. Only these can have a duplicate, so only these are ever opened. A file the walk
// listed more than once (reached twice, or by two hard links) counts once, where it was first met:
// two names of one file are no duplicates, and deleting one would free nothing.

#include "duplicates/DuplicateWalk.h"

#include <vector>

class DuplicateSizeBuckets
{
public:
    struct Bucket {
        qint64 size = 0;
        qsizetype first = 0; // the bucket's files are files[first] .. files[first + count - 1]
        qsizetype count = 0;
    };

    // Largest size first, so the longest reads start early and equal wasted sizes have a fixed order.
    std::vector<Bucket> buckets;
    // Indices into the walk's files, bucket after bucket, each bucket in the walk's order.
    std::vector<int> files;

    static DuplicateSizeBuckets build(const std::vector<DuplicateWalk::File> &walkFiles);
};
