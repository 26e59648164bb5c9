/*
 * Opens its own named connection to the accessibility bus, subscribes to the AT-SPI object signals
 * for state and property changes from any sender, and asks the registry to deliver four kinds of
 * event. The two slots append incoming signals to m_events. The query methods then call back to
 * the sender and path stored in an event.
 */
#include "AccessibleBusEvents.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>

namespace {

const QString EventInterface = QStringLiteral("org.a11y.atspi.Event.Object");

} // namespace

// A fresh UUID in the connection name keeps each instance's connection apart, so the destructor
// closes only its own.
AccessibleBusEvents::AccessibleBusEvents(const QString &address)
    : m_connectionName(QStringLiteral("bus-events-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_bus(QDBusConnection::connectToBus(address, m_connectionName))
{
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("cannot connect to the accessibility bus at ") + address;
        return;
    }
    // Empty service and path match these signals from every program and object on the bus.
    m_bus.connect(QString(), QString(), EventInterface, QStringLiteral("StateChanged"), this,
                  SLOT(stateChanged(QDBusMessage)));
    m_bus.connect(QString(), QString(), EventInterface, QStringLiteral("PropertyChange"), this,
                  SLOT(propertyChanged(QDBusMessage)));
    for (const QString &event :
         {QStringLiteral("object:state-changed:showing"), QStringLiteral("object:state-changed:focused"),
          QStringLiteral("object:state-changed:checked"), QStringLiteral("object:property-change:accessible-name")}) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << event;
        const QDBusMessage registered = m_bus.call(registration);
        // A refused registration is recorded, but the loop goes on; after several refusals only
        // the last message remains.
        if (registered.type() != QDBusMessage::ReplyMessage)
            m_error = QStringLiteral("the registry refused %1: %2").arg(event, registered.errorMessage());
    }
}

AccessibleBusEvents::~AccessibleBusEvents()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString AccessibleBusEvents::nameOf(const Event &event) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        event.sender, event.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
    const QDBusMessage reply = m_bus.call(call);
    // Properties.Get answers with the value wrapped in a D-Bus variant; an error reply has no
    // arguments, so the chain yields an empty string.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

QString AccessibleBusEvents::roleOf(const Event &event) const
{
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        event.sender, event.path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName")));
    return reply.arguments().value(0).toString();
}

bool AccessibleBusEvents::isThere(const Event &event) const
{
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        event.sender, event.path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName")));
    // Only whether a normal reply comes back counts; the role name itself is ignored.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void AccessibleBusEvents::stateChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The first argument names the state, the second gives its new value; signals with fewer
    // arguments are dropped.
    if (arguments.size() >= 2)
        m_events.append({message.service(), message.path(), arguments.at(0).toString(), arguments.at(1).toInt()});
}

void AccessibleBusEvents::propertyChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The first argument names the property; the value stays 0.
    if (!arguments.isEmpty())
        m_events.append({message.service(), message.path(), arguments.at(0).toString(), 0});
}
