#include "RenameListing.h"

#include "foundation/FileSystemService.h"
#include "rename/RenameText.h"

#include <algorithm>
#include <vector>

QStringList RenameListing::names(const QString &folder, QList<ItemIdentity> *identities)
{
    const QList<FileItem> items = FileSystemService::shared().listDirectory(folder, false);
    struct Keyed {
        QString key;
        QString name;
        ItemIdentity identity;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (const FileItem &item : items) {
        if (!item.name.startsWith(u'.'))
            keyed.push_back({RenameText::nfc(item.name), item.name, item.identity});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.key != b.key)
            return RenameText::codePointLess(a.key, b.key);
        return RenameText::codePointLess(a.name, b.name);
    });
    QStringList names;
    names.reserve(qsizetype(keyed.size()));
    if (identities) {
        identities->clear();
        identities->reserve(qsizetype(keyed.size()));
    }
    for (Keyed &entry : keyed) {
        names.append(std::move(entry.name));
        if (identities)
            identities->append(entry.identity);
    }
    return names;
}
