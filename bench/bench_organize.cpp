// Times the Organizer's preview over one source folder through the page's own model (listing, matching,
// grouping and sorting every group), by size and by name, and with --run organizes the folder.
//
//   quillmere-bench-organize [--run] SOURCE
//
// Run it with HOME (and XDG_CONFIG_HOME, XDG_DATA_HOME) pointing at a scratch home: --run moves the
// files into that home's user folders and records one history entry. The last line is
// "files=N matched=M preview_ms=P preview_name_ms=Q moved=K worker_seconds=W run_seconds=S peak_mb=X
// held_before_run_mb=B run_peak_mb=R", B what the process held as the run started (the preview shown), R the most
// it held during the run.

#include "ProcessStatus.h"
#include "foundation/FileSystemService.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/OrganizerPreview.h"
#include "platform/FileName.h"
#include "platform/LogSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Rounds = 10;

int usage()
{
    std::fputs("usage: quillmere-bench-organize [--run] SOURCE\n", stderr);
    return 2;
}

// Notes when the worker's log line arrives: the moves are done by then.
class TimingSink : public LogSink
{
public:
    explicit TimingSink(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }
    void write(LogLevel, const QString &category, const QString &text) override
    {
        if (category == QLatin1String("Organizer"))
            m_loggedAt.store(m_clock.nsecsElapsed());
        std::fprintf(stderr, "[%s] %s\n", qPrintable(category), qPrintable(text));
    }
    qint64 loggedAt() const { return m_loggedAt.load(); }

private:
    const QElapsedTimer &m_clock;
    std::atomic<qint64> m_loggedAt{0};
};

double previewMilliseconds(FileOrganizerModel &model, PreviewSort sort, qsizetype *matched)
{
    model.setPreviewSortBy(sort);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        model.runPreview();
        // Made on a worker: timed until it has come.
        while (model.isPreviewing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        qsizetype shown = 0;
        for (PreviewGroup group : model.groupedPreview()) {
            OrganizerPreview::sortGroup(group, model.previewSortBy());
            shown += group.size();
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        *matched = shown;
    }
    std::sort(times.begin(), times.end());
    return (times[Rounds / 2 - 1] + times[Rounds / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool run = false;
    QString source;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--run") == 0)
            run = true;
        else if (argv[i][0] == '-' || !source.isEmpty())
            return usage();
        else
            source = FileName::decode(QByteArray(argv[i]));
    }
    if (source.isEmpty())
        return usage();

    FileOrganizerModel model;
    model.setSourceDirectory(source);
    const qsizetype files = FileSystemService::shared().listDirectory(source, false).size();
    qsizetype matched = 0;
    const double bySize = previewMilliseconds(model, PreviewSort::Size, &matched);
    const double byName = previewMilliseconds(model, PreviewSort::Name, &matched);

    qint64 moved = 0;
    double workerSeconds = 0;
    double runSeconds = 0;
    double runPeakMegabytes = 0;
    double beforeRunMegabytes = 0;
    if (run) {
        beforeRunMegabytes = double(processStatusKib("VmRSS")) / 1024.0;
        // The high-water mark starts again from what the preview left held.
        if (std::FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        QElapsedTimer clock;
        TimingSink sink(clock);
        LogSink::setInstance(&sink);
        model.setDryRun(false);
        QEventLoop loop;
        QObject::connect(&model, &FileOrganizerModel::jobFinished, &loop, &QEventLoop::quit);
        clock.start();
        model.performMainAction();
        loop.exec();
        runSeconds = double(clock.nsecsElapsed()) / 1e9;
        workerSeconds = double(sink.loggedAt()) / 1e9;
        moved = model.movedCount();
        LogSink::setInstance(nullptr);
        runPeakMegabytes = double(processStatusKib("VmHWM")) / 1024.0;
    }

    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("files=%lld matched=%lld preview_ms=%.1f preview_name_ms=%.1f moved=%lld worker_seconds=%.3f "
                "run_seconds=%.3f peak_mb=%.1f held_before_run_mb=%.1f run_peak_mb=%.1f\n",
                static_cast<long long>(files), static_cast<long long>(matched), bySize, byName,
                static_cast<long long>(moved), workerSeconds, runSeconds, double(usage.ru_maxrss) / 1024.0,
                beforeRunMegabytes, runPeakMegabytes);
    return 0;
}
