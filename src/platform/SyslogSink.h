#pragma once

// The system log sink: syslog(3) under the identifier "com.quillmere.app", which journald records and
// the diagnostics copy reads back. Stateless apart from the one openlog; callable from any thread.

#include "platform/LogSink.h"

#include <QByteArray>

class SyslogSink : public LogSink
{
public:
    // Static storage: openlog keeps this pointer for every later syslog call.
    static constexpr char Identifier[] = "com.quillmere.app";

    SyslogSink();

    void write(LogLevel level, const QString &category, const QString &text) override;

    // The message as the log records it: "[Category] text".
    static QByteArray message(const QString &category, const QString &text);
    static int priority(LogLevel level);
};
