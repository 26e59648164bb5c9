#pragma once

// The scrolling list of Search result rows. Turns pointer and key input into row requests: a click
// or the list keys of ListKeys select, a double click or Enter opens, the two buttons at the row's end
// open or reveal, a right click, the Menu key or Shift+F10 asks for the row's menu. GUI thread.

#include <QListView>

class SearchResultsListView : public QListView
{
    Q_OBJECT

public:
    explicit SearchResultsListView(QWidget *parent = nullptr);

    // Where a point of the viewport falls.
    enum class Hit { None, Row, OpenButton, RevealButton };
    Hit hitAt(const QPoint &viewportPos, int *row = nullptr) const;

Q_SIGNALS:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void openButtonClicked(int row);
    void revealButtonClicked(int row);
    void contextMenuRequested(int row, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void makeCurrent(const QModelIndex &index);

    Hit m_pressed = Hit::None;
    int m_pressedRow = -1;
};
