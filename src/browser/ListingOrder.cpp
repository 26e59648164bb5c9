#include "ListingOrder.h"

#include "foundation/DisplayLocale.h"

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
    return {};
}

std::optional<ListingOrder::SortKey> ListingOrder::sortKeyFromName(const QString &name)
{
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

ListingOrder::ListingOrder(const QList<FileItem> &items, const QHash<QString, qint64> &folderSizes)
    : m_items(items)
    , m_folderSizes(folderSizes)
    , m_collator(DisplayLocale::nameCollator())
{
}

void ListingOrder::setSortBy(SortKey key)
{
    m_sortBy = key;
    invalidate();
}

void ListingOrder::setAscending(bool ascending)
{
    m_ascending = ascending;
    invalidate();
}

void ListingOrder::setFilterText(const QString &text)
{
    m_filterText = text;
    invalidate();
}

void ListingOrder::invalidate()
{
    m_orderValid = false;
    m_rowOfIndexValid = false;
}

void ListingOrder::resetListing()
{
    m_nameKeys.clear();
    invalidate();
}

qint64 ListingOrder::sortSize(const FileItem &item) const
{
    if (!item.isDirectory)
        return item.size;
    return m_folderSizes.value(item.path, 0);
}

std::vector<qsizetype> ListingOrder::orderedIndices(const QList<FileItem> &list, std::vector<qsizetype> indices) const
{
    std::vector<qsizetype> folders;
    std::vector<qsizetype> files;
    for (qsizetype index : indices)
        (list.at(index).isDirectory ? folders : files).push_back(index);

    // Keys are taken once per item; the sorts then only compare them. A stable sort of indices in
    // listing order keeps equal keys in listing order, and reversing a group gives exactly the
    // descending order with equal keys reversed.
    const auto sortGroup = [this](std::vector<qsizetype> &group, const auto &less) {
        std::stable_sort(group.begin(), group.end(), less);
        if (!m_ascending)
            std::reverse(group.begin(), group.end());
    };
    switch (m_sortBy) {
    case SortKey::Name: {
        if (&list == &m_items && m_nameKeys.size() != size_t(m_items.size())) {
            m_nameKeys.clear();
            m_nameKeys.reserve(m_items.size());
            for (const FileItem &item : m_items)
                m_nameKeys.push_back(m_collator.sortKey(item.name));
        }
        if (&list == &m_items) {
            const auto less = [this](qsizetype a, qsizetype b) { return m_nameKeys[a].compare(m_nameKeys[b]) < 0; };
            sortGroup(folders, less);
            sortGroup(files, less);
        } else {
            const auto less = [this, &list](qsizetype a, qsizetype b) {
                return m_collator.compare(list.at(a).name, list.at(b).name) < 0;
            };
            sortGroup(folders, less);
            sortGroup(files, less);
        }
        break;
    }
    case SortKey::Size:
    case SortKey::Modified: {
        std::vector<qint64> keys(list.size(), 0);
        for (qsizetype index : indices) {
            const FileItem &item = list.at(index);
            if (m_sortBy == SortKey::Size)
                keys[index] = sortSize(item);
            else
                keys[index] = item.modified.isValid() ? item.modified.toMSecsSinceEpoch()
                                                      : std::numeric_limits<qint64>::min();
        }
        const auto less = [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; };
        sortGroup(folders, less);
        sortGroup(files, less);
        break;
    }
    }
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

QList<FileItem> ListingOrder::sorted(const QList<FileItem> &list) const
{
    std::vector<qsizetype> indices(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        indices[i] = i;
    QList<FileItem> result;
    result.reserve(list.size());
    for (qsizetype index : orderedIndices(list, std::move(indices)))
        result.append(list.at(index));
    return result;
}

void ListingOrder::ensureOrder() const
{
    if (m_orderValid)
        return;
    std::vector<qsizetype> shown;
    shown.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Qt's case folding, so the filter treats letters like the name sort does and keeps accents.
        if (m_filterText.isEmpty() || m_items.at(i).name.contains(m_filterText, Qt::CaseInsensitive))
            shown.push_back(i);
    }
    m_order = orderedIndices(m_items, std::move(shown));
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

const FileItem &ListingOrder::itemAt(qsizetype row) const
{
    ensureOrder();
    return m_items.at(m_order.at(size_t(row)));
}

qsizetype ListingOrder::rowOfListingIndex(qsizetype index) const
{
    ensureOrder();
    if (!m_rowOfIndexValid) {
        m_rowOfIndex.assign(size_t(m_items.size()), -1);
        for (size_t row = 0; row < m_order.size(); ++row)
            m_rowOfIndex[size_t(m_order[row])] = qsizetype(row);
        m_rowOfIndexValid = true;
    }
    return index >= 0 && index < m_items.size() ? m_rowOfIndex[size_t(index)] : -1;
}

QList<FileItem> ListingOrder::shownItems() const
{
    ensureOrder();
    QList<FileItem> shown;
    shown.reserve(qsizetype(m_order.size()));
    for (qsizetype index : m_order)
        shown.append(m_items.at(index));
    return shown;
}

#include "moc_ListingOrder.cpp"
