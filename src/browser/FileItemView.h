#pragma once

// What the File Browser's list and grid have in common, on top of QListView over a FileListModel:
// delegates paint every row or cell (no widget per item); clicks go to the FileBrowserModel's
// selection rule, double clicks open, right clicks ask for a menu without selecting; the folders that
// are on screen, and only those, get their sizes measured; an empty listing shows why it is empty.
// The keyboard works on the same selection: the list's keys of ListKeys move the current item (the
// grid by rows and columns), Enter opens it, Space shows it in the preview panel, Ctrl+Space toggles
// it, Ctrl+A selects every shown item, F2 renames, the Menu key or Shift+F10 asks for the selected
// item's menu and typing a name jumps to it. The view's own selection model mirrors the page's
// selection (it paints nothing), so screen readers hear which rows are selected. GUI thread.

#include "foundation/FileItem.h"

#include <QListView>
#include <QSet>
#include <QTimer>

#include <optional>

class FileBrowserModel;
class FileListModel;

class FileItemView : public QListView
{
    Q_OBJECT

public:
    // Rows laid out at once; the rest follow in batches of as many.
    static constexpr int LayoutBatch = 2000;
    explicit FileItemView(FileListModel *model, QWidget *parent = nullptr);

    FileListModel *listModel() const { return m_model; }
    FileBrowserModel *browser() const;

    // Where the item of path is drawn, in viewport coordinates; empty when it is not shown.
    QRect itemRect(const QString &path) const;
    // The empty-state symbol and message, or empty texts while there are rows.
    QString emptySymbol() const;
    QString emptyMessage() const;

    // The item the keyboard acts on: the current row, else the one selected item.
    std::optional<FileItem> keyboardItem() const;

Q_SIGNALS:
    void itemContextMenuRequested(const FileItem &item, const QPoint &globalPos);
    void backgroundContextMenuRequested(const QPoint &globalPos);
    // Return (or Enter) opened a folder: the page hands the keys back to its listing once it has come.
    void folderOpenedFromKeys(const QString &path);

protected:
    // The rows that may be on screen now: a cheap superset, checked against their rectangles.
    virtual std::pair<int, int> candidateRows() const = 0;
    // Whether Left and Right move between items (the grid) or are left alone (the list).
    virtual bool movesHorizontally() const = 0;

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void scheduleSizeRequests();

private:
    void requestVisibleSizes();
    void moveCurrent(QAbstractItemView::CursorAction action, const QKeyEvent *event);
    void openKeyboardMenu();
    void syncCurrentToAnchor();
    void syncItemSelection();
    FileItem itemOf(const QModelIndex &index) const;

    struct SelectionState
    {
        QSet<QString> selected;
        std::optional<QString> anchor;
    };

    FileListModel *m_model;
    QTimer m_sizeTimer;
    // The selection before the last click, given back when that click turns out to start a double click.
    std::optional<SelectionState> m_beforeClick;
};
