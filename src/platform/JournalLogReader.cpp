/*
 * Provides the process-wide LogReader and reads the program's recent journal lines by running
 * journalctl through ProcessRunner. The result carries whether the process started, its error and
 * its decoded output.
 */
#include "JournalLogReader.h"

#include "platform/ProcessRunner.h"
#include "platform/SyslogSink.h"

#include <atomic>

namespace {

std::atomic<LogReader *> s_journalLogReaderReplacement{nullptr};

} // namespace

LogReader &LogReader::instance()
{
    static JournalLogReader system;
    // Loaded on every call, so a reader given to setInstance takes over at the next call, and
    // passing nullptr brings back the journal reader.
    LogReader *replacement = s_journalLogReaderReplacement.load();
    return replacement ? *replacement : system;
}

void LogReader::setInstance(LogReader *replacement)
{
    s_journalLogReaderReplacement.store(replacement);
}

LogReadResult JournalLogReader::readRecent(int hours)
{
    const QStringList arguments{
        QStringLiteral("--quiet"),
        QStringLiteral("--no-pager"),
        QStringLiteral("--identifier=") + QLatin1String(SyslogSink::Identifier),
        QStringLiteral("--since=-%1h").arg(hours),
        QStringLiteral("--output=short-iso"),
    };
    const ProcessResult result = ProcessRunner::instance().run(QStringLiteral("/usr/bin/journalctl"), arguments);

    LogReadResult read;
    read.launched = result.started;
    read.error = result.error;
    // Lossy on purpose: a bad byte becomes U+FFFD and every other line survives.
    read.text = QString::fromUtf8(result.output);
    return read;
}
