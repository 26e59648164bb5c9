#pragma once

// What a screen reader hears on the accessibility bus: connects to the bus, asks for the events a screen reader
// listens to (Qt's bridge sends only what someone asked for), and records them in the order they come. The objects
// heard of can be asked for their name and role, as a screen reader asks. Test's thread, with its event loop.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

class QDBusMessage;

class AccessibleBusEvents : public QObject
{
    Q_OBJECT

public:
    struct Event
    {
        QString sender; // the program's connection on the bus
        QString path; // the object's
        // A state that changed ("showing", "focused", "checked"), or "accessible-name" for a new name.
        QString kind;
        int value = 0; // the state's new value
    };

    // address: the accessibility bus's (AccessibleDesktop::accessibilityBusAddress()).
    explicit AccessibleBusEvents(const QString &address);
    ~AccessibleBusEvents() override;

    // Empty once listening, else why not.
    QString error() const { return m_error; }
    const QList<Event> &events() const { return m_events; }
    // What the event's object is called and what it is ("notification", "push button", "list item"), asked now.
    QString nameOf(const Event &event) const;
    QString roleOf(const Event &event) const;
    // Whether the event's object is still there to be asked (a closed alert's buttons are not).
    bool isThere(const Event &event) const;

private Q_SLOTS:
    void stateChanged(const QDBusMessage &message);
    void propertyChanged(const QDBusMessage &message);

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    QList<Event> m_events;
    QString m_error;
};
