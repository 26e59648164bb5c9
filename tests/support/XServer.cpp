#include "XServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>

XServer::XServer()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return;
    for (int number = 97; number < 200 && m_display.isEmpty(); ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        m_server.start(program,
                       {QStringLiteral(":%1").arg(number), QStringLiteral("-ac"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24")});
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(socket) && !deadline.hasExpired() && !m_server.waitForFinished(50)
               && m_server.state() != QProcess::NotRunning) { }
        if (QFileInfo::exists(socket) && m_server.state() == QProcess::Running)
            m_display = QStringLiteral(":%1").arg(number);
        else
            kill();
    }
}

XServer::~XServer()
{
    kill();
}

void XServer::kill()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.kill();
    m_server.waitForFinished(5000);
}
