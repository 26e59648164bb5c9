#pragma once

// The Disk Analyzer's contents rows, as tall as all of them: the page's scroll area does the scrolling.
// A click on a row opens it, on its reveal button reveals it; arrows, Home, End and Page Up/Down move
// the current row, Enter opens it and the Menu key opens its menu. GUI thread.

#include <QListView>

class AnalyzerEntriesList : public QListView
{
    Q_OBJECT

public:
    explicit AnalyzerEntriesList(QWidget *parent = nullptr);

    enum class Hit { None, Row, RevealButton };
    Hit hitAt(const QPoint &viewportPos, int *row = nullptr) const;

    // Takes the height of all rows; call after the rows changed.
    void fitRows();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The list never scrolls itself: it is as tall as its rows, and the page's scroll area follows them.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void rowActivated(int row);
    void revealClicked(int row);
    void contextMenuRequested(int row, const QPoint &globalPos);
    // The current row moved by keyboard; its rectangle in this widget's coordinates.
    void currentRowMoved(const QRect &rect);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void moveCurrent(int row);

    Hit m_pressed = Hit::None;
    int m_pressedRow = -1;
};
