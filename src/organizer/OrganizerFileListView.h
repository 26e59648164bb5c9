#pragma once

// The rows of one open preview group, as tall as all its rows (the results column scrolls, not the
// list). Acts on the file under the click or the current row: the check box and Space include or
// exclude, the reveal button reveals, Enter opens, the Menu key or a right click opens the row menu.
// Every action reads the file's id at the moment it happens. A click elsewhere on a row does nothing
// and leaves the current row unmarked; the mark follows the keyboard. The reveal button carries its
// help text and is a button of its row for screen readers. GUI thread.

#include "foundation/FileItem.h"
#include "foundation/RegionListView.h"

class FileOrganizerModel;
class OrganizerFileListModel;
class QMenu;

class OrganizerFileListView : public RegionListView
{
    Q_OBJECT

public:
    OrganizerFileListView(FileOrganizerModel *page, OrganizerFileListModel *rows, QWidget *parent = nullptr);

    // Fits the height to the rows.
    void fitToRows();
    // The row menu of a row, for the keyboard, the mouse and tests. The caller owns it.
    QMenu *makeMenu(int row);

    QList<Region> regions(const QModelIndex &index) const override;
    void pressRegion(const QModelIndex &index, int region) override;

Q_SIGNALS:
    // The current row moved (rect in this view's coordinates): the results column keeps it in view.
    void currentRowRectChanged(const QRect &rect);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void toggle(int row);
    static void open(const FileItem &file);
    static void reveal(const FileItem &file);

    FileOrganizerModel *m_page;
    OrganizerFileListModel *m_rows;
};
