#pragma once

// The listing stage of Bulk Rename: the names directly inside one folder,
// without names starting with
// ".", in the code-point order of their NFC forms. Names keep their exact
// spelling. Blocking; any thread.

#include <QStringList>

class RenameListing
{
public:
    // A missing or unreadable folder gives an empty list.
    static QStringList names(const QString &folder);
};
