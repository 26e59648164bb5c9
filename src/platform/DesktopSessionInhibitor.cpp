#include "DesktopSessionInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindInterface = QStringLiteral("org.freedesktop.login1.Manager");

// The portal's flags: logout (1) and suspend (4).
constexpr uint PortalFlags = 1 | 4;
// A desktop that has not answered by then is not coming.
constexpr int CallTimeoutMs = 5000;

} // namespace

DesktopSessionInhibitor::DesktopSessionInhibitor(QObject *parent)
    : SessionInhibitor(parent)
    , m_defaultBuses(true)
{
}

DesktopSessionInhibitor::DesktopSessionInhibitor(const QDBusConnection &session, const QDBusConnection &system,
                                                 QObject *parent)
    : SessionInhibitor(parent)
    , m_session(session)
    , m_system(system)
{
}

DesktopSessionInhibitor::~DesktopSessionInhibitor()
{
    release();
}

void DesktopSessionInhibitor::reachBuses()
{
    if (m_busesReached)
        return;
    m_busesReached = true;
    if (m_defaultBuses) {
        m_session = QDBusConnection::sessionBus();
        m_system = QDBusConnection::systemBus();
    }
    if (m_system.isConnected()) {
        m_system.connect(LogindService, LogindPath, LogindInterface, QStringLiteral("PrepareForShutdown"), this,
                         SLOT(prepareForShutdown(bool)));
        m_system.connect(LogindService, LogindPath, LogindInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(prepareForSleep(bool)));
    }
}

void DesktopSessionInhibitor::hold(const QString &reason)
{
    if (m_held)
        return;
    reachBuses();
    m_held = true;
    m_reason = reason;
    askPortal();
    if (!m_sleeping)
        askLogind();
}

void DesktopSessionInhibitor::release()
{
    if (!m_held)
        return;
    m_held = false;
    ++m_portalSerial;
    ++m_lockSerial;
    if (!m_portalRequest.isEmpty())
        closePortalRequest(std::exchange(m_portalRequest, QString()));
    // Closing our copy of the descriptor ends logind's lock.
    m_delayLock = QDBusUnixFileDescriptor();
    Q_EMIT grantsChanged();
}

void DesktopSessionInhibitor::askPortal()
{
    if (!m_session.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInterface,
                                                       QStringLiteral("Inhibit"));
    QVariantMap options;
    options.insert(QStringLiteral("reason"), m_reason);
    const quint64 serial = ++m_portalSerial;
    options.insert(QStringLiteral("handle_token"), QStringLiteral("quillmere%1").arg(serial));
    call << QString() << PortalFlags << options;
    watch(m_session.asyncCall(call, CallTimeoutMs), [this, serial](const QDBusPendingCall &answer) {
        const QDBusPendingReply<QDBusObjectPath> reply(answer);
        if (reply.isError())
            return;
        const QString path = reply.value().path();
        if (serial != m_portalSerial) {
            closePortalRequest(path);
            return;
        }
        m_portalRequest = path;
        Q_EMIT grantsChanged();
    });
}

void DesktopSessionInhibitor::askLogind()
{
    if (!m_system.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(LogindService, LogindPath, LogindInterface,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Quillmere") << m_reason << QStringLiteral("delay");
    const quint64 serial = ++m_lockSerial;
    watch(m_system.asyncCall(call, CallTimeoutMs), [this, serial](const QDBusPendingCall &answer) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply(answer);
        // A lock that came too late is dropped with the reply.
        if (reply.isError() || serial != m_lockSerial || m_sleeping)
            return;
        m_delayLock = reply.value();
        Q_EMIT grantsChanged();
    });
}

void DesktopSessionInhibitor::closePortalRequest(const QString &path)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(PortalService, path, RequestInterface,
                                                             QStringLiteral("Close"));
    m_session.asyncCall(call, CallTimeoutMs);
}

void DesktopSessionInhibitor::watch(const QDBusPendingCall &call,
                                    const std::function<void(const QDBusPendingCall &)> &answered)
{
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered] {
        watcher->deleteLater();
        answered(*watcher);
    });
}

void DesktopSessionInhibitor::prepareForShutdown(bool starting)
{
    // The delay lock stays until the process ends: the shutdown waits for the item in progress.
    if (starting && m_held)
        Q_EMIT shutdownStarting();
}

void DesktopSessionInhibitor::prepareForSleep(bool starting)
{
    m_sleeping = starting;
    if (starting) {
        // Files are as safe across a suspend as before it: the run goes on after waking.
        ++m_lockSerial;
        if (m_delayLock.isValid()) {
            m_delayLock = QDBusUnixFileDescriptor();
            Q_EMIT grantsChanged();
        }
        return;
    }
    if (m_held && !m_delayLock.isValid())
        askLogind();
}

#include "moc_DesktopSessionInhibitor.cpp"
