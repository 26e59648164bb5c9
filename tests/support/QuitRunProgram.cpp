/*
 * Drives the quit-run helper as a child process. readLines gathers its output into m_lines, and
 * every waiting call runs it, so lines are kept in the order said and none are lost between calls.
 * Waiting polls in 50 ms steps until the line comes, the time runs out or the child ends.
 */
#include "QuitRunProgram.h"

#include "HelperProgram.h"
#include "OwnChild.h"

#include <QElapsedTimer>

QuitRunProgram::QuitRunProgram(const QProcessEnvironment &environment, const QString &what, int stepMs)
{
    QProcessEnvironment withStep = environment;
    // The step length reaches the helper through its environment, set before start so the child
    // sees it.
    withStep.insert(QStringLiteral("QUILLMERE_TEST_STEP_MS"), QString::number(stepMs));
    m_process.setProcessEnvironment(withStep);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(HelperProgram::path(QStringLiteral("quit-run")), {what});
}

QuitRunProgram::~QuitRunProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool QuitRunProgram::waitForLine(const QByteArray &line, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Stops early once the child has ended, since no more output can come; the last readLines
    // takes what it left buffered.
    while (!m_lines.contains(line) && timer.elapsed() < timeoutMs && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(50);
        readLines();
    }
    readLines();
    return m_lines.contains(line);
}

QByteArray QuitRunProgram::waitForLineStarting(const QByteArray &prefix, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        readLines();
        // By position: the same line said twice is taken twice.
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            // m_taken holds indexes into m_lines, which only grows, so an index once taken stays
            // tied to the same line.
            if (m_lines.at(i).startsWith(prefix) && !m_taken.contains(i)) {
                m_taken.insert(i);
                return m_lines.at(i);
            }
        }
        if (timer.elapsed() >= timeoutMs || m_process.state() == QProcess::NotRunning)
            return {};
        m_process.waitForReadyRead(50);
    }
}

bool QuitRunProgram::hasSaid(const QByteArray &line)
{
    // A zero wait only pulls in output already there, without blocking.
    m_process.waitForReadyRead(0);
    readLines();
    return m_lines.contains(line);
}

void QuitRunProgram::tell(const QByteArray &line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(5000);
}

bool QuitRunProgram::signal(int signalNumber)
{
    return OwnChild::signal(m_process, signalNumber);
}

qint64 QuitRunProgram::processId() const
{
    return OwnChild::pid(m_process);
}

bool QuitRunProgram::waitForEnd(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

void QuitRunProgram::readLines()
{
    while (m_process.canReadLine())
        m_lines.append(m_process.readLine().trimmed());
}
