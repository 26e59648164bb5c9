#pragma once

// The desktop's inhibitor: the desktop portal's Inhibit on the session bus (logout and suspend, with the reason
// a logout dialog shows) and a logind delay lock on the system bus (shutdown and sleep wait a few seconds for
// it). For sleep the lock is let go at once and taken again on waking: files keep changing after a resume. A bus
// or service that is missing (CI, a bare X server) just holds nothing. An answer that comes late is still heard
// and let go, so nothing stays inhibited after the run. GUI thread.

#include "platform/SessionInhibitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

class QDBusPendingCall;

class DesktopSessionInhibitor : public SessionInhibitor
{
    Q_OBJECT

public:
    // The session and system buses, reached at the first hold.
    explicit DesktopSessionInhibitor(QObject *parent = nullptr);
    // Tests: other connections in their place.
    DesktopSessionInhibitor(const QDBusConnection &session, const QDBusConnection &system, QObject *parent = nullptr);
    ~DesktopSessionInhibitor() override;

    // Tests: how long a call waits before it gives up (5 s by default).
    void setCallTimeout(int milliseconds) { m_callTimeoutMs = milliseconds; }

    void hold(const QString &reason) override;
    void release() override;
    bool isHeld() const override { return m_held; }

    // What the desktop granted so far: the answers come some time after hold().
    QString portalRequest() const { return m_portalRequest; }
    bool holdsDelayLock() const { return m_delayLock.isValid(); }

Q_SIGNALS:
    // Either answer arrived, or a lock was let go for sleep.
    void grantsChanged();

private Q_SLOTS:
    // logind's signals, connected by name as QtDBus requires.
    void prepareForShutdown(bool starting);
    void prepareForSleep(bool starting);

private:
    void reachBuses();
    void askPortal();
    void askLogind();
    void closePortalRequest(const QString &path);
    QString portalRequestPath(const QString &token) const;
    void watch(const QDBusPendingCall &call, const std::function<void(const QDBusPendingCall &)> &answered);

    bool m_defaultBuses = false;
    bool m_busesReached = false;
    QDBusConnection m_session{QString()};
    QDBusConnection m_system{QString()};
    bool m_held = false;
    bool m_sleeping = false;
    // Count the requests: an answer that arrives for an earlier one is let go at once.
    quint64 m_portalSerial = 0;
    quint64 m_lockSerial = 0;
    QString m_reason;
    QString m_portalRequest;
    // The path of the asked request not answered yet: the portal makes the request there before it answers.
    QString m_portalUnanswered;
    // A desktop that has not answered by then is not coming.
    int m_callTimeoutMs = 5000;
    QDBusUnixFileDescriptor m_delayLock;
};
