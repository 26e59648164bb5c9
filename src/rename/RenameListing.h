#pragma once

// The listing stage of Bulk Rename: the names directly inside one folder,
// without names starting with
// ".", in the code-point order of their NFC forms. Names keep their exact
// spelling. Blocking; any thread.

#include "platform/ItemIdentity.h"

#include <QList>
#include <QStringList>

#include <functional>

class RenameListing
{
public:
    // The names and, side by side, their NFC forms and the item listed under each.
    struct Names
    {
        QStringList names;
        QStringList composed;
        QList<ItemIdentity> identities;
    };

    // A missing or unreadable folder gives an empty list. stopped, when given, is asked as the folder is read: once
    // it answers true the listing ends with what it has.
    static Names list(const QString &folder, const std::function<bool()> &stopped = {});
    static QStringList names(const QString &folder) { return list(folder).names; }
};
