#include "DesktopSessionInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <limits>
#include <memory>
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
// An Inhibit call is heard out however late its answer comes (libdbus's "no timeout"), so that what it grants
// can be let go; the call itself gives up after the inhibitor's own timeout.
constexpr int HearOutMs = std::numeric_limits<int>::max();

bool noPortal(QDBusError::ErrorType error)
{
    return error == QDBusError::ServiceUnknown || error == QDBusError::UnknownObject
           || error == QDBusError::UnknownInterface || error == QDBusError::UnknownMethod;
}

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
    // Not answered yet, or answered after the call gave up: close it where the portal makes it. The portal reads
    // this after the Inhibit it ends; an answer that still comes is closed when it arrives.
    if (!m_portalUnanswered.isEmpty())
        closePortalRequest(std::exchange(m_portalUnanswered, QString()));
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
    const QString token = QStringLiteral("quillmere%1").arg(serial);
    options.insert(QStringLiteral("handle_token"), token);
    call << QString() << PortalFlags << options;
    m_portalUnanswered = portalRequestPath(token);
    watch(m_session.asyncCall(call, HearOutMs), [this, serial](const QDBusPendingCall &answer) {
        const QDBusPendingReply<QDBusObjectPath> reply(answer);
        if (reply.isError()) {
            // Only a missing portal surely made nothing; a lost or expired answer may still have made the request.
            if (serial == m_portalSerial && noPortal(reply.error().type()))
                m_portalUnanswered.clear();
            return;
        }
        const QString path = reply.value().path();
        if (serial != m_portalSerial) {
            closePortalRequest(path);
            return;
        }
        // However late it came, the run still goes on: the release closes it.
        m_portalUnanswered.clear();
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
    auto gaveUp = std::make_shared<bool>(false);
    QTimer::singleShot(m_callTimeoutMs, this, [gaveUp] { *gaveUp = true; });
    watch(m_system.asyncCall(call, HearOutMs), [this, serial, gaveUp](const QDBusPendingCall &answer) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply(answer);
        // A lock that comes after the call gave up, after the release or into a sleep is closed at once: the
        // reply's descriptor goes with the reply.
        if (reply.isError() || *gaveUp || serial != m_lockSerial || m_sleeping)
            return;
        m_delayLock = reply.value();
        Q_EMIT grantsChanged();
    });
}

void DesktopSessionInhibitor::closePortalRequest(const QString &path)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(PortalService, path, RequestInterface,
                                                             QStringLiteral("Close"));
    m_session.asyncCall(call, m_callTimeoutMs);
}

QString DesktopSessionInhibitor::portalRequestPath(const QString &token) const
{
    // The portal's documented form: the caller's unique name without its colon, dots as underscores.
    QString sender = m_session.baseService();
    sender.remove(u':').replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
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
