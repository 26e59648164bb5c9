// Times the reading of a planted desktop entry whose Exec= is one long shell string: `sh -c "/d0&&/d1&&…"` of
// 28,000 distinct paths (about 240 KB). It prints how long the entry takes to be parsed and its names, paths and
// programs read, then how long the App Manager's inventory and ghost scan take over a scratch home that holds five
// such entries, and five whose paths lie on a disk that is not mounted (/mnt/…, each path a place that cannot be
// read). The reader must stay linear in the command's length: well under a second for the one entry.
// Usage: quillmere-bench-shellcommand [PATHS] [ENTRIES]

#include "AppBenchSupport.h"

#include "platform/DesktopEntry.h"
#include "platform/ProgramSearchPath.h"
#include "platform/ShellCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr double GoalSeconds = 1.0;
constexpr qsizetype MaxCommandBytes = 250000;

// folder: where the paths lie, "" for the root.
QByteArray plantedEntry(int paths, int which, const QByteArray &folder = {})
{
    QByteArray command;
    command.reserve(paths * (9 + folder.size()));
    // A desktop entry is read up to 256 KiB: longer paths make fewer of them.
    for (int i = 0; i < paths && command.size() < MaxCommandBytes; ++i) {
        if (i > 0)
            command += "&&";
        command += folder + "/d" + QByteArray::number(i);
    }
    return "[Desktop Entry]\nType=Application\nName=Planted " + QByteArray::number(which) + "\nExec=sh -c \"" + command
        + "\"\n";
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int paths = argc > 1 ? QByteArray(argv[1]).toInt() : 28000;
    const int entries = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    if (paths < 1 || entries < 1) {
        std::fprintf(stderr, "usage: %s [PATHS] [ENTRIES]\n", argv[0]);
        return 2;
    }

    const QByteArray text = plantedEntry(paths, 0);
    qsizetype names = 0;
    qsizetype found = 0;
    qsizetype programs = 0;
    const ProgramSearchPath search(ProgramSearchPath::fromEnvironment({}));
    const double one = secondsOf([&] {
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
        if (!entry)
            return;
        const ShellCommand command = entry->command();
        names = command.names().size();
        found = command.paths(QDir::homePath()).size();
        programs = command.programs(search, QDir::homePath()).size();
    });
    std::printf("one entry, Exec= of %lld bytes and %d paths: %.3f s (%lld names, %lld paths, %lld programs; goal "
                "under %.1f s)\n",
                static_cast<long long>(text.size()), paths, one, static_cast<long long>(names),
                static_cast<long long>(found), static_cast<long long>(programs), GoalSeconds);

    // The App Manager over a home of its own that holds the planted entries.
    for (const QByteArray &folder : {QByteArray(), QByteArray("/mnt/gone")}) {
        QTemporaryDir scratch;
        if (!scratch.isValid())
            return 1;
        const QString home = scratch.path() + QStringLiteral("/home");
        const QString applications = home + QStringLiteral("/.local/share/applications");
        QDir().mkpath(applications);
        for (int i = 0; i < entries; ++i) {
            QFile file(applications + QStringLiteral("/planted%1.desktop").arg(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(plantedEntry(paths, i, folder)) < 0)
                return 1;
        }
        AppService service;
        service.setLocations(AppLocations::underHome(home));
        const double inventory = secondsOf([&] {
            service.loadInstalledApps();
            waitWhile([&] { return service.isLoading(); });
        });
        const double ghosts = secondsOf([&] {
            service.scanGhosts();
            waitWhile([&] { return service.isScanningGhosts(); });
        });
        std::printf("%d such entries%s: inventory %.3f s, ghost scan %.3f s\n", entries,
                    folder.isEmpty() ? "" : (", paths under " + folder).constData(), inventory, ghosts);
    }
    return one < GoalSeconds ? 0 : 1;
}
