// Times the File Browser page itself over one big folder, offscreen: opening the folder, re-sorting
// through the header, scrolling the list and the grid from top to bottom one screen at a time, each
// screen painted at once, and the keyboard on the grid (select all, then one step back to one item). Also reports the
// longest time the GUI thread was busy while the folder sizes of the rows on screen arrived (`du` runs for real).
// Listing and ordering a large folder run on workers: those steps are timed until their rows have come. Usage:
// quillmere-bench-browserview [file count, default 100000] [existing folder instead of a generated one]

#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserView.h"
#include "browser/FileGridView.h"
#include "browser/FileListHeader.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "browser/SymbolButton.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QElapsedTimer s_timer;

void report(const char *what)
{
    std::printf("  %-46s %8.1f ms\n", what, s_timer.nsecsElapsed() / 1e6);
    s_timer.restart();
}

// Paints every screen from the top of the view to its bottom; prints the slowest and the mean frame.
void scrollThrough(const char *what, FileItemView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    const int step = std::max(1, view->viewport()->height());
    QElapsedTimer frame;
    qint64 slowest = 0;
    qint64 total = 0;
    int frames = 0;
    for (int value = 0; value <= bar->maximum(); value += step) {
        frame.start();
        bar->setValue(value);
        view->viewport()->repaint();
        const qint64 spent = frame.nsecsElapsed();
        slowest = std::max(slowest, spent);
        total += spent;
        ++frames;
    }
    std::printf("  %-46s %8d screens, mean %.2f ms, slowest %.2f ms\n", what, frames,
                frames ? total / 1e6 / frames : 0.0, slowest / 1e6);
    bar->setValue(0);
    s_timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? FileName::decode(argv[2], qstrlen(argv[2])) : temporary.path();
    if (argc <= 2) {
        const QByteArray root = FileName::encode(folder);
        for (int i = 0; i < count; ++i) {
            // A folder every hundred entries, so sizes are measured as rows come on screen.
            const QByteArray path = root + "/entry-" + QByteArray::number((i * 7919) % count) + (i % 100 ? ".txt" : "");
            if (i % 100 == 0) {
                ::mkdir(path.constData(), 0755);
                continue;
            }
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }

    FileBrowserView page;
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();
    FileBrowserModel *browser = page.model();

    s_timer.start();
    browser->navigate(folder, true);
    // Listed and ordered on workers: until every row has come.
    const auto settle = [browser] {
        while (browser->isListing() || browser->isOrdering())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
    };
    settle();
    report("open the folder (list, sort, first paint)");
    std::printf("  %-46s %8lld\n", "entries", static_cast<long long>(browser->itemCount()));

    FileListHeader *header = page.listView()->header();
    header->button(FileBrowserModel::SortKey::Size)->click();
    settle();
    page.listView()->viewport()->repaint();
    report("header: size (sort and paint)");
    header->button(FileBrowserModel::SortKey::Modified)->click();
    settle();
    page.listView()->viewport()->repaint();
    report("header: modified (sort and paint)");
    header->button(FileBrowserModel::SortKey::Name)->click();
    settle();
    page.listView()->viewport()->repaint();
    report("header: name (sort and paint)");

    scrollThrough("list, top to bottom", page.listView());
    browser->setViewMode(FileBrowserModel::ViewMode::Grid);
    QApplication::processEvents();
    report("switch to the grid (layout and paint)");
    scrollThrough("grid, top to bottom", page.gridView());

    // What a keyboard user waits for in the biggest case: every item selected, then one again.
    page.gridView()->setFocus();
    const auto key = [&](Qt::Key code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(page.gridView(), &press);
        page.gridView()->viewport()->repaint();
    };
    s_timer.restart();
    key(Qt::Key_A, Qt::ControlModifier);
    report("grid: Ctrl+A (select all and paint)");
    key(Qt::Key_End, Qt::NoModifier);
    report("grid: End (back to one item and paint)");
    key(Qt::Key_Home, Qt::ShiftModifier);
    report("grid: Shift+Home (range of all and paint)");

    // Sizes of the folders on screen arrive while the event loop runs: how long was it ever busy?
    browser->setViewMode(FileBrowserModel::ViewMode::List);
    browser->refresh();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    QScrollBar *bar = page.listView()->verticalScrollBar();
    QTimer scroller;
    scroller.setInterval(16);
    QObject::connect(&scroller, &QTimer::timeout, &app,
                     [&] { bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep() / 4)); });
    scroller.start();
    QTimer::singleShot(3000, &app, &QApplication::quit);
    app.exec();
    std::printf("  %-46s %8lld ms (folders measured: %lld)\n", "longest GUI stall while sizes arrive",
                static_cast<long long>(longest), static_cast<long long>(browser->folderSizes().size()));
    JobPools::blocking().waitForDone(30000);
    return 0;
}
