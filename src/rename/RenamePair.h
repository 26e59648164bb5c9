#pragma once

// One row of the Bulk Rename preview: a listed name and the name the rule chain
// gives it, with the item the listing found under it.

#include "platform/ItemIdentity.h"

#include "foundation/FailureCauses.h"

#include <QString>

struct RenamePair
{
    // The small fields last, side by side: a preview of a million rows holds no padding between them.
    QString original;
    QString renamed;
    ItemIdentity listed{}; // unknown when it was not looked at
    // Why renamed cannot be a name at all (too long, or no single path component): its rename fails.
    FailureCauses::Cause refusal = FailureCauses::Cause::None;
    bool changed = false; // renamed differs from original as Unicode text (NFC)
};
Q_DECLARE_TYPEINFO(RenamePair, Q_RELOCATABLE_TYPE);
