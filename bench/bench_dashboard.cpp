// Times the Dashboard over a home tree (scripts/make-bench-tree --home DIR): the main window (offscreen,
// 1280 × 800, HOME and the XDG variables in the tree) opens on the Dashboard, which is timed until the
// storage breakdown and the largest folders are published; `du -sk HOME` is timed for comparison. Then
// another page is selected and the Dashboard again, timed to its first paint with the cached results,
// and one drill into the largest folder is timed to its loaded level. A 5 ms timer records the longest
// gap of the GUI thread while the page loads.
//
//   quillmere-bench-dashboard HOME
//
// Last line: "load_seconds=L du_seconds=D first_paint_ms=P longest_stall_ms=S drill_ms=R".

#include "dashboard/DashboardView.h"
#include "dashboard/DirectoryRow.h"
#include "foundation/DiskService.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Notes when a widget has painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: quillmere-bench-dashboard HOME\n", stderr);
        return 2;
    }
    const QByteArray home = argv[1];
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
    ::setenv("HOME", home.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").constData(), 1);
    QApplication app(argc, argv);
    DiskService &disk = DiskService::shared();

    QElapsedTimer stallClock;
    qint64 longestStall = 0;
    bool watching = true;
    QTimer stallTimer;
    stallTimer.setInterval(5);
    QObject::connect(&stallTimer, &QTimer::timeout, [&] {
        if (watching)
            longestStall = std::max(longestStall, stallClock.restart());
    });

    QElapsedTimer load;
    load.start();
    stallClock.start();
    stallTimer.start();
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    // Building and first showing the window is not loading.
    stallClock.restart();
    longestStall = 0;
    while (disk.isScanningStorage() || disk.isScanningLargestDirs() || disk.cachedLargeDirs().isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!disk.isScanningStorage() && !disk.isScanningLargestDirs() && disk.hasPublishedLargeDirs())
            break;
    }
    const double loadSeconds = load.nsecsElapsed() / 1e9;
    watching = false;

    QElapsedTimer du;
    du.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QFile::decodeName(home)});
    process.waitForFinished(-1);
    const double duSeconds = du.nsecsElapsed() / 1e9;

    window.selectPage(SidebarItem::FileBrowser);
    QCoreApplication::processEvents();
    QElapsedTimer paint;
    paint.start();
    window.selectPage(SidebarItem::Dashboard);
    QWidget *page = window.contentView()->mainContent()->pageView();
    PaintWatch watch;
    page->installEventFilter(&watch);
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double firstPaintMs = paint.nsecsElapsed() / 1e6;

    double drillMs = 0;
    auto *dashboard = qobject_cast<DashboardView *>(page);
    if (dashboard && !dashboard->directoryRows().isEmpty()) {
        bool finished = false;
        QObject::connect(dashboard, &DashboardView::drillFinished, [&finished] { finished = true; });
        QElapsedTimer drill;
        drill.start();
        dashboard->directoryRows().first()->click();
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        drillMs = drill.nsecsElapsed() / 1e6;
    }

    std::printf("load_seconds=%.2f du_seconds=%.2f first_paint_ms=%.1f longest_stall_ms=%lld drill_ms=%.1f\n",
                loadSeconds, duSeconds, firstPaintMs, static_cast<long long>(longestStall), drillMs);
    return 0;
}
