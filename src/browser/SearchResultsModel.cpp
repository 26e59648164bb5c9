/*
 * Holds every result in m_all and the shown rows in m_rows, which refilter rebuilds through
 * SearchKindFilter with a full model reset whenever the results or the kind change. The selection
 * is kept as a result id and not as a row, so it survives refiltering. A selected result that the
 * filter hides stays selected but appears in no row.
 */
#include "SearchResultsModel.h"

#include "browser/SearchKindFilter.h"
#include "foundation/DisplayName.h"

SearchResultsModel::SearchResultsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SearchResultsModel::setResults(const QList<SearchResult> &results)
{
    m_all = results;
    refilter();
}

void SearchResultsModel::setKind(const QString &key)
{
    // An unchanged kind skips the reset, which would otherwise drop the view's current index.
    if (key == m_kind)
        return;
    m_kind = key;
    refilter();
}

void SearchResultsModel::setSelectedId(const QUuid &id)
{
    if (id == m_selectedId)
        return;
    // The old and new rows both get dataChanged, so the tint moves; a row of −1 is skipped. Moving
    // from row 2 to row 5 emits two single-row changes.
    const int before = rowOf(m_selectedId);
    m_selectedId = id;
    for (const int row : {before, rowOf(id)}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {IsSelectedRole});
    }
}

int SearchResultsModel::rowOf(const QUuid &id) const
{
    // A null id means nothing is selected, so it matches no row, not even a result whose own id is
    // null.
    if (id.isNull())
        return -1;
    // A linear search, run on each selection change.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return row;
    }
    return -1;
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and indexes with a parent get an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SearchResult &result = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayName::of(result.name);
    case Qt::AccessibleDescriptionRole:
        return DisplayName::of(result.path);
    case PathRole:
        return result.path;
    case ResultRole:
        return QVariant::fromValue(result);
    case IdRole:
        return result.id;
    case IsSelectedRole:
        return !m_selectedId.isNull() && result.id == m_selectedId;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ResultRole, "result");
    names.insert(IdRole, "id");
    names.insert(PathRole, "path");
    names.insert(IsSelectedRole, "isSelected");
    return names;
}

void SearchResultsModel::refilter()
{
    // A reset rather than row inserts or removals, because the filtered list can differ from the
    // old one anywhere.
    beginResetModel();
    m_rows = SearchKindFilter::filter(m_all, m_kind);
    endResetModel();
}

#include "moc_SearchResultsModel.cpp"
