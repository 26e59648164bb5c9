/*
 * Keeps only file sizes that at least two distinct files share. Indices are sorted by size
 * (largest first), then device, then inode, then walk index. One pass then cuts out each run of
 * equal size, drops repeated device and inode pairs, and keeps the bucket only when two or more
 * files remain.
 */
#include "DuplicateSizeBuckets.h"

#include <algorithm>
#include <numeric>

DuplicateSizeBuckets DuplicateSizeBuckets::build(const std::vector<DuplicateWalk::File> &walkFiles)
{
    // By size, then by file, so every name of one file lies next to the first it was met under.
    std::vector<int> order(walkFiles.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&walkFiles](int left, int right) {
        const DuplicateWalk::File &a = walkFiles[size_t(left)];
        const DuplicateWalk::File &b = walkFiles[size_t(right)];
        if (a.size != b.size)
            return a.size > b.size;
        if (a.device != b.device)
            return a.device < b.device;
        if (a.inode != b.inode)
            return a.inode < b.inode;
        // The index tiebreak puts the first name met of a file at the head of its run, so that
        // name is the one kept.
        return left < right;
    });

    DuplicateSizeBuckets result;
    size_t start = 0;
    while (start < order.size()) {
        const qint64 size = walkFiles[size_t(order[start])].size;
        const qsizetype first = qsizetype(result.files.size());
        size_t end = start;
        for (; end < order.size() && walkFiles[size_t(order[end])].size == size; ++end) {
            const DuplicateWalk::File &file = walkFiles[size_t(order[end])];
            if (end > start) {
                const DuplicateWalk::File &previous = walkFiles[size_t(order[end - 1])];
                if (previous.device == file.device && previous.inode == file.inode)
                    continue;
            }
            result.files.push_back(order[end]);
        }
        const qsizetype count = qsizetype(result.files.size()) - first;
        // Example: sizes 10, 5, 10, 10, where files 2 and 3 share an inode above file 0's, sort to
        // 0, 2, 3, 1. Size 10 keeps files 0 and 2 and becomes a bucket of two, while size 5 keeps
        // only file 1 and is dropped.
        if (count >= 2) {
            // Puts the bucket's files back in walk order.
            std::sort(result.files.begin() + first, result.files.end());
            result.buckets.push_back({size, first, count});
        } else {
            result.files.resize(size_t(first));
        }
        start = end;
    }
    return result;
}
