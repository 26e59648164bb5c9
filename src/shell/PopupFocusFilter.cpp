#include "PopupFocusFilter.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>
#include <QWindow>

PopupFocusFilter::PopupFocusFilter(QObject *parent)
    : QObject(parent)
{
}

void PopupFocusFilter::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<PopupFocusFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new PopupFocusFilter(app));
}

namespace {

bool isOwnWindow(const QWindow *window)
{
    return window && window->type() != Qt::Popup && window->type() != Qt::ToolTip;
}

} // namespace

bool PopupFocusFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate && watched->isWidgetType()) {
        // Active now: the activation is told as the window reads it.
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && m_activating.removeAll(widget->windowHandle()) > 0) {
            QAccessible::State active;
            active.active = true;
            QAccessibleStateChangeEvent told(widget, active);
            QAccessible::updateAccessibility(&told);
        }
        return false;
    }
    if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !event->spontaneous() || !watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (window->type() == Qt::Popup)
        return false;
    m_heldByPopup.removeAll(nullptr);
    m_activating.removeAll(nullptr);
    if (type == QEvent::FocusOut) {
        // The focus went to another window of ours, which tells its own activation.
        QWindow *next = QGuiApplication::focusWindow();
        if (next != window && isOwnWindow(next) && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            return true;
        // The focus went to a popup: the window stays the active one.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            return false;
        if (!m_heldByPopup.contains(window))
            m_heldByPopup.append(window);
        return true;
    }
    // Back from its popups; the first focus after them, whatever reason the platform gives.
    if (m_heldByPopup.removeAll(window) > 0)
        return true;
    // From another window of ours: QApplication makes this one active only after this event.
    if (QApplication::activeWindow() && QApplication::activeWindow()->windowHandle() != window) {
        if (!m_activating.contains(window))
            m_activating.append(window);
        return true;
    }
    return false;
}

#include "moc_PopupFocusFilter.cpp"
