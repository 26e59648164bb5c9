// Times the start's reading of what waits beside the history (entries kept while history.json could not be written)
// and prints the memory it took: one pending file of MB megabytes, three of a third each, and one that cannot be
// decoded (read at the start, then not again at each of three writes). Each case runs in a process of its own, so
// its peak resident memory (VmHWM) is its own; start_rss_kib is what that process held before the read.
//
//   quillmere-bench-pending [MB]
//
// One line per case: "case=C pending_files=N pending_mb=M entries_in_files=E load_ms=L entries_shown=S
// writes_ms=W peak_rss_kib=P start_rss_kib=B".

#include "ProcessStatus.h"
#include "foundation/HistoryEntry.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A pending file of about bytes, its entries written one at a time so that making it takes little memory; first
// numbers the entries. broken: the last entry cannot be decoded.
qint64 writePending(const QString &path, qint64 bytes, int first, bool broken)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("[\n");
    qint64 written = 2;
    qint64 count = 0;
    const QDateTime start = QDateTime::currentDateTimeUtc().addYears(-1);
    while (written < bytes) {
        HistoryEntry entry =
            HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized 1 file"),
                               {QStringLiteral("/home/someone/Downloads/file %1.pdf").arg(first + count)}, 4096, true);
        entry.timestamp = start.addSecs(first + count);
        QByteArray text;
        QString error;
        HistoryJson::encode({entry}, &text, &error);
        // The entry alone, without the array's brackets.
        text = text.mid(2, text.size() - 4);
        if (written + text.size() + 4 >= bytes && broken)
            text.replace("\"organize\"", "\"nonsense\"");
        text.prepend(count == 0 ? "" : ",\n");
        file.write(text);
        written += text.size();
        ++count;
    }
    file.write("\n]");
    return count;
}

int runCase(const QString &name, int megabytes)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QString folder = scratch.filePath(QStringLiteral("Quillmere"));
    QDir().mkpath(folder);
    const qint64 bytes = qint64(megabytes) * 1024 * 1024;
    const int files = name == u"three" ? 3 : 1;
    qint64 entries = 0;
    for (int i = 0; i < files; ++i)
        entries += writePending(folder + QStringLiteral("/history.json.pending-%1").arg(i), bytes / files, int(entries),
                                name == u"undecodable");
    const qint64 startKib = processStatusKib("VmRSS");

    QElapsedTimer timer;
    timer.start();
    HistoryService service(folder);
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype shown = service.entries().size();
    double writesMs = 0;
    for (int write = 0; write < 3; ++write) {
        service.record(
            HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized 1 file"), {}, 1, true));
        timer.restart();
        service.writeNow();
        writesMs += double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("case=%s pending_files=%d pending_mb=%d entries_in_files=%lld load_ms=%.0f entries_shown=%lld "
                "writes_ms=%.0f peak_rss_kib=%lld start_rss_kib=%lld\n",
                qPrintable(name), files, megabytes, static_cast<long long>(entries), loadMs,
                static_cast<long long>(shown), writesMs, static_cast<long long>(processStatusKib("VmHWM")),
                static_cast<long long>(startKib));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"--case")
        return runCase(arguments.at(2), arguments.at(3).toInt());
    const int megabytes = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 250;
    for (const QString &name : {QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("undecodable")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--case"), name, QString::number(megabytes)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
