// Times the App Manager's inventory scan against `du -sk` run once per bundle, one after another, and
// checks that every size the scan reports equals that item's own `du -sk`.
// Usage: quillmere-bench-appinventory ROOT HOME   (a fixture from bench/make_app_fixture.py)

#include "AppBenchSupport.h"

#include "apps/AppBundle.h"
#include "apps/InstalledAppScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

qint64 duOnce(const QString &path)
{
    QProcess du;
    du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), path});
    du.waitForFinished(-1);
    return du.readAllStandardOutput().split('\t').first().toLongLong() * 1024;
}

double runScan(AppService &service)
{
    QElapsedTimer timer;
    timer.start();
    service.loadInstalledApps();
    waitWhile([&] { return service.isLoading(); });
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<AppService> created = serviceFromArguments(argc, argv);
    if (!created)
        return 2;
    AppService &service = *created;
    const QString root = service.applicationRoots().first();

    runScan(service); // warms the cache

    QStringList bundles;
    for (const QString &path : InstalledAppScanner::findAppBundles(root, 0)) {
        if (AppBundle::open(path))
            bundles.append(path);
    }
    QElapsedTimer timer;
    timer.start();
    QHash<QString, qint64> expected;
    for (const QString &path : bundles)
        expected.insert(path, duOnce(path));
    const double baseline = timer.nsecsElapsed() / 1e9;

    const double seconds = runScan(service);

    qint64 associated = 0;
    qint64 bytes = 0;
    int mismatches = 0;
    for (const RealInstalledApp &each : service.apps()) {
        bytes += each.totalSize();
        associated += each.associatedFiles.size();
        if (each.size != expected.value(each.path, -1))
            ++mismatches;
        for (const AssociatedFile &file : each.associatedFiles) {
            if (file.category != QLatin1String("Preferences") && file.size != duOnce(file.path))
                ++mismatches;
        }
    }
    std::printf("du -sk per bundle, one after another: %d runs in %.3f s\n", int(bundles.size()), baseline);
    std::printf("inventory scan: %.3f s, ratio to per-bundle du %.2f\n", seconds, baseline > 0 ? seconds / baseline : 0.0);
    std::printf("sizes differing from their own du -sk: %d\n", mismatches);
    std::printf("apps=%d associated=%lld bytes=%lld seconds=%.3f\n", int(service.apps().size()),
                static_cast<long long>(associated), static_cast<long long>(bytes), seconds);
    return mismatches == 0 ? 0 : 1;
}
