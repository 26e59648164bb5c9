/*
 * Decides which listed items are shown and in what order. Names are filtered by a case-insensitive
 * substring, folders come before files, and each group is sorted by name, size or modification
 * time, ascending or descending. ensureOrder() computes the order on first use and caches it,
 * together with a row-of-item map, until invalidate(). snapshot() copies what the computation
 * reads, so computeOrder() can run apart from this object. adopt() installs that result and
 * appends any items listed since the snapshot in listing order. sorted() applies the same rules to
 * a plain FileItem list.
 */
#include "ListingOrder.h"

#include "foundation/DisplayLocale.h"

#include <QCollator>

#include <algorithm>
#include <limits>

QString ListingOrder::sortKeyName(SortKey key)
{
    switch (key) {
    case SortKey::Name:
        return QStringLiteral("Name");
    case SortKey::Size:
        return QStringLiteral("Size");
    case SortKey::Modified:
        return QStringLiteral("Modified");
    }
    // Reached only for a value outside the enum; an empty name matches no key in
    // sortKeyFromName().
    return {};
}

std::optional<ListingOrder::SortKey> ListingOrder::sortKeyFromName(const QString &name)
{
    // Inverse of sortKeyName() by exact, case-sensitive comparison; any other string gives
    // nullopt.
    for (SortKey key : sortKeys()) {
        if (sortKeyName(key) == name)
            return key;
    }
    return std::nullopt;
}

QList<ListingOrder::SortKey> ListingOrder::sortKeys()
{
    return {SortKey::Name, SortKey::Size, SortKey::Modified};
}

namespace {

// The order of count entries read through name(i), key(i) and directory(i): those the filter keeps, folders first,
// each group stably sorted.
template<typename Name, typename Key, typename Directory>
std::vector<qsizetype> orderOf(qsizetype count, const Name &name, const Key &key, const Directory &directory,
                               ListingOrder::SortKey sortBy, bool ascending, const QString &filterText)
{
    std::vector<qsizetype> folders;
    std::vector<qsizetype> files;
    for (qsizetype i = 0; i < count; ++i) {
        // Qt's case folding, so the filter treats letters like the name sort does and keeps accents.
        if (filterText.isEmpty() || name(i).contains(filterText, Qt::CaseInsensitive))
            (directory(i) ? folders : files).push_back(i);
    }
    // A stable sort of indices in listing order keeps equal keys in listing order, and reversing a group gives
    // exactly the descending order with equal keys reversed.
    const auto sortGroup = [ascending](std::vector<qsizetype> &group, const auto &less) {
        // With keys 5, 3, 5 at indices 0, 1, 2, ascending gives 1, 0, 2 and descending gives 2, 0,
        // 1.
        std::stable_sort(group.begin(), group.end(), less);
        if (!ascending)
            std::reverse(group.begin(), group.end());
    };
    if (sortBy == ListingOrder::SortKey::Name) {
        // A collator of its own: this may run on any thread.
        const QCollator collator = DisplayLocale::nameCollator();
        const auto less = [&collator, &name](qsizetype a, qsizetype b) {
            return collator.compare(name(a), name(b)) < 0;
        };
        sortGroup(folders, less);
        sortGroup(files, less);
    } else {
        // Keys are taken once per entry; the sorts then only compare them.
        std::vector<qint64> keys(size_t(count), 0);
        for (qsizetype i = 0; i < count; ++i)
            keys[size_t(i)] = key(i);
        const auto less = [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; };
        sortGroup(folders, less);
        sortGroup(files, less);
    }
    // Folders lead in both directions; descending only reverses the order within each group.
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

} // namespace

std::vector<qsizetype> ListingOrder::computeOrder(const Request &request)
{
    const std::vector<Entry> &entries = request.entries;
    return orderOf(
        qsizetype(entries.size()), [&entries](qsizetype i) -> const QString & { return entries[size_t(i)].name; },
        [&entries](qsizetype i) { return entries[size_t(i)].key; },
        [&entries](qsizetype i) { return entries[size_t(i)].directory; }, request.sortBy, request.ascending,
        request.filterText);
}

std::vector<qsizetype> ListingOrder::computeOrder(const Snapshot &snapshot)
{
    const QList<ListedItem> &items = snapshot.items;
    const QString &folder = snapshot.folder;
    // Folder sizes are keyed by full path: "/home" and "a" give "/home/a", and folder "/" gives
    // "/a" with no doubled slash.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const auto key = [&](qsizetype i) -> qint64 {
        const ListedItem &item = items.at(i);
        if (snapshot.sortBy == SortKey::Size)
            return item.isDirectory() ? snapshot.folderSizes.value(prefix + item.name, 0) : item.size();
        return item.modifiedKey();
    };
    return orderOf(
        items.size(), [&items](qsizetype i) -> const QString & { return items.at(i).name; }, key,
        [&items](qsizetype i) { return items.at(i).isDirectory(); }, snapshot.sortBy, snapshot.ascending,
        snapshot.filterText);
}

