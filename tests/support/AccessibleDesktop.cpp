#include "AccessibleDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

QString launcherProgram()
{
    for (const char *path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return {};
}

} // namespace

AccessibleDesktop::AccessibleDesktop()
{
    const QString launcher = launcherProgram();
    if (m_server.display().isEmpty() || !m_bus.isValid() || launcher.isEmpty())
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_server.display());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_launcher.setProcessEnvironment(environment);
    m_launcher.start(launcher, {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted(5000))
        return;
    // Ready once it has taken its name on the session bus.
    const QString connectionName = QStringLiteral("accessible-desktop-") + m_bus.address();
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), connectionName);
        const QDeadlineTimer deadline(10000);
        while (bus.isConnected() && !deadline.hasExpired() && m_launcher.state() == QProcess::Running
               && !bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
            QThread::msleep(50);
        m_valid = bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

AccessibleDesktop::~AccessibleDesktop()
{
    if (m_launcher.state() == QProcess::NotRunning)
        return;
    m_launcher.terminate();
    if (!m_launcher.waitForFinished(3000))
        m_launcher.kill();
}

QProcessEnvironment AccessibleDesktop::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_server.display());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The bridge sends events as it would for a screen reader, whether or not the bus says one runs.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}
