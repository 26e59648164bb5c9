#pragma once

// The rows of the Search page: the service's results narrowed by one kind filter, in the service's
// order, plus which row (by id) is selected. At most 100 rows, so every change resets the model.
// GUI thread.

#include "browser/SearchResult.h"

#include <QAbstractListModel>
#include <QUuid>

class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ResultRole = Qt::UserRole + 1, // the SearchResult
        IdRole,
        PathRole,
        IsSelectedRole,
    };

    explicit SearchResultsModel(QObject *parent = nullptr);

    void setResults(const QList<SearchResult> &results);
    void setKind(const QString &key);
    QString kind() const { return m_kind; }
    // The tinted row; a null id selects nothing. Survives result changes: ids are never reused.
    void setSelectedId(const QUuid &id);
    QUuid selectedId() const { return m_selectedId; }

    const QList<SearchResult> &rows() const { return m_rows; }
    SearchResult resultAt(int row) const { return m_rows.value(row); }
    // -1 when no shown row has the id.
    int rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refilter();

    QList<SearchResult> m_all;
    QList<SearchResult> m_rows;
    QString m_kind = QStringLiteral("all");
    QUuid m_selectedId;
};
