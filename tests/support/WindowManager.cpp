/*
 * Starts openbox as a child process on the given X display and waits until it manages the screen,
 * or records in m_error why it could not. The constructor works in order: find the program, check
 * the temporary folder that serves as its home, configuration, cache and data folders, start it
 * with its merged output going to a file there, then poll for the file its start-up command
 * touches. Each failure returns early with m_error set, and the destructor still stops a process
 * left running.
 */
#include "WindowManager.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

WindowManager::WindowManager(const QString &display)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("openbox is not installed (scripts/setup installs it)");
        return;
    }
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder for the window manager: ") + m_folder.errorString();
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    // The system's default configuration, never the user's; its log stays in the folder.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.path());
    m_manager.setProcessEnvironment(environment);
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_manager.setStandardOutputFile(m_folder.filePath(QStringLiteral("output")));
    // It runs its start-up command once it manages the screen: that file says it is ready.
    const QString ready = m_folder.filePath(QStringLiteral("ready"));
    m_manager.start(program,
                    {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    if (!m_manager.waitForStarted(30000)) {
        m_error = QStringLiteral("openbox did not start: ") + m_manager.errorString();
        return;
    }
    // One that cannot take the display ends; only a hung one meets the deadline.
    const QDeadlineTimer deadline(60000);
    // Each 50 ms wait returns early if the process exits, so the loop ends on the ready file, on
    // an exit, or after 60 s.
    while (!QFileInfo::exists(ready) && m_manager.state() == QProcess::Running && !deadline.hasExpired())
        m_manager.waitForFinished(50);
    if (QFileInfo::exists(ready) && m_manager.state() == QProcess::Running)
        return;
    QFile output(m_folder.filePath(QStringLiteral("output")));
    // If the log cannot be opened, the message just has an empty log part.
    static_cast<void>(output.open(QIODevice::ReadOnly));
    m_error = QStringLiteral("openbox did not take the display %1 (%2): %3")
                  .arg(display,
                       m_manager.state() == QProcess::Running ? QStringLiteral("it hangs") : QStringLiteral("it ended"),
                       QString::fromLocal8Bit(output.readAll()).trimmed());
}

WindowManager::~WindowManager()
{
    // There is nothing to stop when openbox never started (for example, when it is not installed)
    // or has already ended.
    if (m_manager.state() == QProcess::NotRunning)
        return;
    m_manager.terminate();
    // SIGTERM first, with up to 10 s to exit cleanly; then a kill and 5 s more, so the process has
    // ended before the QProcess is destroyed.
    if (!m_manager.waitForFinished(10000)) {
        m_manager.kill();
        m_manager.waitForFinished(5000);
    }
}
