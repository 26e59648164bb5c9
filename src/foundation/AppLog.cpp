/*
 * Gives each log category one Logger, built by makeLogger on the first call for it, and reads the
 * program's recent system log lines back through LogReader for the diagnostics copy.
 */
#include "AppLog.h"

#include "platform/LogReader.h"

const Logger &AppLog::general()
{
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe, so any thread may ask first.
    static const Logger logger = makeLogger(QStringLiteral("General"));
    return logger;
}

const Logger &AppLog::appManager()
{
    static const Logger logger = makeLogger(QStringLiteral("AppManager"));
    return logger;
}

const Logger &AppLog::duplicates()
{
    static const Logger logger = makeLogger(QStringLiteral("Duplicates"));
    return logger;
}

const Logger &AppLog::cleanup()
{
    static const Logger logger = makeLogger(QStringLiteral("Cleanup"));
    return logger;
}

const Logger &AppLog::organizer()
{
    static const Logger logger = makeLogger(QStringLiteral("Organizer"));
    return logger;
}

Logger AppLog::makeLogger(const QString &category)
{
    return Logger(category);
}

QString AppLog::readRecentSystemLog(int hours)
{
    const LogReadResult result = LogReader::instance().readRecent(hours);
    if (!result.launched) {
        // A launch that failed without an error text still gets a reason, so the message never
        // ends in a bare colon.
        const QString reason = result.error.isEmpty() ? QStringLiteral("the log tool could not be started")
                                                      : result.error;
        return QStringLiteral("Couldn't read system log: ") + reason;
    }
    // The reader decodes lossily, so one bad byte costs one character, never the whole text.
    return result.text;
}

QString AppLog::diagnosticLogText()
{
    const QString text = readRecentSystemLog(DiagnosticHours);
    // A tool that ran but printed nothing gives this note, so the clipboard never receives an
    // empty text.
    return text.isEmpty() ? QStringLiteral("(no entries in the last 24h)") : text;
}
