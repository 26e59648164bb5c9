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

namespace {

// A widget Tab stops at, enabled and shown (or shown once page is).
bool isControl(const QWidget *widget, const QWidget *page)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(page);
}

// A control of a stack's page, the page itself included (a list that is the page), once the page shows.
bool isControlOfPage(const QWidget *widget, const QWidget *page)
{
    if (widget == page)
        return (page->focusPolicy() & Qt::TabFocus) && page->isEnabled();
    return isControl(widget, page) && page->isAncestorOf(widget);
}

// The control nearest stack outside it: before it in Tab's order within the nearest widget around it that holds
// one, else after it there.
QWidget *controlNear(QStackedWidget *stack)
{
    QWidget *window = stack->window();
    const auto candidate = [stack, window](QWidget *widget, const QWidget *scope) {
        return widget != stack && !stack->isAncestorOf(widget) && scope->isAncestorOf(widget)
            && isControl(widget, window);
    };
    for (QWidget *scope = stack->parentWidget(); scope; scope = scope->parentWidget()) {
        for (QWidget *widget = stack->previousInFocusChain(); widget && widget != stack;
             widget = widget->previousInFocusChain()) {
            if (candidate(widget, scope))
                return widget;
        }
        for (QWidget *widget = stack->nextInFocusChain(); widget && widget != stack;
             widget = widget->nextInFocusChain()) {
            if (candidate(widget, scope))
                return widget;
        }
        if (scope == window)
            break;
    }
    return nullptr;
}

} // namespace

void PageFocus::showStackPage(QStackedWidget *stack, int index, QWidget *elsewhere, Otherwise otherwise)
{
    showStackPage(stack, stack->widget(index), elsewhere, otherwise);
}

void PageFocus::showStackPage(QStackedWidget *stack, QWidget *page, QWidget *elsewhere, Otherwise otherwise)
{
    QWidget *leaving = stack->currentWidget();
    QWidget *focused = stack->window()->focusWidget();
    const bool handOver =
        page && leaving && page != leaving && focused && (focused == leaving || leaving->isAncestorOf(focused));
    if (!handOver) {
        if (page)
            stack->setCurrentWidget(page);
        return;
    }
    // The control the stack kept for the page it shows takes the keyboard as the stack hands it on.
    QWidget *kept = page->focusWidget();
    if (kept && isControlOfPage(kept, page)) {
        stack->setCurrentWidget(page);
        kept->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Any other would be given it first, shown or not, a control or not: let go, then the page's first control, the
    // page itself when it is one.
    if (QWidget *first = isControlOfPage(page, page) ? page : firstControl(page)) {
        focused->clearFocus();
        stack->setCurrentWidget(page);
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *window = stack->window();
    QWidget *target = isControl(elsewhere, window) && !leaving->isAncestorOf(elsewhere) ? elsewhere
        : otherwise == Otherwise::NearestControl                                        ? controlNear(stack)
                                                                                        : nullptr;
    // Placed before the page it is on hides, which would hand it on to the next control of the window.
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        focused->clearFocus();
    stack->setCurrentWidget(page);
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
