#pragma once

// Deletes one item for good. No symbolic link is ever followed: a link is removed, never its target,
// and folders are emptied depth first through descriptors. A folder the user owns but cannot write or
// enter is made writable first, so a read-only tree (a package cache) still goes. Blocking; any thread.

#include <QString>

class TreeRemover
{
public:
    struct Outcome {
        bool ok = false;
        int errorCode = 0; // errno of the first failure
        QString message;
    };

    // Nothing at the path counts as removed.
    static Outcome remove(const QString &path);
};
