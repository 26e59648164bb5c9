/*
 * Starts a dbus-daemon of the test's own and keeps the address it prints as its first line; the
 * destructor stops it, asking first and killing it after three seconds. An empty address means it
 * never started or never spoke.
 */
#include "PrivateBus.h"

#include <QStandardPaths>

PrivateBus::PrivateBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return;
    m_daemon.start(program,
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(30000))
        return;
    // It says its address once it listens; one that fails ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) { }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
}
