#pragma once

// The preview stage of Bulk Rename: from the rules and the listing, in one pass
// over the names, the pairs, the number of renames a run would make and the
// rules that change no name, with why. Plain values in and out; any thread.

#include "rename/RenamePair.h"
#include "rename/RenameRule.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

struct RenamePreview {
    QList<RenamePair> pairs;
    qsizetype changedCount = 0; // changed and not excluded
    QSet<QUuid> noEffectRuleIDs;
    // Those of noEffectRuleIDs that would change a listed name that earlier rules changed first; the others
    // match no name at all.
    QSet<QUuid> handledEarlierRuleIDs;

    // names and their NFC forms side by side, and the items listed under them where known; excluded holds NFC
    // forms.
    static RenamePreview compute(const QList<RenameRule> &rules, const QStringList &names,
                                 const QStringList &composedNames, const QSet<QString> &excluded,
                                 const QString &dateText, const QList<ItemIdentity> &identities = {});
};
