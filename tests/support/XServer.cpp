#include "XServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

XServer::XServer()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (scripts/setup installs the package xvfb)");
        return;
    }
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: the server takes a free display number and writes it on its output once it accepts clients.
    m_server.start(program,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                    QStringLiteral("-ac"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
    if (!m_server.waitForStarted(30000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return;
    }
    // A server that cannot start ends; one that starts says its number. Only a hung one meets the deadline.
    const QDeadlineTimer deadline(60000);
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running && !deadline.hasExpired())
        m_server.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    bool numbered = false;
    const int number = m_server.canReadLine() ? m_server.readLine().trimmed().toInt(&numbered) : -1;
    if (numbered && number >= 0 && m_server.state() == QProcess::Running) {
        m_display = QStringLiteral(":%1").arg(number);
        return;
    }
    m_error = QStringLiteral("Xvfb gave no display number (%1): %2")
                  .arg(m_server.state() == QProcess::Running ? QStringLiteral("still running after a minute")
                                                             : QStringLiteral("it ended"),
                       QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed());
    kill();
}

XServer::~XServer()
{
    kill();
}

QProcessEnvironment XServer::environmentFor(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_display);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.remove(QStringLiteral("QT_LOGGING_RULES"));
    return base;
}

void XServer::kill()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // SIGTERM: the server drops its clients at once and removes its lock and socket on the way out.
    const qint64 pid = m_server.processId();
    m_server.terminate();
    if (m_server.waitForFinished(30000))
        return;
    m_server.kill();
    m_server.waitForFinished(5000);
    // Killed outright it leaves them: they go only while they are still this server's.
    if (!m_display.isEmpty()) {
        const QString number = m_display.mid(1);
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        if (lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == pid) {
            lock.close();
            lock.remove();
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
        }
    }
}
