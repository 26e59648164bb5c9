/*
 * Starts a helper as a child process and gathers its standard output into m_said, so waitForLine,
 * lines and transcript all see everything it has printed so far.
 */
#include "HelperSession.h"

#include "HelperProgram.h"

#include <QTest>

HelperSession::HelperSession(const QString &name, const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(HelperProgram::path(name), arguments);
}

HelperSession::~HelperSession()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000))
        m_process.kill();
}

bool HelperSession::waitForLine(const QString &line, int timeoutMs)
{
    const auto said = [&] {
        m_said += QString::fromUtf8(m_process.readAllStandardOutput());
        return lines().contains(line);
    };
    // Stops early once the process is not running, so a crashed helper does not cost the whole
    // timeout; the result is ignored and said() runs again to pick up the last output.
    static_cast<void>(QTest::qWaitFor([&] { return said() || m_process.state() == QProcess::NotRunning; }, timeoutMs));
    return said();
}

QString HelperSession::transcript()
{
    m_said += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_said + QString::fromUtf8(m_process.readAllStandardError());
}
