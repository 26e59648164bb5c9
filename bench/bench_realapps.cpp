// Times the App Manager's inventory and ghost scan over the home of real apps its tests build (RealAppsHome:
// about forty apps with their real ids, programs and data folders, half installed the ways people install them,
// half removed), warm, and prints what they found: the apps listed and each ghost group, ticked or not.
// The home is built into DIR when DIR holds none yet, and kept there for the next run.
// Usage: quillmere-bench-realapps DIR

#include "AppBenchSupport.h"
#include "FixtureTree.h"
#include "RealAppsHome.h"

#include "apps/AppService.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int Rounds = 5;

template<typename Run> double bestOf(Run run)
{
    double best = 1e9;
    QElapsedTimer timer;
    for (int round = 0; round < Rounds; ++round) {
        timer.restart();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR   (the home of real apps is built there when it holds none)\n", argv[0]);
        return 2;
    }
    const QString dir = QDir(FileName::decode(QByteArray(argv[1]))).absolutePath();
    if (!QFileInfo::exists(dir + QStringLiteral("/home"))) {
        QDir().mkpath(dir);
        FixtureTree tree(dir);
        QElapsedTimer timer;
        timer.start();
        if (const QString error = RealAppsHome::build(tree); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("built the home of %d apps in %s in %.2f s\n", int(RealAppsHome::apps().size()), qPrintable(dir),
                    timer.nsecsElapsed() / 1e9);
    }
    AppService service;
    service.setLocations(RealAppsHome::locations(dir));
    const auto load = [&] {
        service.loadInstalledApps();
        waitWhile([&] { return service.isLoading(); });
    };
    const auto scan = [&] {
        service.scanGhosts();
        waitWhile([&] { return service.isScanningGhosts(); });
    };
    load(); // warms the caches
    const double inventory = bestOf(load);
    scan();
    const double ghostScan = bestOf(scan);

    const QString home = service.locations().home + u'/';
    std::printf("listed %d apps:\n", int(service.apps().size()));
    for (const RealInstalledApp &each : service.apps()) {
        int ticked = 0;
        for (const AssociatedFile &file : each.associatedFiles)
            ticked += file.selected ? 1 : 0;
        std::printf(
            "  %-16s %-40s %d data items, %d ticked\n", qPrintable(each.name),
            qPrintable(each.isFlatpak() ? each.bundleID : QString(each.path).replace(home, QStringLiteral("~/"))),
            int(each.associatedFiles.size()), ticked);
    }
    int tickedGroups = 0;
    std::printf("ghost groups %d:\n", int(service.ghosts().size()));
    for (const GhostApp &ghost : service.ghosts()) {
        tickedGroups += ghost.selected ? 1 : 0;
        std::printf("  %-44s %-8s%s %d items\n", qPrintable(ghost.bundleID), ghost.selected ? "ticked" : "unticked",
                    ghost.looksInstalled ? ", looks installed," : "", int(ghost.files.size()));
    }
    std::printf("inventory (warm, best of %d): %.1f ms\n", Rounds, inventory * 1e3);
    std::printf("ghost scan (warm, best of %d): %.1f ms\n", Rounds, ghostScan * 1e3);
    std::printf("apps=%d ghosts=%d ticked=%d inventory=%.4f ghostscan=%.4f\n", int(service.apps().size()),
                int(service.ghosts().size()), tickedGroups, inventory, ghostScan);
    return 0;
}
