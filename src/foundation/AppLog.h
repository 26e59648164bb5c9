#pragma once

// The program's five log handles, each created once on first use, and the read-back of the program's
// own recent log lines for the diagnostics copy. Everything here is callable from any thread.

#include "foundation/Logger.h"

#include <QString>

class AppLog
{
public:
    static const Logger &general();
    static const Logger &appManager();
    static const Logger &duplicates();
    static const Logger &cleanup();
    static const Logger &organizer();

    static Logger makeLogger(const QString &category);

    // The program's log lines of the past hours as the log tool prints them; a tool that could not be
    // started gives "Couldn't read system log: " and the reason. Blocks until the tool has ended.
    static QString readRecentSystemLog(int hours);

    // What the diagnostics copy puts on the clipboard: the last 24 hours, or a note when there are none.
    static QString diagnosticLogText();
    static constexpr int DiagnosticHours = 24;
};
