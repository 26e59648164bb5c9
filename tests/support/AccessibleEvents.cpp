#include "AccessibleEvents.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

AccessibleEvents *s_listening = nullptr;

QPlatformAccessibility *platformAccessibility()
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

AccessibleEvents::AccessibleEvents()
{
    s_listening = this;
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
    int found = 0;
    for (const Heard &heard : m_heard)
        found += heard.type == type && heard.object == object ? 1 : 0;
    return found;
}

void AccessibleEvents::record(QAccessibleEvent *event)
{
    if (s_listening)
        s_listening->m_heard.append({event->type(), event->object()});
}
