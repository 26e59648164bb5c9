/*
 * Records accessibility events while an instance lives. It installs a static update handler that
 * Qt calls for each event and answers every query by filtering the recorded list. The constructor
 * points a file-level pointer at the instance and turns the platform's accessibility on; the
 * destructor turns it off, puts back the handler it replaced and clears the pointer. record()
 * reads names, roles and the enclosing window when the event arrives, because the object may be
 * gone by the time a query runs. Events go only to the instance made last, so one instance at a
 * time.
 */
#include "AccessibleEvents.h"

#include <QWidget>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// The instance record() appends to; null between instances, so events that arrive then are
// dropped.
AccessibleEvents *s_listening = nullptr;

// Null when there is no platform integration yet, so both the constructor and the destructor skip
// the switch rather than crash.
QPlatformAccessibility *platformAccessibility()
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

AccessibleEvents::AccessibleEvents()
{
    // Set before the handler goes in, so the first event routed to record() already finds a list.
    s_listening = this;
    // The replaced handler is kept only so the destructor can put it back; record() never forwards
    // to it while this one is installed.
    m_previous = QAccessible::installUpdateHandler(&AccessibleEvents::record);
    if (QPlatformAccessibility *accessibility = platformAccessibility())
        accessibility->setActive(true);
}

AccessibleEvents::~AccessibleEvents()
{
    if (QPlatformAccessibility *accessibility = platformAccessibility())
        accessibility->setActive(false);
    QAccessible::installUpdateHandler(m_previous);
    s_listening = nullptr;
}

int AccessibleEvents::count(QAccessible::Event type, const QObject *object) const
{
    // The object is compared as a QPointer, which turns null when its object is destroyed, so a
    // destroyed object's events then match only a null query.
    int found = 0;
    for (const Heard &heard : m_heard)
        found += heard.type == type && heard.object == object ? 1 : 0;
    return found;
}

QList<QAccessible::Event> AccessibleEvents::sentBy(const QObject *object) const
{
    QList<QAccessible::Event> types;
    for (const Heard &heard : m_heard) {
        if (heard.object == object)
            types.append(heard.type);
    }
    return types;
}

QStringList AccessibleEvents::heardIn(QAccessible::Event type, const QWidget *window) const
{
    QStringList names;
    for (const Heard &heard : m_heard) {
        // Matches the window stored at record time, so widgets deleted since still count; an event
        // with no widget found anywhere above it keeps a null window.
        if (heard.type == type && heard.window == window)
            names.append(heard.name);
    }
    return names;
}

QStringList AccessibleEvents::announcedIn(const QWidget *window) const
{
    QStringList names;
    for (const Heard &heard : m_heard) {
        if (heard.type == QAccessible::ObjectShow && heard.notification && heard.window == window)
            names.append(heard.name);
    }
    return names;
}

QStringList AccessibleEvents::checkedIn(const QWidget *window) const
{
    QStringList states;
    for (const Heard &heard : m_heard) {
        // Only events whose checked bit changed and whose interface was read carry a value, giving
        // for example "checked Wrap lines".
        if (heard.checked && heard.window == window)
            states.append((*heard.checked ? QStringLiteral("checked ") : QStringLiteral("unchecked ")) + heard.name);
    }
    return states;
}

void AccessibleEvents::record(QAccessibleEvent *event)
{
    if (!s_listening)
        return;
    // Type, object, an empty name and no window; notification and checked keep their defaults.
    Heard heard{event->type(), event->object(), {}, nullptr};
    const auto *widget = qobject_cast<const QWidget *>(event->object());
    // The cast relies on a StateChanged event being a QAccessibleStateChangeEvent.
    const bool checkedChange = event->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked;
    // Only for what a widget says once it is made (as the bridge to a screen reader asks of every event): asking
    // earlier would make its interface too soon. An object that is no widget (a row of a list) was made already.
    const bool named = !widget || event->type() == QAccessible::Focus || event->type() == QAccessible::Alert
        || event->type() == QAccessible::ObjectShow || checkedChange;
    QAccessibleInterface *accessible = named ? event->accessibleInterface() : nullptr;
    // For an object that is not a widget, walks up the accessible parents until one wraps a
    // widget, so a list row is credited to its list's window.
    for (QAccessibleInterface *up = accessible; !widget && up; up = up->parent())
        widget = qobject_cast<const QWidget *>(up->object());
    if (widget) {
        heard.window = widget->window();
        // The name is taken now, while the object still exists.
        heard.name = accessible ? accessible->text(QAccessible::Name) : QString();
        // The Notification role marks the lines that announcedIn() reports.
        heard.notification = accessible && accessible->role() == QAccessible::Notification;
        if (checkedChange && accessible)
            heard.checked = accessible->state().checked != 0;
    }
    // Appended through the pointer because record() is static.
    s_listening->m_heard.append(heard);
}
