// Times the App Manager's ghost scan warm over ~/.var/app and the XDG cache, data, state and config
// folders, beside one `du -sk` of those folders, and the inventory it starts from (both read what is
// installed: the packaged apps' desktop entries and AppStream files and every AppImage).
// Usage: quillmere-bench-ghostscan DIR   (a fixture from bench/make_app_fixture.py)

#include "AppBenchSupport.h"

#include "apps/AppCatalog.h"
#include "platform/AppImageContents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double GoalSeconds = 0.5;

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
    const AppLocations locations = service.locations();
    // The page scans for ghosts with the installed list at hand.
    service.loadInstalledApps(); // warms the cache
    waitWhile([&] { return service.isLoading(); });
    QElapsedTimer timer;
    double inventory = 1e9;
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        service.loadInstalledApps();
        waitWhile([&] { return service.isLoading(); });
        inventory = std::min(inventory, timer.nsecsElapsed() / 1e9);
    }
    service.scanGhosts(); // warms the cache
    waitWhile([&] { return service.isScanningGhosts(); });

    timer.restart();
    QProcess du;
    du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), locations.flatpakData(),
                                             locations.cacheHome, locations.configHome, locations.dataHome,
                                             locations.stateHome});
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
    std::printf("du -sk of ~/.var/app and the XDG folders: %.3f s; ghost scan %.2f times that\n", duSeconds,
                best / duSeconds);
    std::printf("ghost scan processor time: %.3f s\n", bestCpu);
    std::printf("ghost scan (warm, best of 3): %.3f s, goal %.1f s: %s\n", best, GoalSeconds,
                best <= GoalSeconds ? "met" : "missed");
    std::printf("inventory (warm, best of 3): %.3f s for %d apps\n", inventory, int(service.apps().size()));
    // What one AppImage's image costs to read when nothing of it is cached yet (the file's pages may be).
    int appImages = 0;
    int readable = 0;
    const AppCatalog found = AppCatalog::read(locations);
    timer.restart();
    for (const AppCatalog::AppImage &appImage : found.appImages) {
        ++appImages;
        readable += AppImageContents::read(appImage.path) ? 1 : 0;
    }
    if (appImages > 0)
        std::printf("AppImage images read: %d of %d, %.0f us each\n", readable, appImages,
                    timer.nsecsElapsed() / 1e3 / appImages);
    // Every installed app's names and ids, as each scan reads them (the files unchanged since the last read).
    double catalogSeconds = 1e9;
    AppCatalog catalog;
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        catalog = AppCatalog::read(locations);
        catalogSeconds = std::min(catalogSeconds, timer.nsecsElapsed() / 1e9);
    }
    std::printf("installed apps read (warm, best of 3): %.1f ms: %d desktop entries, %d AppStream files, %d AppImages\n",
                catalogSeconds * 1e3, int(catalog.entries.size()), int(catalog.components.size()),
                int(catalog.appImages.size()));
    std::printf("ghosts=%d files=%lld bytes=%lld seconds=%.3f\n", int(service.ghosts().size()),
                static_cast<long long>(files), static_cast<long long>(bytes), best);
    return 0;
}
