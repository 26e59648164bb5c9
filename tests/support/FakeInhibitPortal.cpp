/*
 * Answers Inhibit by registering a Request object on the handle built from the caller's bus name
 * and token, then replies at once, after a timer, or only on answerWaiting(). Close() is reached
 * through that object's path and marks the handle closed. publish() must come first, since it
 * stores the connection that delayed replies and registrations use.
 */
#include "FakeInhibitPortal.h"

#include <QDBusMessage>
#include <QTimer>

bool FakeInhibitPortal::publish(QDBusConnection connection)
{
    m_connection = connection;
    return connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
        && connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                     QDBusConnection::ExportAllSlots);
}

QStringList FakeInhibitPortal::openHandles() const
{
    QStringList open;
    for (const Call &call : m_calls) {
        if (!m_closed.contains(call.handle))
            open.append(call.handle);
    }
    return open;
}

QDBusObjectPath FakeInhibitPortal::Inhibit(const QString &, uint flags, const QVariantMap &options)
{
    // The handle's form the portal documents: the caller's unique name without its colon, dots as underscores.
    QString sender = message().service().mid(1);
    // For example, the unique name ":1.42" becomes "1_42".
    sender.replace(u'.', u'_');
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                               .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    m_calls.append({flags, options, handle});
    // Registering on the handle lets the caller's Close on that path reach Close() below.
    m_connection.registerObject(handle, QStringLiteral("org.freedesktop.portal.Request"), this,
                                QDBusConnection::ExportAllSlots);
    // A delay of 0 answers with a plain return; any other delay holds the reply back, sent by a
    // timer when positive or kept in m_waiting when negative.
    if (m_answerDelayMs == 0) {
        ++m_answered;
        return QDBusObjectPath(handle);
    }
    setDelayedReply(true);
    const QDBusMessage answer = message().createReply(QVariant::fromValue(QDBusObjectPath(handle)));
    if (m_answerDelayMs > 0) {
        QTimer::singleShot(m_answerDelayMs, this, [this, answer] {
            // answered counts replies sent, not calls received, so a test can tell a call that is
            // still waiting.
            ++m_answered;
            m_connection.send(answer);
        });
    } else {
        m_waiting.append(answer);
    }
    return {};
}

void FakeInhibitPortal::answerWaiting()
{
    for (const QDBusMessage &answer : std::as_const(m_waiting)) {
        ++m_answered;
        m_connection.send(answer);
    }
    m_waiting.clear();
}

void FakeInhibitPortal::Close()
{
    // The path the Close arrived on is the handle of the request being ended.
    const QString handle = message().path();
    m_closed.append(handle);
    m_connection.unregisterObject(handle);
}

#include "moc_FakeInhibitPortal.cpp"
