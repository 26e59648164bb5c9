/*
 * Turns pointer and key events on the result list into row signals. hitAt is the one place that
 * maps a viewport point to a row and to its Open or Reveal button, using SearchRowLayout. A press
 * records its target in m_pressed and m_pressedRow, and a release emits a button signal only when
 * it ends on that same target, so dragging off a button cancels it. The view keeps no Qt
 * selection: the current index marks the keyboard row, and rowClicked reports it.
 */
#include "SearchResultsListView.h"

#include "browser/SearchRowLayout.h"
#include "foundation/ListKeys.h"
#include "foundation/ScrollBarStyle.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

SearchResultsListView::SearchResultsListView(QWidget *parent)
    : QListView(parent)
{
    // No Qt selection is kept; rows are tinted from the model's IsSelectedRole instead.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Uniform sizes let Qt take one row's height for all rows, which matches the delegate's fixed
    // RowHeight.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Search results"));
    ScrollBarStyle::apply(this);
}

SearchResultsListView::Hit SearchResultsListView::hitAt(const QPoint &viewportPos, int *row) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return Hit::None;
    const SearchRowLayout layout(visualRect(index));
    if (layout.openButton.contains(viewportPos))
        return Hit::OpenButton;
    if (layout.revealButton.contains(viewportPos))
        return Hit::RevealButton;
    return Hit::Row;
}

void SearchResultsListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = Hit::None;
    m_pressedRow = -1;
    // Presses other than the left button are accepted without reaching QListView, so they never
    // move the current row; right clicks are handled in contextMenuEvent.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    int row = -1;
    const Hit hit = hitAt(event->position().toPoint(), &row);
    m_pressed = hit;
    m_pressedRow = row;
    // A row is selected on press, as the first click of a double click already selects it.
    if (hit == Hit::Row) {
        setCurrentIndex(model()->index(row, 0));
        Q_EMIT rowClicked(row);
    }
    event->accept();
}

void SearchResultsListView::mouseReleaseEvent(QMouseEvent *event)
{
    int row = -1;
    const Hit hit = hitAt(event->position().toPoint(), &row);
    // Only a left-button release on the same hit and the same row counts: pressing Open on row 3
    // and releasing on Open of row 4 emits nothing.
    const bool sameTarget = event->button() == Qt::LeftButton && hit == m_pressed && row == m_pressedRow;
    m_pressed = Hit::None;
    m_pressedRow = -1;
    event->accept();
    if (!sameTarget)
        return;
    if (hit == Hit::OpenButton)
        Q_EMIT openButtonClicked(row);
    else if (hit == Hit::RevealButton)
        Q_EMIT revealButtonClicked(row);
}

void SearchResultsListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    int row = -1;
    const Hit hit = hitAt(event->position().toPoint(), &row);
    event->accept();
    // A double click on a row emits only rowDoubleClicked, because the first press already
    // selected the row.
    if (event->button() != Qt::LeftButton)
        return;
    if (hit == Hit::Row) {
        Q_EMIT rowDoubleClicked(row);
    } else if (hit == Hit::OpenButton || hit == Hit::RevealButton) {
        // The second click on a button is a click of its own.
        m_pressed = hit;
        m_pressedRow = row;
    }
}

void SearchResultsListView::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // The pointing-hand cursor shows only over the two buttons.
    viewport()->setCursor(hit == Hit::OpenButton || hit == Hit::RevealButton ? Qt::PointingHandCursor
                                                                             : Qt::ArrowCursor);
    event->accept();
}

void SearchResultsListView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A keyboard-invoked menu opens for the current row at a position ListKeys computes; with no
    // current row, no menu opens.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (currentIndex().isValid())
            Q_EMIT contextMenuRequested(currentIndex().row(), ListKeys::menuPosition(this, currentIndex()));
        return;
    }
    int row = -1;
    // A mouse menu uses the row under the pointer and does not make that row current.
    hitAt(event->pos(), &row);
    if (row >= 0)
        Q_EMIT contextMenuRequested(row, event->globalPos());
}

void SearchResultsListView::focusInEvent(QFocusEvent *event)
{
    // Not QAbstractItemView's, which makes the first row current: the first Down selects it.
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the rows so anything drawn from focus is refreshed.
    viewport()->update();
}

void SearchResultsListView::makeCurrent(const QModelIndex &index)
{
    setCurrentIndex(index);
    scrollTo(index);
    Q_EMIT rowClicked(index.row());
}

void SearchResultsListView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (const auto move = ListKeys::cursorMove(event, false)) {
        const int rows = model() ? model()->rowCount() : 0;
        // With no current row, the first move key lands on row 0, or on the last row for End, so
        // End with 5 rows gives row 4. With no rows, nothing moves.
        const QModelIndex next = currentIndex().isValid() ? moveCursor(CursorAction(*move), event->modifiers())
                                 : rows == 0              ? QModelIndex()
                                 : model()->index(*move == ListKeys::Move::End ? rows - 1 : 0, 0);
        if (next.isValid())
            makeCurrent(next);
        return;
    }
    const QModelIndex current = currentIndex();
    switch (ListKeys::command(event)) {
    case ListKeys::Command::Open:
        if (current.isValid())
            Q_EMIT rowDoubleClicked(current.row());
        return;
    case ListKeys::Command::Menu:
        if (current.isValid())
            Q_EMIT contextMenuRequested(current.row(), ListKeys::menuPosition(this, current));
        return;
    default:
        break;
    }
    // Typing a name jumps to the first row that starts with it.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // keyboardSearch moves the current index itself without emitting rowClicked, so a changed
        // current row is reported through makeCurrent.
        keyboardSearch(text);
        if (currentIndex().isValid() && currentIndex() != current)
            makeCurrent(currentIndex());
        return;
    }
    // Unhandled keys are ignored so they pass on to the parent widget.
    event->ignore();
}

#include "moc_SearchResultsListView.cpp"
