#pragma once

// Stands in for the desktop portal's org.freedesktop.portal.Inhibit on a bus: records each Inhibit call and
// answers its Request object's Close on the request's path, which it records too. Like the real portal it makes
// the request before it answers, and it can answer late or never.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeInhibitPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    struct Call
    {
        uint flags = 0;
        QVariantMap options;
        QString handle;
    };

    // Registers the service name and object on connection; false when it cannot.
    bool publish(QDBusConnection connection);

    // Answers each Inhibit this long after it came; below zero, only when answerWaiting() is called. At once by
    // default.
    void setAnswerDelay(int milliseconds) { m_answerDelayMs = milliseconds; }
    // Answers the calls kept waiting by a delay below zero.
    void answerWaiting();

    QList<Call> calls() const { return m_calls; }
    int answered() const { return m_answered; }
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
    QList<QDBusMessage> m_waiting;
    int m_answerDelayMs = 0;
    int m_answered = 0;
};
