#pragma once

// The file rows of one category's preview, painted by one delegate: check box, "doc" symbol, name and
// path shortened in the middle, size and a reveal button. A click toggles the row's file (the reveal
// button only reveals), Space toggles, Enter opens, the Menu key or a right click opens the row menu.
// As tall as its rows: the page's scroll area scrolls it. The reveal button carries its help text and is
// a button of its row for screen readers. GUI thread.

#include "foundation/RegionListView.h"

class CleanupFileListModel;

class CleanupFileListView : public RegionListView
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 38;

    explicit CleanupFileListView(CleanupFileListModel *model, QWidget *parent = nullptr);

    // Where the reveal button of a row drawn in rect sits.
    static QRect revealRect(const QRect &rowRect);
    // The row's menu; exec() is left to the caller so tests can read and trigger it.
    QMenu *makeContextMenu(int row, QWidget *parent);

    QSize sizeHint() const override;
    QList<Region> regions(const QModelIndex &index) const override;
    void pressRegion(const QModelIndex &index, int region) override;

Q_SIGNALS:
    void toggleRequested(const QString &path);
    void revealRequested(const QString &path);
    void openRequested(const QString &path);
    void copyRequested(const QString &path);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Page Up and Page Down move by the rows on screen, not by the list's own (full) height.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    CleanupFileListModel *m_model;
};
