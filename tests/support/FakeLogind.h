#pragma once

// Stands in for logind's org.freedesktop.login1.Manager on a bus: hands out delay locks (the write end of a pipe
// whose read end it keeps, so it sees when a holder lets go) and sends PrepareForShutdown and PrepareForSleep.
// It can answer late.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QStringList>

class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override;

    bool publish(QDBusConnection connection);

    // Answers each Inhibit this long after it came; at once by default.
    void setAnswerDelay(int milliseconds) { m_answerDelayMs = milliseconds; }

    // Each call's what, who, why and mode.
    QList<QStringList> calls() const { return m_calls; }
    int handedOut() const { return int(m_readEnds.size()); }
    // Locks handed out whose holder has not closed them yet.
    int heldLocks();

    void sendPrepareForShutdown(bool starting);
    void sendPrepareForSleep(bool starting);

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);

private:
    void send(const QString &name, bool starting);
    QDBusUnixFileDescriptor newLock();

    QDBusConnection m_connection{QString()};
    QList<QStringList> m_calls;
    QList<int> m_readEnds;
    int m_answerDelayMs = 0;
};
