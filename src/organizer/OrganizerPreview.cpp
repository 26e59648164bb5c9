#include "OrganizerPreview.h"

#include "foundation/FileSystemService.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <vector>

QList<OrganizeItem> OrganizerPreview::run(const QString &sourceDirectory, const QList<OrganizerRule> &rules,
                                          const std::function<bool()> &stopped)
{
    // A part at a time: a folder of a million files is never held as whole items beside its preview.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<OrganizeItem> items;
    FileSystemService::shared().listDirectoryInParts(
        sourceDirectory, false, 8192, [&](QList<FileItem> &&part) { items.append(match(part, rules, now)); }, stopped);
    return items;
}

QList<OrganizeItem> OrganizerPreview::match(const QList<FileItem> &listing, const QList<OrganizerRule> &rules,
                                            const QDateTime &now)
{
    QList<OrganizerRule> enabled;
    for (const OrganizerRule &rule : rules) {
        if (rule.enabled)
            enabled.append(rule);
    }
    QList<OrganizeItem> items;
    if (enabled.isEmpty())
        return items;
    for (const FileItem &file : listing) {
        if (file.isDirectory)
            continue;
        for (const OrganizerRule &rule : std::as_const(enabled)) {
            if (rule.matches(file, now)) {
                items.append({file, rule});
                break;
            }
        }
    }
    return items;
}

QList<PreviewGroup> OrganizerPreview::grouped(const QList<OrganizeItem> &items)
{
    QList<PreviewGroup> groups;
    QHash<QUuid, qsizetype> indexById;
    for (const OrganizeItem &item : items) {
        auto found = indexById.constFind(item.rule.id);
        if (found == indexById.constEnd()) {
            found = indexById.insert(item.rule.id, groups.size());
            groups.append({item.rule, {}});
        }
        groups[*found].files.append(item.file);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PreviewGroup &a, const PreviewGroup &b) { return a.rule.name < b.rule.name; });
    return groups;
}

QList<FileItem> OrganizerPreview::sortedFiles(const QList<FileItem> &files, PreviewSort sort)
{
    QList<FileItem> sorted = files;
    sortFiles(sorted, sort);
    return sorted;
}

void OrganizerPreview::sortFiles(QList<FileItem> &files, PreviewSort sort)
{
    if (sort == PreviewSort::Size) {
        std::stable_sort(files.begin(), files.end(),
                         [](const FileItem &a, const FileItem &b) { return a.size > b.size; });
        return;
    }
    // Keys are made once per file; comparing keys is far cheaper than collating pairs. Case is folded
    // first so the C locale, whose collation keeps case, still sorts without regard to it.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        keys.emplace_back(collator.sortKey(files.at(i).name.toCaseFolded()), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    // The order goes to the files by moves: one file held aside at a time.
    std::vector<qsizetype> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
    keys = {};
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        FileItem held = std::move(files[qsizetype(start)]);
        size_t at = start;
        while (order[at] != qsizetype(start)) {
            files[qsizetype(at)] = std::move(files[order[at]]);
            placed[at] = true;
            at = size_t(order[at]);
        }
        files[qsizetype(at)] = std::move(held);
        placed[at] = true;
    }
}
