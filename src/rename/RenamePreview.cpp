/*
 * Runs every listed name through the rule chain in order and records one pair per name. Along the
 * way it counts the included changes and refusals and notes which rules ever changed a name. A
 * second pass sorts the rules that changed nothing into those matching no name and those whose
 * matches earlier rules took. refusalText turns the refusal count and any shared cause into a
 * warning line.
 */
#include "RenamePreview.h"

#include "rename/RenameRun.h"
#include "rename/RenameText.h"

#include <vector>

QString RenamePreview::refusalText() const
{
    // With no refused names there is nothing to warn of, so the text is empty.
    if (refusedCount < 1)
        return {};
    const QString count = refusedCount == 1 ? QStringLiteral("1 new name can't be used")
                                            : QStringLiteral("%1 new names can't be used").arg(refusedCount);
    // Cause None with a nonzero count means the refusals had differing causes, so every way a name
    // can fail is listed.
    if (refusal == FailureCauses::Cause::None)
        return count + QStringLiteral(": each is longer than 255 bytes, empty, \".\" or \"..\", or holds \"/\".");
    return FailureCauses::joined(count, FailureCauses::sentence(refusal, FailureCauses::Target::Elsewhere));
}

RenamePreview RenamePreview::compute(const QList<RenameRule> &rules, const QStringList &names,
                                     const QStringList &composedNames, const QSet<QString> &excluded,
                                     const QString &dateText, const QList<ItemIdentity> &identities)
{
    RenamePreview preview;
    preview.pairs.reserve(names.size());
    // A rule acts when it changes the name it is handed for at least one entry;
    // once seen, its outputs need no more comparing.
    std::vector<char> acted(size_t(rules.size()), 0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &original = names.at(i);
        QString current = original;
        for (qsizetype k = 0; k < rules.size(); ++k) {
            QString next = rules.at(k).apply(current, i, dateText);
            // Once a rule has acted, its outputs are no longer compared.
            if (!acted[size_t(k)] && !RenameText::same(next, current))
                acted[size_t(k)] = 1;
            current = std::move(next);
        }
        // A change counts only if the text differs both raw and after NFC against the listed NFC
        // form, so output that only re-normalises the same name is unchanged.
        const bool changed = current != original && RenameText::nfc(current) != composedNames.at(i);
        RenamePair pair{original, current, identities.value(i), FailureCauses::Cause::None, changed};
        if (pair.changed)
            pair.refusal = RenameRun::refusalCause(pair.renamed);
        if (pair.changed && !excluded.contains(composedNames.at(i))) {
            ++preview.changedCount;
            if (pair.refusal != FailureCauses::Cause::None) {
                // The first refusal sets the cause; any later differing cause turns it to None,
                // where it stays. Causes A, A, B give A, A, then None.
                preview.refusal = preview.refusedCount++ == 0 || preview.refusal == pair.refusal
                    ? pair.refusal
                    : FailureCauses::Cause::None;
            }
        }
        preview.pairs.append(std::move(pair));
    }
    for (qsizetype k = 0; k < rules.size(); ++k) {
        // Rules that acted, and rules with empty input, are not reported as having no effect.
        if (acted[size_t(k)] || rules.at(k).isInputEmpty())
            continue;
        preview.noEffectRuleIDs.insert(rules.at(k).id);
        // On a listed name as it is, this rule would act: the rules above it took its matches.
        for (qsizetype i = 0; k > 0 && i < names.size(); ++i) {
            if (!RenameText::same(rules.at(k).apply(names.at(i), i, dateText), names.at(i))) {
                preview.handledEarlierRuleIDs.insert(rules.at(k).id);
                break;
            }
        }
    }
    return preview;
}
