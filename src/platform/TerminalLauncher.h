#pragma once

// Opens a terminal window in a folder, outliving the program.

#include <QString>

class TerminalLauncher
{
public:
    virtual ~TerminalLauncher() = default;

    // False when no terminal program was found or it could not be started.
    virtual bool openTerminal(const QString &folder) = 0;

    static TerminalLauncher &instance();
    // For tests; nullptr restores the system launcher.
    static void setInstance(TerminalLauncher *replacement);
};
