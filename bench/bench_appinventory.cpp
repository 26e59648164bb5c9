// Times the App Manager's inventory (Flatpak apps of both installations, AppImages, bundles, and their
// data) warm, against `du -sk` run once per application one after another, and prints the peer figure of
// `flatpak list --app --columns=application,size` over the same installations. Checks that every size
// equals that item's own `du -sk` and that the inventory lists the apps flatpak lists.
// Usage: quillmere-bench-appinventory DIR   (a fixture from bench/make_app_fixture.py)

#include "AppBenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr double GoalSeconds = 1.0;

// Runs du -sk on one path and waits with no time limit. It takes the kB figure before the first
// tab and turns it into bytes, so 12 kB becomes 12288. The "--" keeps a path that begins with '-'
// from being read as an option.
qint64 duOnce(const QString &path)
{
    QProcess du;
    du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), path});
    du.waitForFinished(-1);
    return du.readAllStandardOutput().split('\t').first().toLongLong() * 1024;
}

// Times one inventory load from the call until isLoading() turns false, with the GUI thread's
// events run meanwhile, in seconds.
double runScan(AppService &service)
{
    QElapsedTimer timer;
    timer.start();
    service.loadInstalledApps();
    waitWhile([&] { return service.isLoading(); });
    return timer.nsecsElapsed() / 1e9;
}

// `flatpak list` over the fixture's installations: its seconds and the number of apps it listed.
std::pair<double, int> flatpakList(const AppLocations &locations)
{
    const QString flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
    // A result of -1 seconds means flatpak did not run, and main prints that instead of a peer
    // figure.
    if (flatpak.isEmpty())
        return {-1, 0};
    // Points flatpak's home, data folder and both installations at the fixture's, so it lists the
    // same apps the service scanned.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), locations.home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), locations.dataHome);
    environment.insert(QStringLiteral("FLATPAK_USER_DIR"), locations.userFlatpak);
    environment.insert(QStringLiteral("FLATPAK_SYSTEM_DIR"), locations.systemFlatpak);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    double best = 1e9;
    int rows = 0;
    // Keeps the fastest of three runs. The app count comes from the last run's output lines, one
    // line per app.
    for (int round = 0; round < 3; ++round) {
        QProcess list;
        list.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        list.start(flatpak, {QStringLiteral("list"), QStringLiteral("--app"), QStringLiteral("--columns=application,size")});
        list.waitForFinished(-1);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        rows = int(list.readAllStandardOutput().trimmed().split('\n').size());
        // A failing exit in any round counts as flatpak not having run.
        if (list.exitCode() != 0)
            return {-1, 0};
    }
    return {best, rows};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<AppService> created = serviceFromArguments(argc, argv);
    if (!created)
        return 2;
    AppService &service = *created;

    // This first scan is left out of the timing; only the best of the three after it counts.
    runScan(service); // warms the cache
    double seconds = 1e9;
    for (int round = 0; round < 3; ++round)
        seconds = std::min(seconds, runScan(service));

    QElapsedTimer timer;
    timer.start();
    // The baseline is du run once per app, one after another, so its time can be set beside the
    // scan's.
    QHash<QString, qint64> expected;
    for (const RealInstalledApp &each : service.apps())
        expected.insert(each.path, duOnce(each.path));
    const double baseline = timer.nsecsElapsed() / 1e9;

    qint64 associated = 0;
    qint64 bytes = 0;
    int mismatches = 0;
    int flatpaks = 0;
    int appImages = 0;
    for (const RealInstalledApp &each : service.apps()) {
        flatpaks += each.isFlatpak() ? 1 : 0;
        appImages += each.kind == RealInstalledApp::Kind::AppImage ? 1 : 0;
        bytes += each.totalSize();
        associated += each.associatedFiles.size();
        // An app whose path has no du figure compares against -1 and counts as a mismatch.
        if (each.size != expected.value(each.path, -1))
            ++mismatches;
        // Associated files are checked against their own du as well, outside the timed baseline.
        for (const AssociatedFile &file : each.associatedFiles) {
            if (file.size != duOnce(file.path))
                ++mismatches;
        }
    }
    const auto [peerSeconds, peerApps] = flatpakList(service.locations());
    std::printf("du -sk per app, one after another: %d runs in %.3f s\n", int(service.apps().size()), baseline);
    if (peerSeconds >= 0)
        std::printf("peer: flatpak list --app --columns=application,size: %d apps in %.3f s\n", peerApps, peerSeconds);
    else
        std::printf("peer: flatpak list did not run (not installed, or not a real installation)\n");
    std::printf("inventory scan (warm, best of 3): %.3f s, goal %.1f s: %s\n", seconds, GoalSeconds,
                seconds <= GoalSeconds ? "met" : "missed");
    std::printf("sizes differing from their own du -sk: %d\n", mismatches);
    // Only Flatpak apps are compared with flatpak's count. When flatpak did not run, the check is
    // passed.
    const bool sameApps = peerSeconds < 0 || peerApps == flatpaks;
    if (!sameApps)
        std::printf("flatpak lists %d apps, the inventory %d\n", peerApps, flatpaks);
    std::printf("apps=%d flatpaks=%d appimages=%d associated=%lld bytes=%lld seconds=%.3f\n", int(service.apps().size()),
                flatpaks, appImages, static_cast<long long>(associated), static_cast<long long>(bytes), seconds);
    // The exit code is 0 only with no size mismatch and matching app counts, 1 otherwise, and 2
    // when no DIR was given.
    return mismatches == 0 && sameApps ? 0 : 1;
}
