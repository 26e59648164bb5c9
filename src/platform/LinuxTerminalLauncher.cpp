/*
 * Picks a terminal program and starts it detached in a given folder through ProcessRunner.
 * terminalProgram() tries $TERMINAL first, then a fixed list in order, and does every lookup
 * through the two injected functions; the default constructor binds those to the process
 * environment and QStandardPaths. The process-wide instance is a static LinuxTerminalLauncher
 * unless a replacement has been stored.
 */
#include "LinuxTerminalLauncher.h"

#include "platform/ProcessRunner.h"

#include <QDir>
#include <QStandardPaths>

#include <atomic>

namespace {

// Atomic because instance() may run on worker threads while a test stores a replacement; nullptr
// means the static system launcher.
std::atomic<TerminalLauncher *> s_linuxTerminalLauncherReplacement{nullptr};

// Debian's alternative first, then well-known terminals for systems that lack it.
const QStringList &searchedTerminals()
{
    static const QStringList names{QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"),
                                   QStringLiteral("konsole"), QStringLiteral("xfce4-terminal"),
                                   QStringLiteral("xterm")};
    return names;
}

} // namespace

TerminalLauncher &TerminalLauncher::instance()
{
    static LinuxTerminalLauncher system;
    // Loaded on every call, so after setInstance(nullptr) later calls get the system launcher
    // again; a reference taken earlier still points at the replacement.
    TerminalLauncher *replacement = s_linuxTerminalLauncherReplacement.load();
    return replacement ? *replacement : system;
}

void TerminalLauncher::setInstance(TerminalLauncher *replacement)
{
    s_linuxTerminalLauncherReplacement.store(replacement);
}

LinuxTerminalLauncher::LinuxTerminalLauncher()
    : LinuxTerminalLauncher([](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); },
                            [](const QString &name) { return QStandardPaths::findExecutable(name); })
{
}

LinuxTerminalLauncher::LinuxTerminalLauncher(EnvironmentLookup environment, ExecutableFinder findExecutable)
    : m_environment(std::move(environment))
    , m_findExecutable(std::move(findExecutable))
{
}

bool LinuxTerminalLauncher::openTerminal(const QString &folder)
{
    // An empty working folder would silently open the terminal wherever the program happens to run.
    if (folder.isEmpty())
        return false;
    const QString program = terminalProgram();
    if (program.isEmpty())
        return false;
    // No arguments are passed: the terminal starts in folder because startDetached changes into it
    // before exec.
    return ProcessRunner::instance().startDetached(program, {}, folder);
}

QString LinuxTerminalLauncher::terminalProgram() const
{
    const QString chosen = m_environment(QStringLiteral("TERMINAL"));
    if (!chosen.isEmpty()) {
        // An absolute $TERMINAL is returned without checking that it exists; a wrong path shows up
        // only as startDetached returning false.
        if (QDir::isAbsolutePath(chosen))
            return chosen;
        const QString found = m_findExecutable(chosen);
        // A relative name not found on PATH falls through to the list rather than failing, e.g.
        // TERMINAL=myterm with no myterm installed still gives x-terminal-emulator when that is
        // found.
        if (!found.isEmpty())
            return found;
    }
    for (const QString &name : searchedTerminals()) {
        const QString found = m_findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}
