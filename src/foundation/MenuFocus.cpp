#include "MenuFocus.h"

#include <QAction>
#include <QMenu>

void MenuFocus::highlightFirstItem(QMenu *menu)
{
    // Makes the first visible, enabled, non-separator action active; with none, the menu is left
    // unchanged.
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
    }
}
