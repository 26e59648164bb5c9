#pragma once

// Byte totals that stop at the 64-bit maximum instead of wrapping round to a negative size.

#include <QtGlobal>

#include <limits>

inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}
