#include "PageFocus.h"

#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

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

void PageFocus::showStackPage(QStackedWidget *stack, int index)
{
    QWidget *leaving = stack->currentWidget();
    QWidget *shown = stack->widget(index);
    QWidget *focused = stack->window()->focusWidget();
    if (shown && leaving && shown != leaving && focused && leaving->isAncestorOf(focused)) {
        const QList<QWidget *> inside = shown->findChildren<QWidget *>();
        const bool hasControl = std::any_of(inside.cbegin(), inside.cend(), [shown](const QWidget *widget) {
            return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(shown);
        });
        if (!hasControl)
            focused->clearFocus();
    }
    stack->setCurrentIndex(index);
}

void PageFocus::showInstead(QWidget *shown, QWidget *hidden, QWidget *control)
{
    const QWidget *focused = hidden->window()->focusWidget();
    const bool handOver = hidden->isVisible() && focused && (focused == hidden || hidden->isAncestorOf(focused));
    shown->setVisible(true);
    if (handOver && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
    hidden->setVisible(false);
}
