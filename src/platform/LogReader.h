#pragma once

// Reads back the program's own recent log lines, for the diagnostics copy. readRecent() blocks its
// calling thread (a worker) while the log tool runs.

#include <QString>

struct LogReadResult {
    bool launched = false; // false: the log tool could not be started (error says why)
    QString text;          // the log lines as the tool printed them, however many
    QString error;
};

class LogReader
{
public:
    virtual ~LogReader() = default;

    virtual LogReadResult readRecent(int hours) = 0;

    static LogReader &instance();
    // For tests; nullptr restores the journal reader.
    static void setInstance(LogReader *replacement);
};
