#pragma once

// The listing stage of Bulk Rename: the names directly inside one folder,
// without names starting with
// ".", in the code-point order of their NFC forms. Names keep their exact
// spelling. Blocking; any thread.

#include "platform/ItemIdentity.h"

#include <QList>
#include <QStringList>

class RenameListing
{
public:
    // A missing or unreadable folder gives an empty list. identities, when given, gets the item under each name as
    // it was listed, in the same order.
    static QStringList names(const QString &folder, QList<ItemIdentity> *identities = nullptr);
};
