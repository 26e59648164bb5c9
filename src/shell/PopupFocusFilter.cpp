#include "PopupFocusFilter.h"

#include <QCoreApplication>
#include <QFocusEvent>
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

bool PopupFocusFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !event->spontaneous() || !watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (window->type() == Qt::Popup)
        return false;
    m_heldByPopup.removeAll(nullptr);
    if (type == QEvent::FocusOut) {
        // The focus went to a popup: the window stays the active one.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            return false;
        if (!m_heldByPopup.contains(window))
            m_heldByPopup.append(window);
        return true;
    }
    // Back from its popups; the first focus after them, whatever reason the platform gives.
    return m_heldByPopup.removeAll(window) > 0;
}

#include "moc_PopupFocusFilter.cpp"
