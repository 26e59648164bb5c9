#pragma once

// The bytes an item occupies on disk as `du` counts them (allocated blocks, the folder itself and all
// it holds, a file with several hard links once), measured in process. No symbolic link is followed.
// Blocking; any thread.

#include <QString>

class AllocatedSize
{
public:
    // 0 when nothing is at the path; unreadable parts of a tree count as far as they can be seen.
    static qint64 of(const QString &path);
};
