#pragma once

// Where the keyboard starts in a menu opened from the keyboard: on its first item that can be chosen, so arrows,
// Return and a screen reader are on an item at once rather than on the menu as a whole. GUI thread.

class QMenu;

class MenuFocus
{
public:
    static void highlightFirstItem(QMenu *menu);
};
