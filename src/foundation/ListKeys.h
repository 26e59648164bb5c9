#pragma once

// The keys every list and grid of the program answers the same way: arrows, Home/End and Page
// Up/Down move the current item (Shift extends the selection from its anchor, Ctrl moves without
// selecting), Enter opens, and the Menu key or Shift+F10 opens the selected items' menu. Views map a
// key press here and act on their own selection model. GUI thread.

#include <QAbstractItemView>

#include <optional>

class QKeyEvent;
class QPainter;
class QStyleOptionViewItem;

namespace ListKeys {

enum class Command { None, Open, Preview, ToggleCurrent, SelectAll, Menu };

// QAbstractItemView's cursor actions, which only its subclasses may name: same order, same values.
enum class Move { Up, Down, Left, Right, Home, End, PageUp, PageDown };

// The cursor movement a key asks for, if any. Left and Right move only in views that lay items out
// in rows (a grid); a single-column list leaves them to scrolling.
std::optional<Move> cursorMove(const QKeyEvent *event, bool horizontalMoves);
// What a non-moving key asks for.
Command command(const QKeyEvent *event);
// Shift extends, Ctrl moves the current item alone; either way ignoring the keypad flag.
bool extends(const QKeyEvent *event);
bool movesOnly(const QKeyEvent *event);
// Where a keyboard-opened menu for index appears: at its left, level with its centre, or the
// viewport's top-left corner when nothing is current.
QPoint menuPosition(const QAbstractItemView *view, const QModelIndex &index);
// The outline a delegate draws around the current item while its view has the keyboard focus.
void paintCurrentMark(QPainter *painter, const QStyleOptionViewItem &option, qreal radius = 0);

// Lists whose rows answer clicks only on their own controls mark the current row for the keyboard
// alone: a key press shows the mark, a click hides it. The view says which; its delegate asks whether
// the row it paints carries the mark (the current row of a focused view whose mark is shown).
void setKeyboardMarkShown(QAbstractItemView *view, bool shown);
// Focus reached by Tab or a shortcut shows the mark; by a click or a window switch it stays as it was.
void keyboardMarkFocusIn(QAbstractItemView *view, Qt::FocusReason reason);
bool showsKeyboardMark(const QStyleOptionViewItem &option);

// A single-column list that takes the keyboard tells screen readers its current row as well, right after its own focus
// event (Qt names only the list): the row is where the keys act, and where what they change is heard.
void tellCurrentRowOnFocus(QAbstractItemView *view);

} // namespace ListKeys
