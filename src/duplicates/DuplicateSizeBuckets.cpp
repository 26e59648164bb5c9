#include "DuplicateSizeBuckets.h"

#include <algorithm>
#include <numeric>

QList<DuplicateSizeBuckets::Bucket> DuplicateSizeBuckets::build(const std::vector<qint64> &sizes)
{
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&sizes](int left, int right) {
        return sizes[size_t(left)] != sizes[size_t(right)] ? sizes[size_t(left)] > sizes[size_t(right)]
                                                            : left < right;
    });

    QList<Bucket> buckets;
    size_t start = 0;
    while (start < order.size()) {
        size_t end = start + 1;
        const qint64 size = sizes[size_t(order[start])];
        while (end < order.size() && sizes[size_t(order[end])] == size)
            ++end;
        if (end - start >= 2) {
            Bucket bucket;
            bucket.size = size;
            bucket.files.reserve(qsizetype(end - start));
            for (size_t i = start; i < end; ++i)
                bucket.files.append(order[i]);
            buckets.append(std::move(bucket));
        }
        start = end;
    }
    return buckets;
}
