#pragma once

// Which file a duplicate scan means and the size the walk found: what the reading stages check an
// opened file against, so a file replaced or changed since the walk is never taken for it.

#include <QtGlobal>

struct DuplicateCandidate {
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
};
