#pragma once

// The display order of a folder listing: folders first, then by the sort column in either direction, narrowed by a
// name filter. Kept as row indices into the listing, so row n is read in constant time. The order itself is made by
// computeOrder from a snapshot of the listing (its lists shared, not copied), on any thread: the owner makes it here at
// once for a small listing and on a worker for a large one, and hands the result back with adopt(). Reads the listing
// and the measured folder sizes of its owner. GUI thread.

#include "foundation/FileItem.h"
#include "foundation/ListedItem.h"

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

    // What an order is made from: every entry's name, its key for the sort column and whether it is a folder.
    struct Entry
    {
        QString name;
        qint64 key = 0;
        bool directory = false;
    };
    struct Request
    {
        SortKey sortBy = SortKey::Name;
        bool ascending = true;
        QString filterText;
        std::vector<Entry> entries;
    };
    // The indices of the entries the filter keeps, in order: a stable sort, so equal keys keep their order ascending
    // and reverse it descending. Any thread.
    static std::vector<qsizetype> computeOrder(const Request &request);
    // A listing as it is at one moment, taken at no cost (its lists are shared, not copied), for a worker to order.
    struct Snapshot
    {
        SortKey sortBy = SortKey::Name;
        bool ascending = true;
        QString filterText;
        QList<ListedItem> items;
        QString folder;
        QHash<QString, qint64> folderSizes;
    };
    static std::vector<qsizetype> computeOrder(const Snapshot &snapshot);

    // All three must outlive the order.
    ListingOrder(const QList<ListedItem> &items, const QString &folder, const QHash<QString, qint64> &folderSizes);

    SortKey sortBy() const { return m_sortBy; }
    bool ascending() const { return m_ascending; }
    QString filterText() const { return m_filterText; }
    // The setters keep the order as it is until invalidate() or adopt().
    void setSortBy(SortKey key) { m_sortBy = key; }
    void setAscending(bool ascending) { m_ascending = ascending; }
    void setFilterText(const QString &text) { m_filterText = text; }
    // The order is made again, here, on the next read.
    void invalidate();
    bool isValid() const { return m_orderValid; }

    // The listing as it is now, for computeOrder.
    Snapshot snapshot() const;
    // An order made from a request of the first listedCount items; items listed since come after it, as listed.
    void adopt(std::vector<qsizetype> order, qsizetype listedCount);
    // Items first..last were listed after the order was made: the filter's rows among them come last, as listed.
    void appendUnordered(qsizetype first, qsizetype last);

    // For a file its size; for a folder its measured size, else 0.
    qint64 sortSize(const FileItem &item) const;
    // A stable sort of list under this order, the filter left out.
    QList<FileItem> sorted(const QList<FileItem> &list) const;

    // The listing index of every row.
    const std::vector<qsizetype> &rows() const;
    qsizetype rowCount() const;
    qsizetype listingIndex(qsizetype row) const;
    // -1 when the item is not shown.
    qsizetype rowOfListingIndex(qsizetype index) const;

private:
    bool passesFilter(const QString &name) const;
    void ensureOrder() const;

    const QList<ListedItem> &m_items;
    const QString &m_folder;
    const QHash<QString, qint64> &m_folderSizes;
    SortKey m_sortBy = SortKey::Name;
    bool m_ascending = true;
    QString m_filterText;

    mutable std::vector<qsizetype> m_order;
    mutable std::vector<qsizetype> m_rowOfIndex;
    mutable bool m_orderValid = false;
    mutable bool m_rowOfIndexValid = false;
};
