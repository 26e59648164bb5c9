#pragma once

// One file or folder of an installed application's or a ghost group's Library items. A plain value.

#include "platform/ItemIdentity.h"

#include <QString>
#include <QUuid>

struct AssociatedFile {
    QUuid id;
    QString path;
    QString category; // "Cache", "Preferences", "Support", "Container" or "Other"
    qint64 size = 0;
    bool selected = true;
    // An item that may be another installed app's data (an installed app's item, or a leftover, that resembles
    // one): offered unticked, with the ghost scan's "looks installed" badge.
    bool looksInstalled = false;
    // An item whose owner nobody can tell while a place that may hold apps cannot be read: offered unticked, the
    // line over the list saying which place and why.
    bool ownerUnknown = false;
    ItemIdentity identity; // as the scan saw it

    static AssociatedFile make(const QString &path, const QString &category, qint64 size,
                               const ItemIdentity &identity);
};
