#pragma once

// Where the program's log lines go: one line per event, a category and a text, at one of two levels.
// Implementations are callable from any thread.

#include <QString>

enum class LogLevel { Info, Error };

class LogSink
{
public:
    virtual ~LogSink() = default;

    virtual void write(LogLevel level, const QString &category, const QString &text) = 0;

    static LogSink &instance();
    // For tests; nullptr restores the system log.
    static void setInstance(LogSink *replacement);
};
