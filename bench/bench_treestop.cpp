// quillmere-bench-treestop DIR [FILES] [RUNS]: how long a stop takes to end the Disk Analyzer's scan while it is inside
// one folder of FILES files (default 300,000). Builds, once, DIR/listed/big (a folder the scan lists: a child of the
// scanned folder) and DIR/limit/mid/big (a folder at the scan's depth limit, measured by the size walk), each holding
// FILES empty files. For each, one whole scan first gives its time T; then RUNS scans (default 5) are stopped through
// DiskService::cancelAnalyzerScan at spread points of T, and each prints the time from the stop to the publication of
// the partial tree. Last line: files=N listed_scan_ms=A listed_stop_max_ms=B limit_scan_ms=C limit_stop_max_ms=D.

#include "foundation/DiskService.h"
#include "foundation/FileSystemService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool makeFolderOfFiles(const QString &folder, int files)
{
    const QString done = folder + QStringLiteral(".done");
    if (QFile::exists(done))
        return true;
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray base = QFile::encodeName(folder) + "/f";
    for (int i = 0; i < files; ++i) {
        const QByteArray name = base + QByteArray::number(i);
        const int descriptor = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        ::close(descriptor);
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

// One analyzer scan of path; stopped after stopAfterMs unless it is negative. Gives the milliseconds of the whole scan,
// or those from the stop to the tree's publication.
double runScan(DiskService &disk, const QString &path, double stopAfterMs, bool *partial)
{
    QEventLoop loop;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceStop;
    const QMetaObject::Connection published = QObject::connect(&disk, &DiskService::analyzerChanged, &loop, [&] {
        if (disk.analyzerRoot())
            loop.quit();
    });
    if (stopAfterMs >= 0) {
        QTimer::singleShot(int(stopAfterMs), &loop, [&] {
            sinceStop.start();
            disk.cancelAnalyzerScan();
        });
    }
    sinceStart.start();
    disk.scanAnalyzer(path, true);
    loop.exec();
    QObject::disconnect(published);
    *partial = disk.isAnalyzerResultPartial();
    const QElapsedTimer &clock = stopAfterMs >= 0 && sinceStop.isValid() ? sinceStop : sinceStart;
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Case {
    double scanMs = 0;
    double worstStopMs = 0;
};

Case measureCase(DiskService &disk, const char *name, const QString &path, int runs)
{
    bool partial = false;
    runScan(disk, path, -1, &partial); // warms the caches
    const double scanMs = runScan(disk, path, -1, &partial);
    std::printf("%s: whole scan %.1f ms\n", name, scanMs);
    Case result{scanMs, 0};
    for (int run = 0; run < runs; ++run) {
        const double at = scanMs * (run + 1) / (runs + 1);
        const double stopMs = runScan(disk, path, at, &partial);
        std::printf("%s: stop at %.0f ms ended the scan in %.1f ms (%s)\n", name, at, stopMs,
                    partial ? "partial tree" : "the scan had finished");
        if (partial)
            result.worstStopMs = std::max(result.worstStopMs, stopMs);
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 3 || !args.first().startsWith(u'/')) {
        std::fputs("usage: quillmere-bench-treestop ABSOLUTE-DIR [FILES] [RUNS]\n", stderr);
        return 2;
    }
    const QString dir = args.at(0);
    const int files = args.size() >= 2 ? std::max(1, args.at(1).toInt()) : 300000;
    const int runs = args.size() >= 3 ? std::max(1, args.at(2).toInt()) : 5;
    const QString listed = dir + QStringLiteral("/listed");
    const QString limit = dir + QStringLiteral("/limit");
    std::printf("building %d files in each of %s/big and %s/mid/big (once)\n", files, qPrintable(listed),
                qPrintable(limit));
    std::fflush(stdout);
    if (!makeFolderOfFiles(listed + QStringLiteral("/big"), files)
        || !makeFolderOfFiles(limit + QStringLiteral("/mid/big"), files)) {
        std::fputs("cannot build the folders\n", stderr);
        return 1;
    }

    DiskService &disk = DiskService::shared();
    const Case inListing = measureCase(disk, "listed", listed, runs);
    const Case atLimit = measureCase(disk, "limit", limit, runs);
    std::printf("files=%d listed_scan_ms=%.1f listed_stop_max_ms=%.1f limit_scan_ms=%.1f limit_stop_max_ms=%.1f\n", files,
                inListing.scanMs, inListing.worstStopMs, atLimit.scanMs, atLimit.worstStopMs);
    return 0;
}
