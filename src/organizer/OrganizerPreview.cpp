/*
 * Builds a folder's preview and sorts it. run reads the folder in parts through FileSystemService
 * and gives each part to match. It appends each matched file to its rule's group with a running
 * order number. places later flattens the groups back into that order as group and index pairs,
 * and item or items rebuild full OrganizeItems from them. sortInPlace serves both plain file lists
 * and group entries.
 */
#include "OrganizerPreview.h"

#include "foundation/FileSystemService.h"
#include "foundation/PlaceInOrder.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

template<typename Item, typename Name, typename Size>
void sortInPlace(QList<Item> &files, PreviewSort sort, Name name, Size size)
{
    // Size sorts largest first. The sort is stable, so equal sizes keep their current order.
    if (sort == PreviewSort::Size) {
        std::stable_sort(files.begin(), files.end(), [&](const Item &a, const Item &b) { return size(a) > size(b); });
        return;
    }
    // Keys are made once per file; comparing keys is far cheaper than collating pairs. Case is folded
    // first so the C locale, whose collation keeps case, still sorts without regard to it.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        keys.emplace_back(collator.sortKey(name(files.at(i)).toCaseFolded()), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    // order[i] is the old index of the item that belongs at place i. For example, names "b", "A",
    // "c" give order 1, 0, 2.
    std::vector<qsizetype> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
    // The keys are released before the files are moved, so the two are not held at once.
    keys = {};
    placeInOrder(files, order);
}

} // namespace

QList<PreviewGroup> OrganizerPreview::run(const QString &sourceDirectory, const QList<OrganizerRule> &rules,
                                          const std::function<bool()> &stopped)
{
    // A part at a time, each matched file kept small at once: a folder of a million files is never held as whole
    // items, nor twice.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString prefix = PreviewGroup::prefixOf(sourceDirectory);
    // One id base per run, shared by the groups of that run.
    const QUuid idBase = QUuid::createUuid();
    QList<PreviewGroup> groups;
    QHash<QUuid, qsizetype> indexById;
    // Counts matched files across parts, so order follows the listing from the first part to the
    // last.
    quint32 order = 0;
    FileSystemService::shared().listDirectoryInParts(
        sourceDirectory, false, 8192,
        [&](QList<FileItem> &&part) {
            for (const OrganizeItem &item : match(part, rules, now)) {
                auto found = indexById.constFind(item.rule.id);
                if (found == indexById.constEnd()) {
                    // A rule's first matched file creates its group and records where the group
                    // sits in groups.
                    found = indexById.insert(item.rule.id, groups.size());
                    groups.append({item.rule, prefix, idBase, {}});
                }
                groups[*found].entries.append({ListedItem::of(item.file), order++});
            }
        },
        stopped);
    // Frees the spare capacity that appending left.
    for (PreviewGroup &group : groups)
        group.entries.squeeze();
    // QString's operator< compares code units, so "Zebra" comes before "apple". The sort is
    // stable, so equal names keep their first-seen order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PreviewGroup &a, const PreviewGroup &b) { return a.rule.name < b.rule.name; });
    return groups;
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
    // With no enabled rule, no file can match.
    if (enabled.isEmpty())
        return items;
    for (const FileItem &file : listing) {
        if (file.isDirectory)
            continue;
        // Rules are tried in the given order, and the first that matches takes the file.
        for (const OrganizerRule &rule : std::as_const(enabled)) {
            if (rule.matches(file, now)) {
                items.append({file, rule});
                break;
            }
        }
    }
    return items;
}

QList<OrganizerPreview::Place> OrganizerPreview::places(const QList<PreviewGroup> &groups,
                                                        const std::function<bool(const QUuid &)> &included)
{
    QList<Place> places;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const PreviewGroup &group = groups.at(g);
        for (qsizetype i = 0; i < group.size(); ++i) {
            // An empty included keeps every file.
            if (!included || included(group.fileId(i)))
                places.append({g, i});
        }
    }
    const auto orderOf = [&groups](const Place &place) { return groups.at(place.group).entries.at(place.index).order; };
    // Orders from one run are unique, so an unstable sort is enough. For example, group A with
    // orders 0 and 2 and group B with order 1 give (A,0), (B,0), (A,1).
    std::sort(places.begin(), places.end(),
              [&orderOf](const Place &a, const Place &b) { return orderOf(a) < orderOf(b); });
    return places;
}

OrganizeItem OrganizerPreview::item(const QList<PreviewGroup> &groups, const Place &place)
{
    const PreviewGroup &group = groups.at(place.group);
    return {group.file(place.index), group.rule};
}

QList<OrganizeItem> OrganizerPreview::items(const QList<PreviewGroup> &groups, const QList<Place> &places)
{
    QList<OrganizeItem> items;
    items.reserve(places.size());
    for (const Place &place : places)
        items.append(item(groups, place));
    return items;
}

QList<FileItem> OrganizerPreview::sortedFiles(const QList<FileItem> &files, PreviewSort sort)
{
    QList<FileItem> sorted = files;
    sortFiles(sorted, sort);
    return sorted;
}

void OrganizerPreview::sortFiles(QList<FileItem> &files, PreviewSort sort)
{
    sortInPlace(
        files, sort, [](const FileItem &file) -> const QString & { return file.name; },
        [](const FileItem &file) { return file.size; });
}

void OrganizerPreview::sortGroup(PreviewGroup &group, PreviewSort sort)
{
    // The same sort over entries, reading name and size through the listed item.
    sortInPlace(
        group.entries, sort, [](const PreviewGroup::Entry &entry) -> const QString & { return entry.listed.name; },
        [](const PreviewGroup::Entry &entry) { return entry.listed.size(); });
}
