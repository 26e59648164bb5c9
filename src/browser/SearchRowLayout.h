#pragma once

// Where the cells of a Search result row sit, shared by the rows and the column header so titles
// stand over their columns: NAME and PATH share the free width, then SIZE, MODIFIED and the two
// quick-action buttons.

#include <QRect>

class SearchRowLayout
{
public:
    static constexpr int PaddingX = 16;
    static constexpr int PaddingY = 7;
    static constexpr int SizeWidth = 80;
    static constexpr int ModifiedWidth = 100;
    static constexpr int ActionsWidth = 60;
    static constexpr int ActionSide = 22;
    static constexpr int ActionGap = 4;
    static constexpr int ActionLeading = 8;
    static constexpr int RowHeight = ActionSide + 2 * PaddingY;

    // row: the whole row (or header) rectangle; the cells are laid out inside its horizontal padding.
    explicit SearchRowLayout(const QRect &row);

    QRect name;
    QRect path;
    QRect size;
    QRect modified;
    QRect actions;
    QRect openButton;
    QRect revealButton;
};
