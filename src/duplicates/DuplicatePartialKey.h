#pragma once

// Third stage of a duplicate scan, for files larger than FullReadLimit: a key over the first and last
// EdgeLength bytes and the size. Files whose keys differ differ in content, so only files that share a
// key are read in full; equal keys prove nothing. Runs on the caller's thread.

#include "duplicates/DuplicateCandidate.h"

#include <QByteArray>

class DuplicatePartialKey
{
public:
    static constexpr qint64 FullReadLimit = 1048576;
    static constexpr qint64 EdgeLength = 8192;

    // Whether a file of this size needs a partial key before its full hash.
    static bool applies(qint64 size) { return size > FullReadLimit; }

    // 32 bytes; empty when the file cannot be opened or read, is no longer the file the walk met, or
    // no longer has the walk's size.
    static QByteArray compute(const QByteArray &path, const DuplicateCandidate &file);
};