ListingOrder::ListingOrder(const QList<ListedItem> &items, const QString &folder,
                           const QHash<QString, qint64> &folderSizes)
    : m_items(items)
    , m_folder(folder)
    , m_folderSizes(folderSizes)
{
}

void ListingOrder::invalidate()
{
    m_orderValid = false;
    m_rowOfIndexValid = false;
}

ListingOrder::Snapshot ListingOrder::snapshot() const
{
    return Snapshot{m_sortBy, m_ascending, m_filterText, m_items, m_folder, m_folderSizes};
}

void ListingOrder::adopt(std::vector<qsizetype> order, qsizetype listedCount)
{
    m_order = std::move(order);
    m_orderValid = true;
    m_rowOfIndexValid = false;
    // Items listed after the snapshot was taken, from listedCount to the end, go after the
    // computed rows in listing order, filtered but not sorted. When none were added the loop does
    // not run.
    appendUnordered(listedCount, m_items.size() - 1);
}

void ListingOrder::appendUnordered(qsizetype first, qsizetype last)
{
    // Without a valid order there is nothing to extend: the next ensureOrder() computes every row
    // anyway.
    if (!m_orderValid)
        return;
    for (qsizetype i = first; i <= last; ++i) {
        if (passesFilter(m_items.at(i).name))
            m_order.push_back(i);
    }
    m_rowOfIndexValid = false;
}

bool ListingOrder::passesFilter(const QString &name) const
{
    return m_filterText.isEmpty() || name.contains(m_filterText, Qt::CaseInsensitive);
}

qint64 ListingOrder::sortSize(const FileItem &item) const
{
    if (!item.isDirectory)
        return item.size;
    return m_folderSizes.value(item.path, 0);
}

QList<FileItem> ListingOrder::sorted(const QList<FileItem> &list) const
{
    // Filter text and entries start empty, so every item passes, and a name sort ignores the key.
    Request request{m_sortBy, m_ascending, {}, {}};
    request.entries.reserve(size_t(list.size()));
    for (const FileItem &item : list) {
        qint64 key = 0;
        if (m_sortBy == SortKey::Size)
            key = sortSize(item);
        else if (m_sortBy == SortKey::Modified)
            key = item.modified.isValid() ? item.modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        request.entries.push_back({item.name, key, item.isDirectory});
    }
    QList<FileItem> result;
    result.reserve(list.size());
    for (qsizetype index : computeOrder(request))
        result.append(list.at(index));
    return result;
}

void ListingOrder::ensureOrder() const
{
    if (m_orderValid)
        return;
    // Computed on the calling thread on first use after invalidate(); later calls reuse it until
    // the next invalidate().
    m_order = computeOrder(snapshot());
    m_orderValid = true;
    m_rowOfIndexValid = false;
}

const std::vector<qsizetype> &ListingOrder::rows() const
{
    ensureOrder();
    return m_order;
}

qsizetype ListingOrder::rowCount() const
{
    ensureOrder();
    return qsizetype(m_order.size());
}

qsizetype ListingOrder::listingIndex(qsizetype row) const
{
    ensureOrder();
    // row must lie in 0 to rowCount() - 1; vector::at throws otherwise.
    return m_order.at(size_t(row));
}

qsizetype ListingOrder::rowOfListingIndex(qsizetype index) const
{
    ensureOrder();
    if (!m_rowOfIndexValid) {
        // Rebuilt after any change of order. Every listed item starts at -1, meaning filtered out,
        // then each row writes its number into its item's slot. With order 2, 0 over three items
        // the map is 1, -1, 0.
        m_rowOfIndex.assign(size_t(m_items.size()), -1);
        for (size_t row = 0; row < m_order.size(); ++row)
            m_rowOfIndex[size_t(m_order[row])] = qsizetype(row);
        m_rowOfIndexValid = true;
    }
    // Indices outside the listing also give -1.
    return index >= 0 && index < m_items.size() ? m_rowOfIndex[size_t(index)] : -1;
}

#include "moc_ListingOrder.cpp"
