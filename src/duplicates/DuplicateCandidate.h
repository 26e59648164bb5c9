#pragma once

// One regular file met by the duplicate walk: which file (device, inode), its size then, and where its
// path lies in the walk's shared path bytes (paths are kept as one compact byte string, not per file).

#include <QtGlobal>

struct DuplicateCandidate {
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qsizetype pathOffset = 0;
    qsizetype pathLength = 0;
};
