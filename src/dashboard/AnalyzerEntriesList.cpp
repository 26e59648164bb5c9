/*
 * Sizes a list view to the full height of its rows and turns mouse and keyboard input into row
 * signals, so that an outer scroll area does all scrolling. hitAt maps a viewport point through
 * the delegate's column geometry to a row and a part of it (the row body or its reveal button). A
 * press records that part and row, and the release emits rowActivated or revealClicked only when
 * it lands on the same part of the same row. Keys move the current row through moveCurrent, which
 * clamps the target and reports the new row's rectangle. Selection is off: the current index alone
 * marks the keyboard row.
 */
#include "AnalyzerEntriesList.h"

#include "dashboard/AnalyzerEntryDelegate.h"
#include "foundation/ListKeys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// How far Page Up and Page Down move the current row.
constexpr int PageRows = 5;

} // namespace

AnalyzerEntriesList::AnalyzerEntriesList(QWidget *parent)
    : QListView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Uniform sizes hold because the delegate gives every row the same height, Pitch.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed vertical policy, together with fitRows, keeps the widget exactly as tall as its
    // rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setItemDelegate(new AnalyzerEntryDelegate(this));
    setAccessibleName(QStringLiteral("Contents"));
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

// Every row takes Pitch (65) but the last row drops its trailing gap and divider (21). For 3 rows
// that is 3*65 - 21 = 174. The width of 200 is only nominal, because the horizontal policy is
// Expanding.
QSize AnalyzerEntriesList::sizeHint() const
{
    const int rows = model() ? model()->rowCount() : 0;
    // The last row has no divider below it.
    const int height = rows == 0
        ? 0
        : rows * AnalyzerEntryDelegate::Pitch - (AnalyzerEntryDelegate::Pitch - AnalyzerEntryDelegate::RowHeight);
    return {200, height};
}

QSize AnalyzerEntriesList::minimumSizeHint() const
{
    // Minimum width 0 lets the list shrink sideways, while its height never drops below that of
    // all the rows.
    return {0, sizeHint().height()};
}

// The view's auto-scroll calls this when the current index changes. Doing nothing keeps the list's
// own scroll offset at zero.
void AnalyzerEntriesList::scrollTo(const QModelIndex &, ScrollHint)
{
}

void AnalyzerEntriesList::fitRows()
{
    // updateGeometry makes the layout read the new height after a model reset.
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

AnalyzerEntriesList::Hit AnalyzerEntriesList::hitAt(const QPoint &viewportPos, int *row) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return Hit::None;
    const AnalyzerEntryDelegate::Columns columns = AnalyzerEntryDelegate::columns(visualRect(index));
    // Only the top RowHeight of each Pitch is content. A point in the gap or on the divider below
    // a row, such as y = 50 inside a 65-high row, yields None and row -1, so clicks between rows
    // do nothing.
    if (!columns.content.contains(viewportPos)) {
        if (row)
            *row = -1;
        return Hit::None;
    }
    return columns.reveal.contains(viewportPos) ? Hit::RevealButton : Hit::Row;
}

bool AnalyzerEntriesList::event(QEvent *event)
{
    // Backspace belongs to the page (one folder up), not to the list's type-ahead search.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ignoring the override while returning true keeps QListView from claiming Backspace, so
        // the key reaches the shortcut system.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
            event->ignore();
            return true;
        }
    }
    return QListView::event(event);
}

void AnalyzerEntriesList::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    // Only a left press records a target. Any other button stores None, which no release can
    // match.
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint(), &row) : Hit::None;
    m_pressedRow = row;
    // The row becomes current on press, so the keyboard continues from the row last clicked.
    if (row >= 0)
        setCurrentIndex(model()->index(row, 0));
    // The base press handler is not called, so QListView's own press handling never runs.
    event->accept();
}

void AnalyzerEntriesList::mouseReleaseEvent(QMouseEvent *event)
{
    int row = -1;
    const Hit hit = hitAt(event->position().toPoint(), &row);
    // A click counts only when the release hits the same part of the same row. For example, a
    // press on row 2's reveal button followed by a release on row 2's name emits nothing.
    const bool same = event->button() == Qt::LeftButton && hit != Hit::None && hit == m_pressed && row == m_pressedRow;
    // The press state is cleared before any signal goes out.
    m_pressed = Hit::None;
    m_pressedRow = -1;
    event->accept();
    if (!same)
        return;
    if (hit == Hit::RevealButton)
        Q_EMIT revealClicked(row);
    else
        Q_EMIT rowActivated(row);
}

void AnalyzerEntriesList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Rows act on one click; the second click of a double click is a press of its own.
    mousePressEvent(event);
}

void AnalyzerEntriesList::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // Hand cursor over row content, arrow in the gaps between rows.
    viewport()->setCursor(hit == Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QListView::mouseMoveEvent(event);
}

void AnalyzerEntriesList::contextMenuEvent(QContextMenuEvent *event)
{
    int row = -1;
    // From the mouse, the menu is for the row under the pointer. From the keyboard, it is for the
    // current row.
    if (event->reason() == QContextMenuEvent::Mouse) {
        hitAt(event->pos(), &row);
    } else {
        row = currentIndex().isValid() ? currentIndex().row() : -1;
    }
    event->accept();
    if (row < 0)
        return;
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QRect rect = visualRect(model()->index(row, 0));
        // A keyboard menu opens 40 px in from the row's left edge and halfway down its content, at
        // top + 22.
        at = viewport()->mapToGlobal(QPoint(rect.left() + 40, rect.top() + AnalyzerEntryDelegate::RowHeight / 2));
    }
    Q_EMIT contextMenuRequested(row, at);
}

void AnalyzerEntriesList::keyPressEvent(QKeyEvent *event)
{
    const int rows = model() ? model()->rowCount() : 0;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // An empty list, or any modifier other than Shift or keypad, goes to the base class.
    if (rows == 0 || (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        QListView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        // With no current row, Up and Down both land on row 0 (Down computes -1 + 1). PageUp
        // computes -6 and is clamped to 0, and PageDown lands on row 4.
        moveCurrent(current < 0 ? 0 : current - 1);
        break;
    case Qt::Key_Down:
        moveCurrent(current + 1);
        break;
    case Qt::Key_Home:
        moveCurrent(0);
        break;
    case Qt::Key_End:
        moveCurrent(rows - 1);
        break;
    case Qt::Key_PageUp:
        moveCurrent(current - PageRows);
        break;
    case Qt::Key_PageDown:
        moveCurrent(current < 0 ? PageRows - 1 : current + PageRows);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter emits the same signal as a click on the row body.
        if (current >= 0)
            Q_EMIT rowActivated(current);
        break;
    default:
        // Other keys, such as letters for type-ahead, keep the default behaviour.
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void AnalyzerEntriesList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    ListKeys::tellCurrentRowOnFocus(this);
    viewport()->update();
}

void AnalyzerEntriesList::moveCurrent(int row)
{
    const int rows = model()->rowCount();
    // rows is at least 1 here, because keyPressEvent returns early on an empty list, so the clamp
    // range is valid.
    const QModelIndex index = model()->index(std::clamp(row, 0, rows - 1), 0);
    setCurrentIndex(index);
    viewport()->update();
    // The rectangle is shifted by the viewport's offset into the list widget's own coordinates.
    Q_EMIT currentRowMoved(visualRect(index).translated(viewport()->pos()));
}

#include "moc_AnalyzerEntriesList.cpp"
