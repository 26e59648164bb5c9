// Times what a run's folders cost on the GUI thread: the start of a run naming the parents of N items (each parent
// twice, a tenth of them nested in another), a second such run refused over the first, and the look a page makes
// ten times a second for the run changing one folder.
//
//   quillmere-bench-runfolders [N]
//
// The folders are made in a temporary folder, so each is resolved on the disk as a run resolves it. The last line
// is "parents=N kept=K outermost_ms=O start_ms=S refused_ms=R lookup_us=L" (outermost: resolving and reducing the
// list alone).

#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int Lookups = 100;

FileRun::Work heldWork(const std::shared_ptr<QSemaphore> &letGo)
{
    return [letGo](RunControl &) -> FileRun::Finish {
        letGo->acquire();
        return {};
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    if (count < 1) {
        std::fputs("usage: quillmere-bench-runfolders [N]\n", stderr);
        return 2;
    }
    QTemporaryDir root;
    QStringList parents;
    for (int i = 0; i < count; ++i) {
        const QString folder = i % 10 == 9 ? root.filePath(QStringLiteral("f%1/inner").arg(i - 1))
                                           : root.filePath(QStringLiteral("f%1").arg(i));
        if (!QDir().mkpath(folder))
            return 1;
        parents << folder << folder;
    }

    QElapsedTimer clock;
    clock.start();
    const qsizetype kept = FileRun::outermost(parents).size();
    const double outermostMs = clock.nsecsElapsed() / 1e6;

    const auto letGo = std::make_shared<QSemaphore>();
    FileRun first;
    clock.restart();
    const bool started = first.start(1, QStringLiteral("Moving copies"), count, heldWork(letGo), parents);
    const double startMs = clock.nsecsElapsed() / 1e6;

    FileRun second;
    clock.restart();
    const bool refused = !second.start(2, QStringLiteral("Cleaning up"), count, heldWork(letGo), parents);
    const double refusedMs = clock.nsecsElapsed() / 1e6;

    const QString one = root.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(one);
    clock.restart();
    for (int i = 0; i < Lookups; ++i)
        RunTracker::shared().runChanging({one});
    const double lookupUs = clock.nsecsElapsed() / 1e3 / Lookups;

    const qsizetype held = first.folders().size();
    letGo->release(2);
    while (first.isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!started || !refused || held != kept)
        return 1;
    std::printf("parents=%d kept=%lld outermost_ms=%.1f start_ms=%.1f refused_ms=%.1f lookup_us=%.0f\n", count,
                static_cast<long long>(kept), outermostMs, startMs, refusedMs, lookupUs);
    return 0;
}
