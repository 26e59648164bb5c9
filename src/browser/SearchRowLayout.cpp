/*
 * Lays the cells out left to right, each starting one pixel past the previous cell's right edge,
 * then centres the two square action buttons inside the actions cell.
 */
#include "SearchRowLayout.h"

#include <QtGlobal>

SearchRowLayout::SearchRowLayout(const QRect &row)
{
    const int left = row.left() + PaddingX;
    const int inner = qMax(0, row.width() - 2 * PaddingX);
    const int flexible = qMax(0, inner - SizeWidth - ModifiedWidth - ActionsWidth);
    // Width 800 gives inner 768 and flexible 528, so NAME and PATH get 264 each; an odd flexible
    // width gives PATH the extra pixel.
    const int nameWidth = flexible / 2;
    const int top = row.top();
    const int height = row.height();

    name = QRect(left, top, nameWidth, height);
    path = QRect(name.right() + 1, top, flexible - nameWidth, height);
    size = QRect(path.right() + 1, top, SizeWidth, height);
    modified = QRect(size.right() + 1, top, ModifiedWidth, height);
    actions = QRect(modified.right() + 1, top, ActionsWidth, height);

    const int content = ActionLeading + 2 * ActionSide + ActionGap;
    const int buttonsLeft = actions.left() + (ActionsWidth - content) / 2 + ActionLeading;
    const int buttonsTop = top + (height - ActionSide) / 2;
    openButton = QRect(buttonsLeft, buttonsTop, ActionSide, ActionSide);
    revealButton = QRect(openButton.right() + 1 + ActionGap, buttonsTop, ActionSide, ActionSide);
}
