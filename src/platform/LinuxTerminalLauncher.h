#pragma once

// Starts the user's terminal detached, through ProcessRunner, with the folder as its working folder:
// $TERMINAL when set and found, else x-terminal-emulator (Debian's alternative), else the first well-known
// terminal on PATH. The environment and PATH lookups are injectable so tests never see the real ones.

#include "platform/TerminalLauncher.h"

#include <functional>

class LinuxTerminalLauncher : public TerminalLauncher
{
public:
    // Returns the variable's value, empty when unset.
    using EnvironmentLookup = std::function<QString(const QString &name)>;
    // Returns the absolute path of an executable found on PATH, empty when none.
    using ExecutableFinder = std::function<QString(const QString &name)>;

    // Defaults: the process environment and QStandardPaths::findExecutable.
    LinuxTerminalLauncher();
    LinuxTerminalLauncher(EnvironmentLookup environment, ExecutableFinder findExecutable);

    bool openTerminal(const QString &folder) override;

    // The program openTerminal() would start; empty when none is found.
    QString terminalProgram() const;

private:
    EnvironmentLookup m_environment;
    ExecutableFinder m_findExecutable;
};
