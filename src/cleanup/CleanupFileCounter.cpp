/*
 * Runs the shell pipeline from command() through ProcessRunner and reads its output as a file
 * count, giving 0 whenever the process did not start, crashed or printed no plain number.
 */
#include "CleanupFileCounter.h"

#include <QStringDecoder>

qint64 CleanupFileCounter::count(const QString &path, const ProcessTag &tag)
{
    const ProcessResult result =
        ProcessRunner::instance().run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command(path)}, tag);
    if (!result.started || result.crashed)
        return 0;
    return parseCount(result.output);
}

QString CleanupFileCounter::command(const QString &path)
{
    QString quoted = path;
    // Closes the quote, adds an escaped quote and reopens it: a'b becomes 'a'\''b' in the command.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1String("find '") + quoted + QLatin1String("' -maxdepth 3 -type f -printf '.\\n' 2>/dev/null | head -")
           + QString::number(Limit) + QLatin1String(" | wc -l");
}

qint64 CleanupFileCounter::parseCount(const QByteArray &output)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = QString(decoder.decode(output)).trimmed();
    if (decoder.hasError() || text.isEmpty())
        return 0;
    // Example: " 42\n" gives 42, while "+" alone, "4 2" or "x" give 0.
    qsizetype start = 0;
    if (text.front() == u'+' || text.front() == u'-')
        start = 1;
    if (start == text.size())
        return 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return 0;
    }
    // toLongLong still fails on a number beyond the qint64 range, which then gives 0.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}
