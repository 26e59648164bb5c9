#pragma once

// The scrolling list of the Bulk Rename preview. Arrows, Home/End and Page Up/Down move the current
// row, Space toggles its check box, Enter opens the entry, the Menu key or a right click opens the row
// menu (Open, Reveal, Copy Path, Include/Exclude). Every action reads the row's name when it runs.
// A click acts only on a row's check box and never marks a row: the current-row mark is the keyboard's.
// GUI thread.

#include <QListView>
#include <QPointer>

class BulkRenameModel;
#include <QMenu>
class RenamePreviewDelegate;
class RenamePreviewListModel;

class RenamePreviewList : public QListView
{
    Q_OBJECT

public:
    RenamePreviewList(BulkRenameModel *model, RenamePreviewListModel *listModel, QWidget *parent = nullptr);

    // The row menu while it is open.
    QMenu *rowMenu() const { return m_menu; }
    void openRowMenu(int row, const QPoint &globalPosition);
    void toggleRow(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openRow(int row, bool reveal) const;

    BulkRenameModel *m_model;
    RenamePreviewListModel *m_listModel;
    RenamePreviewDelegate *m_delegate;
    QPointer<QMenu> m_menu;
};
