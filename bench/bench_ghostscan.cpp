// Times the App Manager's ghost scan over a Library, beside one `du -sk` of the whole Library.
// Usage: quillmere-bench-ghostscan ROOT HOME   (a fixture from bench/make_app_fixture.py)

#include "AppBenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <sys/resource.h>

namespace {

// User and system time of this process and its finished children, which a busy machine does not inflate.
double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<AppService> created = serviceFromArguments(argc, argv);
    if (!created)
        return 2;
    AppService &service = *created;
    const QString home = service.homePath();
    // The page scans for ghosts with the installed list at hand.
    service.loadInstalledApps();
    waitWhile([&] { return service.isLoading(); });
    service.scanGhosts(); // warms the cache
    waitWhile([&] { return service.isScanningGhosts(); });

    QElapsedTimer timer;
    timer.start();
    QProcess du;
    du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), home + QStringLiteral("/Library")});
    du.waitForFinished(-1);
    const double duSeconds = timer.nsecsElapsed() / 1e9;

    double best = 1e9;
    double bestCpu = 1e9;
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        const double cpuBefore = cpuSeconds();
        service.scanGhosts();
        waitWhile([&] { return service.isScanningGhosts(); });
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, cpuSeconds() - cpuBefore);
    }
    qint64 files = 0;
    qint64 bytes = 0;
    for (const GhostApp &ghost : service.ghosts()) {
        files += ghost.files.size();
        bytes += ghost.totalSize();
    }
    std::printf("du -sk HOME/Library: %.3f s; ghost scan %.2f times that\n", duSeconds, best / duSeconds);
    std::printf("ghost scan processor time (with its du runs): %.3f s\n", bestCpu);
    std::printf("ghosts=%d files=%lld bytes=%lld seconds=%.3f\n", int(service.ghosts().size()),
                static_cast<long long>(files), static_cast<long long>(bytes), best);
    return 0;
}
