#include "PageFocus.h"

#include <QWidget>

bool PageFocus::isOnControl(const QWidget *page)
{
    const QWidget *focused = page->window()->focusWidget();
    return focused && page->isAncestorOf(focused) && focused->isVisibleTo(page)
        && (focused->focusPolicy() & Qt::TabFocus);
}

QWidget *PageFocus::firstControl(QWidget *page)
{
    for (QWidget *widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page)
            && widget->isEnabled())
            return widget;
    }
    return nullptr;
}

bool PageFocus::focusFirstControl(QWidget *page)
{
    QWidget *control = firstControl(page);
    if (!control)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}
