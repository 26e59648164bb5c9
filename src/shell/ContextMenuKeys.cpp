/*
 * An application-wide event filter for keyboard context menus. It passes Shift+F10 and the Menu
 * key to the focused control first. If the control does not accept the key, it sends a keyboard
 * context-menu event at the caret or the control's centre. After each delivery it highlights the
 * first item of any menu that just opened.
 */
#include "ContextMenuKeys.h"

#include "foundation/MenuFocus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

ContextMenuKeys::ContextMenuKeys(QObject *parent)
    : QObject(parent)
{
}

void ContextMenuKeys::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    // A direct child of this type on the application marks an earlier install. Parenting the
    // filter to the application ties its lifetime to it.
    if (!app || app->findChild<ContextMenuKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ContextMenuKeys(app));
}

namespace {

bool isShiftF10(const QKeyEvent *key)
{
    // The keypad flag is masked off and exactly Shift must remain, so plain F10 and Ctrl+Shift+F10
    // do not match.
    return key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool isMenuKey(const QKeyEvent *key)
{
    // Shift is allowed with the Menu key; any other modifier rules it out.
    return key->key() == Qt::Key_Menu && (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0;
}

} // namespace

void ContextMenuKeys::deliver(QObject *receiver, QEvent *event)
{
    // Comparing with the popup that was open before tells a menu this delivery opened apart from
    // one already showing.
    QWidget *popupBefore = QApplication::activePopupWidget();
    // While the counter is above zero, the filter lets every event through, so the event re-sent
    // here is not caught a second time.
    ++m_delivering;
    QCoreApplication::sendEvent(receiver, event);
    --m_delivering;
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // A menu that already has an active item keeps it.
    if (menu && menu != popupBefore && !menu->activeAction())
        MenuFocus::highlightFirstItem(menu);
}

bool ContextMenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (m_delivering > 0 || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::ContextMenu) {
        // Mouse-triggered menu events pass through untouched.
        if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        deliver(widget, event);
        event->accept();
        return true;
    }
    // Keys pressed inside a menu are left to the menu.
    if (event->type() != QEvent::KeyPress || qobject_cast<QMenu *>(widget))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isShiftF10(key) && !isMenuKey(key))
        return false;
    // QPointer, because the control may be deleted while it handles the key.
    QPointer<QWidget> receiver = widget;
    deliver(widget, event);
    // Left alone by the control and those around it: its menu, as the window system asks for on the Menu key.
    if (!event->isAccepted() && receiver) {
        QRect at = receiver->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // In text controls the caret rectangle places the menu at the caret. With no valid caret,
        // or one outside the widget, the menu is centred on the widget.
        if (!at.isValid() || !receiver->rect().contains(at.center()))
            at = receiver->rect();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at.center(), receiver->mapToGlobal(at.center()),
                                    key->modifiers());
        deliver(receiver, &menuEvent);
    }
    // The key is consumed either way, so it travels no further once handled here.
    event->accept();
    return true;
}

#include "moc_ContextMenuKeys.cpp"
