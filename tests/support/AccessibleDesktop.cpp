/*
 * Builds a desktop for accessibility tests from a display server, a window manager on it, a
 * session bus and the AT-SPI bus launcher, set up in that order. The first failure's message is
 * kept in m_error and the later steps are skipped. The constructor blocks until the launcher owns
 * org.a11y.Bus on the session bus. accessibilityBusAddress then asks it where the accessibility
 * bus is, and environment and environmentIn give child programs the display, the session bus and
 * forced accessibility.
 */
#include "AccessibleDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

QString launcherProgram()
{
    // The first of the two install locations that holds an executable wins; if neither does, the
    // result is empty.
    for (const char *path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return {};
}

} // namespace

AccessibleDesktop::AccessibleDesktop()
{
    // Looked up first but checked only after the display, window manager and bus, so their errors
    // are reported ahead of a missing launcher.
    const QString launcher = launcherProgram();
    if (m_server.display().isEmpty()) {
        m_error = m_server.error();
        return;
    }
    m_windowManager = std::make_unique<WindowManager>(m_server.display());
    if (!m_windowManager->isValid()) {
        m_error = m_windowManager->error();
        return;
    }
    if (!m_bus.isValid()) {
        m_error = QStringLiteral("no session bus: dbus-daemon did not start (scripts/setup installs dbus-daemon)");
        return;
    }
    if (launcher.isEmpty()) {
        m_error = QStringLiteral("at-spi-bus-launcher is not installed (scripts/setup installs at-spi2-core)");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_server.display());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // The launcher gets the test display and session bus, not the ones the test run itself
    // inherited.
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.start(launcher, {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted(30000)) {
        m_error = QStringLiteral("at-spi-bus-launcher did not start: ") + m_launcher.errorString();
        return;
    }
    // Ready once it has taken its name on the session bus.
    const QString connectionName = QStringLiteral("accessible-desktop-") + m_bus.address();
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), connectionName);
        // Only a launcher that hangs meets the deadline: one that fails ends.
        const QDeadlineTimer deadline(60000);
        // Polls every 50 ms, up to about 1200 times in 60 s, and stops early if the connection
        // drops, the launcher exits or the name appears.
        while (bus.isConnected() && !deadline.hasExpired() && m_launcher.state() == QProcess::Running
               && !bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
            QThread::msleep(50);
        // Checked again after the loop, because the loop may have ended for any of its four
        // reasons.
        m_valid = bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
        if (!m_valid)
            m_error =
                QStringLiteral("the accessibility bus did not come up (at-spi-bus-launcher %1)")
                    .arg(m_launcher.state() == QProcess::Running ? QStringLiteral("hangs") : QStringLiteral("ended"));
    }
    // Called after the block, once the local connection object is gone, so the named connection
    // can be released.
    QDBusConnection::disconnectFromBus(connectionName);
}

AccessibleDesktop::~AccessibleDesktop()
{
    // A launcher that never started or has already ended needs no stopping.
    if (m_launcher.state() == QProcess::NotRunning)
        return;
    m_launcher.terminate();
    // Sends a terminate request first, then kills the launcher if it has not ended after 3 s.
    if (!m_launcher.waitForFinished(3000))
        m_launcher.kill();
}

QString AccessibleDesktop::accessibilityBusAddress() const
{
    const QString connectionName = QStringLiteral("accessible-desktop-address-") + m_bus.address();
    QString address;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), connectionName);
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        // An error reply or one without arguments leaves the address empty.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address = reply.arguments().constFirst().toString();
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return address;
}

QProcessEnvironment AccessibleDesktop::environment() const
{
    QProcessEnvironment environment = m_server.environmentFor(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // The bridge sends events as it would for a screen reader, whether or not the bus says one runs.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

QProcessEnvironment AccessibleDesktop::environmentIn(const QString &home) const
{
    QProcessEnvironment environment = this->environment();
    // Moves home and every XDG base directory under the given folder, so a started program keeps
    // its settings, data, state and cache there.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    return environment;
}
