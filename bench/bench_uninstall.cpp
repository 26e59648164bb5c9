// Times the App Manager's bulk uninstall of every app of a fixture, run through the page's controller
// into a Trash under a temporary XDG_DATA_HOME, against `trash-put` given the same paths in one call on
// a fresh copy; also the longest time the GUI thread went without running its timer meanwhile.
// Usage: quillmere-bench-uninstall DIR
//   DIR from: bench/make_app_fixture.py DIR --flatpaks 0 --appimages 0 --apps 100 --items-per-app 5 --megabytes 100

#include "AppBenchSupport.h"

#include "apps/AppManagerController.h"
#include "apps/AppService.h"
#include "foundation/HistoryService.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

bool copyTree(const QString &from, const QString &to)
{
    return QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), QStringLiteral("--"), from, to}) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString fixture = FileName::decode(QByteArray(argv[1]));
    // Beside the fixture, so every move stays on its file system.
    const QString work = QDir(fixture).absolutePath() + QStringLiteral(".uninstall-bench");
    QProcess::execute(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), work});
    const QString ours = work + QStringLiteral("/ours");
    const QString theirs = work + QStringLiteral("/trash-put");
    for (const QString &copy : {ours, theirs}) {
        QDir().mkpath(copy + QStringLiteral("/data"));
        if (!copyTree(fixture + QStringLiteral("/Applications"), copy) || !copyTree(fixture + QStringLiteral("/home"), copy))
            return 1;
    }
    qputenv("XDG_DATA_HOME", FileName::encode(ours + QStringLiteral("/data")));
    qputenv("HOME", FileName::encode(ours + QStringLiteral("/home")));
    QCoreApplication app(argc, argv);
    HistoryService::shared();

    AppService service;
    service.setLocations(fixtureLocations(ours));
    service.loadInstalledApps();
    waitWhile([&] { return service.isLoading(); });
    service.toggleAllApps(false);
    QStringList paths;
    qint64 items = 0;
    for (const RealInstalledApp &each : service.apps()) {
        paths.append(each.path);
        for (const AssociatedFile &file : each.associatedFiles)
            paths.append(file.path);
        items += 1 + each.associatedFiles.size();
    }
    const qsizetype apps = service.apps().size();

    AppManagerController controller(service);
    QElapsedTimer sinceTick;
    qint64 maxStall = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        maxStall = std::max(maxStall, sinceTick.restart());
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    controller.uninstallSelectedApps();
    waitWhile([&] { return controller.isBusy(); });
    // The history file is rewritten on the GUI thread after the job: wait for those writes too.
    const QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double seconds = timer.nsecsElapsed() / 1e9 - 0.5;
    maxStall = std::max(maxStall, sinceTick.elapsed());
    ticker.stop();
    const UninstallResult result = controller.uninstallResult().value_or(UninstallResult{});

    QStringList theirPaths;
    for (const QString &path : std::as_const(paths))
        theirPaths.append(theirs + path.mid(ours.size()));
    QProcess trashPut;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), theirs + QStringLiteral("/data"));
    environment.insert(QStringLiteral("HOME"), theirs + QStringLiteral("/home"));
    trashPut.setProcessEnvironment(environment);
    timer.restart();
    trashPut.start(QStringLiteral("trash-put"), QStringList{QStringLiteral("--")} + theirPaths);
    const bool ran = trashPut.waitForFinished(-1) && trashPut.exitCode() == 0;
    const double baseline = timer.nsecsElapsed() / 1e9;

    std::printf("result: %s, %s\n", qPrintable(result.title()), qPrintable(result.detail()));
    if (ran)
        std::printf("trash-put with the same %d paths: %.3f s; ratio %.2f\n", int(theirPaths.size()), baseline,
                    seconds / baseline);
    else
        std::printf("trash-put did not run (Debian package trash-cli)\n");
    std::printf("apps=%d items=%lld bytes=%lld seconds=%.3f max_gui_stall_ms=%lld\n", int(apps),
                static_cast<long long>(items), static_cast<long long>(result.freedSize), seconds,
                static_cast<long long>(maxStall));
    QProcess::execute(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), work});
    return 0;
}
