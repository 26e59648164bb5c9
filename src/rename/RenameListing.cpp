#include "RenameListing.h"

#include "platform/DirectoryStream.h"
#include "rename/RenameText.h"

#include <algorithm>
#include <vector>

RenameListing::Names RenameListing::list(const QString &folder, const std::function<bool()> &stopped)
{
    struct Keyed
    {
        QString key;
        QString name;
        ItemIdentity identity;
    };
    // A part at a time: a folder of a million names is never held twice over as whole entries.
    std::vector<Keyed> keyed;
    DirectoryStream stream(folder, false, stopped);
    while (!stream.atEnd()) {
        for (const DirectoryEntry &entry : stream.next(8192)) {
            if (entry.status.exists)
                keyed.push_back({RenameText::nfc(entry.name), entry.name, ItemIdentity::from(entry.status)});
        }
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.key != b.key)
            return RenameText::codePointLess(a.key, b.key);
        return RenameText::codePointLess(a.name, b.name);
    });
    Names names;
    names.names.reserve(qsizetype(keyed.size()));
    names.composed.reserve(qsizetype(keyed.size()));
    names.identities.reserve(qsizetype(keyed.size()));
    for (Keyed &entry : keyed) {
        names.names.append(std::move(entry.name));
        names.composed.append(std::move(entry.key));
        names.identities.append(entry.identity);
    }
    return names;
}
