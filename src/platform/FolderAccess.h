#pragma once

// Whether a folder can be listed, for the access probe: a missing folder, one that lists, and one
// that exists but refuses its listing (permissions, or not a folder at all). Callable from any thread.

#include <QString>

class FolderAccess
{
public:
    enum class State { Missing, Listable, Unlistable };

    static State probe(const QString &path);
};
