#pragma once

// The Bulk Rename preview as a list model: one row per listed name, by position. A new listing resets
// the rows; any other change (rules, exclusions) only reports changed data, so the scroll position and
// the current row stay. GUI thread.

#include <QAbstractListModel>

class BulkRenameModel;

class RenamePreviewListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // DisplayRole and RenamedRole give the names as they are, for acting on them; views draw their
    // display form (DisplayName), which the accessible text uses too.
    enum Role {
        RenamedRole = Qt::UserRole + 1,
        ChangedRole,
        ExcludedRole,
        PathRole,
        RefusedRole, // the new name cannot be used: its rename fails
    };

    explicit RenamePreviewListModel(BulkRenameModel *model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The folder joined with the name, with exactly one "/" between them.
    QString pathOf(int row) const;

private:
    BulkRenameModel *m_model;
    int m_rows = 0;
};
