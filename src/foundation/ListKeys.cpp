/*
 * Maps key events to list moves and commands after removing the keypad flag, so keypad keys count
 * as their main-keyboard twins. It also places keyboard-opened menus and paints the focus outline.
 * It keeps a per-view "keyboard mark" flag as a dynamic property, which delegates read back
 * through the option's widget. For screen readers, it announces the current row after the list's
 * own focus event.
 */
#include "ListKeys.h"

#include "foundation/Theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace {

// The dynamic property is set on the view and read back from option.widget in showsKeyboardMark().
constexpr char KeyboardMarkProperty[] = "quillmereKeyboardMark";

Qt::KeyboardModifiers modifiersOf(const QKeyEvent *event)
{
    return event->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

namespace ListKeys {

std::optional<Move> cursorMove(const QKeyEvent *event, bool horizontalMoves)
{
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    // Alt, Meta or any other modifier rules out a move; Shift, Ctrl or both together are allowed.
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier))
        return std::nullopt;
    switch (event->key()) {
    case Qt::Key_Up:
        return Move::Up;
    case Qt::Key_Down:
        return Move::Down;
    case Qt::Key_Left:
        return horizontalMoves ? std::optional(Move::Left) : std::nullopt;
    case Qt::Key_Right:
        return horizontalMoves ? std::optional(Move::Right) : std::nullopt;
    case Qt::Key_Home:
        return Move::Home;
    case Qt::Key_End:
        return Move::End;
    case Qt::Key_PageUp:
        return Move::PageUp;
    case Qt::Key_PageDown:
        return Move::PageDown;
    default:
        return std::nullopt;
    }
}

Command command(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    const int key = event->key();
    // The Menu key works alone or with Shift.
    if (key == Qt::Key_Menu && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
        return Command::Menu;
    if (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
        return Command::Menu;
    // Keypad Enter carries the keypad flag, which modifiersOf() has already removed.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier)
        return Command::Open;
    if (key == Qt::Key_Space && modifiers == Qt::NoModifier)
        return Command::Preview;
    if (key == Qt::Key_Space && modifiers == Qt::ControlModifier)
        return Command::ToggleCurrent;
    // Uses the platform's Select All binding; it is checked last, after the plain keys.
    if (event->matches(QKeySequence::SelectAll))
        return Command::SelectAll;
    return Command::None;
}

bool extends(const QKeyEvent *event)
{
    // Still true when Ctrl is held too.
    return modifiersOf(event) & Qt::ShiftModifier;
}

bool movesOnly(const QKeyEvent *event)
{
    // Exactly Ctrl; Ctrl+Shift counts as extending, not as a plain move.
    return modifiersOf(event) == Qt::ControlModifier;
}

QPoint menuPosition(const QAbstractItemView *view, const QModelIndex &index)
{
    const QRect rect = index.isValid() ? view->visualRect(index) : QRect();
    // A row at (0, 40, 200×20) gives (8, 50). An invalid index, or a row scrolled out of the
    // viewport, gives (8, 8).
    const QPoint local = rect.isValid() && view->viewport()->rect().intersects(rect)
        ? QPoint(rect.left() + 8, rect.center().y())
        : QPoint(8, 8);
    return view->viewport()->mapToGlobal(local);
}

void paintCurrentMark(QPainter *painter, const QStyleOptionViewItem &option, qreal radius)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Theme::blue(), 1));
    painter->setBrush(Qt::NoBrush);
    // Inset by 1.5 so a 1-pixel pen centred on the edge stays inside the item's rect.
    painter->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    painter->restore();
}

void setKeyboardMarkShown(QAbstractItemView *view, bool shown)
{
    // When the value is unchanged, the repaint is skipped.
    if (view->property(KeyboardMarkProperty).toBool() == shown)
        return;
    view->setProperty(KeyboardMarkProperty, shown);
    // Repaints the viewport so delegates see the new value.
    view->viewport()->update();
}

void keyboardMarkFocusIn(QAbstractItemView *view, Qt::FocusReason reason)
{
    // Any other reason, such as a window activation or a popup closing, leaves the mark as it was.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        setKeyboardMarkShown(view, true);
    else if (reason == Qt::MouseFocusReason)
        setKeyboardMarkShown(view, false);
}

void tellCurrentRowOnFocus(QAbstractItemView *view)
{
    // Nothing is queued when no assistive client is listening.
    if (!QAccessible::isActive())
        return;
    // Once the list's own focus event is out: the row comes after it.
    QTimer::singleShot(0, view, [view] {
        const QModelIndex current = view->currentIndex();
        // By the time this runs, focus may have left the view or no row may be current.
        if (!view->hasFocus() || !current.isValid())
            return;
        QAccessibleEvent event(view, QAccessible::Focus);
        // The child is the row number, which assumes a single column.
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    });
}

bool showsKeyboardMark(const QStyleOptionViewItem &option)
{
    // option.widget may be null, in which case the mark is not shown.
    return (option.state & QStyle::State_HasFocus) && option.widget
        && option.widget->property(KeyboardMarkProperty).toBool();
}

} // namespace ListKeys
