#pragma once

// The File Browser's listing as a Qt list model for list and grid views: one row per shown item in
// display order, one column, the name as its text and every other part of the row as a role of its own.
// One cell per row is also what assistive technology reads: a row is one child named after its item, with
// its kind, size and date as the description. Reads everything from a FileBrowserModel and follows its
// signals: a new listing or filter resets, a new sort order is a layout change that keeps persistent indexes
// on their items, a measured folder updates its row's size. Nothing here costs more than one pass over the
// rows. GUI thread only.

#include "browser/FileBrowserModel.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <functional>
#include <vector>

class FileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ItemRole = Qt::UserRole + 1, // the FileItem
        PathRole,
        SymbolRole, // a SymbolIcon name
        SymbolColorRole, // a Theme colour
        IsDirectoryRole,
        IsHiddenRole, // hidden flag, or a name starting with "."
        IsSelectedRole,
        IsCalculatingRole, // a folder whose size is being measured
        IsLinkRole, // a symbolic link, drawn with a link mark
        SizeTextRole, // the size column's text
        SizeColorRole, // its Theme colour: dimmer while a folder's size is unknown
        ModifiedTextRole, // the modification date in words
    };

    explicit FileListModel(FileBrowserModel *browser, QObject *parent = nullptr);

    FileBrowserModel *browser() const { return m_browser; }

    // Relative dates are counted to this clock's time; the system clock unless set.
    void setClock(std::function<QDateTime()> clock);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Invalid when the path is not shown.
    QModelIndex indexOfPath(const QString &path) const;

private:
    void resetRows();
    void appendRows(qsizetype first, qsizetype last);
    void reorderRows();
    void updateSize(const QString &path);
    void updateItem(const QString &path);
    void updateSelection();
    std::vector<qsizetype> shownRows() const;
    // What a screen reader says after the name: "Text File, 4 KB, modified Today".
    QString description(const FileItem &item) const;

    QPointer<FileBrowserModel> m_browser;
    // The listing index of each row as the views last saw them, so a new order can move persistent
    // indexes.
    std::vector<qsizetype> m_rows;
    std::function<QDateTime()> m_clock;
};
