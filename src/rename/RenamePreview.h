#pragma once

// The preview stage of Bulk Rename: from the rules and the listing, in one pass
// over the names, the pairs, the number of renames a run would make (and of those
// that would fail for a new name that cannot be one) and the rules that change no
// name, with why. Plain values in and out; any thread.

#include "rename/RenamePair.h"
#include "rename/RenameRule.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

struct RenamePreview
{
    QList<RenamePair> pairs;
    qsizetype changedCount = 0; // changed and not excluded
    qsizetype refusedCount = 0; // of those, the ones whose new name cannot be a name
    FailureCauses::Cause refusal = FailureCauses::Cause::None; // the reason all of them share, if one
    QSet<QUuid> noEffectRuleIDs;
    // Those of noEffectRuleIDs that would change a listed name that earlier rules changed first; the others
    // match no name at all.
    QSet<QUuid> handledEarlierRuleIDs;

    // What the preview warns of when some new names cannot be used: how many, and why when they share a reason;
    // empty when all can.
    QString refusalText() const;

    // names and their NFC forms side by side, and the items listed under them where known; excluded holds NFC
    // forms.
    static RenamePreview compute(const QList<RenameRule> &rules, const QStringList &names,
                                 const QStringList &composedNames, const QSet<QString> &excluded,
                                 const QString &dateText, const QList<ItemIdentity> &identities = {});
};
