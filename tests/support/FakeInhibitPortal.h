#pragma once

// Stands in for the desktop portal's org.freedesktop.portal.Inhibit on a bus: records each Inhibit call and
// answers its Request object's Close on the request's path, which it records too.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeInhibitPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    struct Call {
        uint flags = 0;
        QVariantMap options;
        QString handle;
    };

    // Registers the service name and object on connection; false when it cannot.
    bool publish(QDBusConnection connection);

    QList<Call> calls() const { return m_calls; }
    QStringList closedHandles() const { return m_closed; }
    // Handles of calls not closed yet.
    QStringList openHandles() const;

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options);
    // org.freedesktop.portal.Request.Close, on the path of the request it ends.
    void Close();

private:
    QDBusConnection m_connection{QString()};
    QList<Call> m_calls;
    QStringList m_closed;
};
