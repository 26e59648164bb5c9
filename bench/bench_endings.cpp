// Times what every end of the program does: saving the history (a full history of 500 entries of 200 paths
// written whole, then one more entry recorded and written, as each run's end does), and a quit with no run in
// flight, from the quit key or the quit request to the call of the exit function (replaced by a clock here).
//
//   quillmere-bench-endings [ROUNDS]
//
// Works in a scratch home of its own. The last two lines are
// "history_entries=500 paths=200 file_bytes=B first_write_ms=A record_and_write_ms_median=M ..." and
// "quit_key_us_median=K quit_request_us_median=R".

#include "foundation/HistoryEntry.h"
#include "foundation/HistoryService.h"
#include "platform/SettingsStore.h"
#include "shell/QuillmereAppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Entries = 500;
constexpr int PathsPerEntry = 200;

HistoryEntry sampleEntry(int n)
{
    QStringList paths;
    paths.reserve(PathsPerEntry);
    for (int i = 0; i < PathsPerEntry; ++i)
        paths.append(QStringLiteral("/home/someone/Downloads/Organized by the run %1/a file named %2 of 200.pdf")
                         .arg(n)
                         .arg(i, 3, 10, QLatin1Char('0')));
    return HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized %1 files").arg(PathsPerEntry),
                              paths, qint64(n) * 4096, true);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("no scratch home\n", stderr);
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    QApplication app(argc, argv);
    SettingsStore settings(home.filePath(QStringLiteral("settings.ini")));
    SettingsStore::setInstance(&settings);

    // History save.
    HistoryService &history = HistoryService::shared();
    QList<HistoryEntry> full;
    for (int n = 0; n < Entries; ++n)
        full.append(sampleEntry(n));
    QElapsedTimer timer;
    timer.start();
    history.recordAll(full);
    history.writeNow();
    const double firstWriteMs = msSince(timer);
    const qint64 fileBytes = QFileInfo(history.filePath()).size();
    std::vector<double> recordAndWrite;
    for (int round = 0; round < rounds; ++round) {
        const HistoryEntry more = sampleEntry(Entries + round);
        timer.restart();
        history.record(more);
        history.writeNow();
        recordAndWrite.push_back(msSince(timer));
    }
    // What the service queued for the GUI thread is taken in before the quits are timed.
    while (!history.isSettled())
        QApplication::processEvents();
    std::printf("history_entries=%d paths=%d file_bytes=%lld first_write_ms=%.1f record_and_write_ms_median=%.1f "
                "rounds=%d\n",
                Entries, PathsPerEntry, static_cast<long long>(fileBytes), firstWriteMs, median(recordAndWrite),
                rounds);

    // The quit with no run in flight.
    QuillmereAppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    QWidget window;
    window.show();
    QApplication::processEvents();
    qint64 exitAt = -1;
    QuillmereAppDelegate::setExitFunction([&](int) { exitAt = timer.nsecsElapsed(); });
    const auto timeQuit = [&](const auto &quit) {
        exitAt = -1;
        timer.restart();
        quit();
        while (exitAt < 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double us = double(exitAt) / 1e3;
        // A quit that was not the process's end leaves what it set for the next one.
        QApplication::processEvents();
        return us;
    };
    std::vector<double> byKey;
    std::vector<double> byRequest;
    for (int round = 0; round < rounds; ++round) {
        byKey.push_back(timeQuit([&window] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
            QApplication::sendEvent(&window, &press);
        }));
        window.show();
        byRequest.push_back(timeQuit([&delegate] { delegate.requestTermination(); }));
        window.show();
    }
    std::printf("quit_key_us_median=%.1f quit_request_us_median=%.1f\n", median(byKey), median(byRequest));
    return 0;
}
