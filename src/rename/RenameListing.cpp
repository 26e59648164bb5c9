/*
 * Reads a folder's entries in batches into three parallel lists: the exact name, its NFC form and
 * the item's identity. It then sorts the three together, by NFC code-point order with the exact
 * spelling as the tiebreak.
 */
#include "RenameListing.h"

#include "foundation/PlaceInOrder.h"
#include "platform/DirectoryStream.h"
#include "rename/RenameText.h"

#include <algorithm>
#include <numeric>
#include <vector>

RenameListing::Names RenameListing::list(const QString &folder, const std::function<bool()> &stopped)
{
    // A part at a time, straight into the lists kept: a folder of a million names is never held twice over, and
    // only their places are sorted.
    Names names;
    DirectoryStream stream(folder, false, stopped);
    while (!stream.atEnd()) {
        for (const DirectoryEntry &entry : stream.next(8192)) {
            // Entries whose status says they no longer exist are skipped before any append, so the
            // three lists always stay the same length.
            if (!entry.status.exists)
                continue;
            names.composed.append(RenameText::nfc(entry.name));
            names.names.append(entry.name);
            names.identities.append(ItemIdentity::from(entry.status));
        }
    }
    std::vector<qsizetype> order(size_t(names.names.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Two spellings with the same NFC form fall back to raw code-point order, so their relative
    // order does not depend on directory order.
    std::sort(order.begin(), order.end(), [&names](qsizetype a, qsizetype b) {
        const QString &keyA = names.composed.at(a);
        const QString &keyB = names.composed.at(b);
        if (keyA != keyB)
            return RenameText::codePointLess(keyA, keyB);
        return RenameText::codePointLess(names.names.at(a), names.names.at(b));
    });
    // The same permutation is applied to each list, keeping index i pointing at one entry across
    // all three.
    placeInOrder(names.names, order);
    placeInOrder(names.composed, order);
    placeInOrder(names.identities, order);
    // Drops the spare capacity that repeated appends left behind.
    names.names.squeeze();
    names.composed.squeeze();
    names.identities.squeeze();
    return names;
}
