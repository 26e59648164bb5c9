#pragma once

// The display order of a folder listing: folders first, then by the sort column in either direction,
// narrowed by a name filter. Kept as row indices into the listing, made again only after a change, so
// row n is read in constant time. Reads the listing and the measured folder sizes of its owner, which
// tells it when either changed. GUI thread.

#include "foundation/FileItem.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class ListingOrder
{
    Q_GADGET

public:
    enum class SortKey { Name, Size, Modified };
    Q_ENUM(SortKey)

    // The texts "Name", "Size" and "Modified"; a key is made only from exactly one of them.
    static QString sortKeyName(SortKey key);
    static std::optional<SortKey> sortKeyFromName(const QString &name);
    static QList<SortKey> sortKeys();

    // Both must outlive the order.
    ListingOrder(const QList<FileItem> &items, const QHash<QString, qint64> &folderSizes);

    SortKey sortBy() const { return m_sortBy; }
    bool ascending() const { return m_ascending; }
    QString filterText() const { return m_filterText; }
    void setSortBy(SortKey key);
    void setAscending(bool ascending);
    void setFilterText(const QString &text);
    // The order is made again on the next read.
    void invalidate();
    // A new listing: also the name sort keys are made again.
    void resetListing();

    // For a file its size; for a folder its measured size, else 0.
    qint64 sortSize(const FileItem &item) const;
    // A stable sort of list under this order, the filter left out: equal keys keep their order ascending
    // and reverse it descending.
    QList<FileItem> sorted(const QList<FileItem> &list) const;

    // The listing index of every row.
    const std::vector<qsizetype> &rows() const;
    qsizetype rowCount() const;
    const FileItem &itemAt(qsizetype row) const;
    // -1 when the item is not shown.
    qsizetype rowOfListingIndex(qsizetype index) const;
    // The shown items in order (a copy).
    QList<FileItem> shownItems() const;

private:
    std::vector<qsizetype> orderedIndices(const QList<FileItem> &list, std::vector<qsizetype> indices) const;
    void ensureOrder() const;

    const QList<FileItem> &m_items;
    const QHash<QString, qint64> &m_folderSizes;
    SortKey m_sortBy = SortKey::Name;
    bool m_ascending = true;
    QString m_filterText;

    QCollator m_collator;
    // Sort keys of items by listing index, made on the first sort by name of a listing.
    mutable std::vector<QCollatorSortKey> m_nameKeys;
    mutable std::vector<qsizetype> m_order;
    mutable std::vector<qsizetype> m_rowOfIndex;
    mutable bool m_orderValid = false;
    mutable bool m_rowOfIndexValid = false;
};
