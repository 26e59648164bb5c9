#include "SyslogSink.h"

#include <atomic>
#include <syslog.h>

namespace {

std::atomic<LogSink *> s_syslogSinkReplacement{nullptr};

void openSystemLog()
{
    // Once per process, whatever the number of sinks; static initialisation is thread-safe.
    static const bool opened = [] {
        ::openlog(SyslogSink::Identifier, LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
}

} // namespace

LogSink &LogSink::instance()
{
    static SyslogSink system;
    LogSink *replacement = s_syslogSinkReplacement.load();
    return replacement ? *replacement : system;
}

void LogSink::setInstance(LogSink *replacement)
{
    s_syslogSinkReplacement.store(replacement);
}

SyslogSink::SyslogSink()
{
    openSystemLog();
}

void SyslogSink::write(LogLevel level, const QString &category, const QString &text)
{
    const QByteArray line = message(category, text);
    // The text is data, never a format: a "%n" in a file name must not reach printf's machinery.
    ::syslog(priority(level), "%s", line.constData());
}

QByteArray SyslogSink::message(const QString &category, const QString &text)
{
    // Valid UTF-8 only: journalctl shows a message that is not as "[blob data]" instead of its text.
    return (QLatin1Char('[') + category + QLatin1String("] ") + text).toUtf8();
}

int SyslogSink::priority(LogLevel level)
{
    return level == LogLevel::Error ? LOG_ERR : LOG_INFO;
}
