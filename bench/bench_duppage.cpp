// Times the Duplicate Finder page on N groups: a temporary home holding N groups of 2–3 identical
// files (1–4 KB, mixed extensions and dates) is scanned for real (minimum 1024 bytes), then the page
// (offscreen, 1100 × 700) is timed from each action to its repainted state: scrolling from top to
// bottom one screen at a time (the slowest screen), Keep Newest, Select None, the "Images" chip then
// "All". Then Select All Duplicates and Move to Trash: the longest stall of the GUI thread while the
// deletion runs, and its seconds until the page shows the outcome; `gio trash` on fresh copies of the
// same files (same HOME and XDG_DATA_HOME) gives the yardstick.
//
//   quillmere-bench-duppage [--groups N]     (default 20000)
//
// Last line: "groups=N marked=M scroll_max_ms=A keep_newest_ms=B select_none_ms=C filter_ms=D
// delete_stall_ms=E delete_seconds=F gio_seconds=G ratio=R".

#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateListView.h"
#include "duplicates/DuplicateService.h"
#include "foundation/PillButton.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

double settle(QWidget &page, const QElapsedTimer &timer)
{
    QCoreApplication::processEvents();
    page.repaint();
    return timer.nsecsElapsed() / 1e6;
}

double timed(QWidget &page, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return settle(page, timer);
}

const char *const Extensions[] = {"jpg", "png", "pdf", "txt", "zip", "mp3", "docx", ""};

// Writes the groups under root; returns every path written.
QStringList writeGroups(const QString &root, int groups)
{
    QStringList paths;
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int g = 0; g < groups; ++g) {
        const int copies = 2 + g % 2;
        const int size = 1024 + (g * 37) % 3072;
        QByteArray content(size, 'x');
        const QByteArray stamp = QByteArray::number(g);
        content.replace(0, stamp.size(), stamp);
        const char *extension = Extensions[g % (sizeof(Extensions) / sizeof(*Extensions))];
        for (int c = 0; c < copies; ++c) {
            const QString folder = root + QStringLiteral("/c%1/d%2").arg(c).arg(g % 100);
            QDir().mkpath(folder);
            QString path = folder + QStringLiteral("/file%1").arg(g);
            if (*extension)
                path += u'.' + QLatin1String(extension);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write(content);
            file.close();
            file.setFileTime(base.addSecs(qint64(g) * 60 + c * 3600), QFileDevice::FileModificationTime);
            paths.append(path);
        }
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    int groups = 20000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--groups") == 0 && i + 1 < argc) {
            groups = std::atoi(argv[++i]);
        } else {
            std::fputs("usage: quillmere-bench-duppage [--groups N]\n", stderr);
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
    QTemporaryDir home;
    if (!home.isValid() || groups < 1)
        return 1;
    ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        ::unsetenv(name);
    const QString dataHome = home.filePath(QStringLiteral(".local/share"));
    ::setenv("XDG_DATA_HOME", QFile::encodeName(dataHome).constData(), 1);
    QApplication app(argc, argv);

    const QString scanned = home.filePath(QStringLiteral("dups"));
    if (writeGroups(scanned, groups).isEmpty())
        return 1;

    DuplicateService &service = DuplicateService::shared();
    service.setScanPaths({scanned});
    service.setMinFileSize(1024);
    service.startScan();
    while (service.isScanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    DuplicateFinderView page;
    page.resize(1100, 700);
    page.show();
    page.toggleSettings(); // the list gets the page's height
    settle(page, QElapsedTimer());

    QScrollBar *bar = page.listView()->verticalScrollBar();
    double scrollMax = 0;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        scrollMax = std::max(scrollMax, timed(page, [&] { bar->setValue(value); }));
        if (value == bar->maximum())
            break;
        if (value + bar->pageStep() > bar->maximum())
            value = bar->maximum() - bar->pageStep();
    }
    const double keepNewestMs = timed(page, [&] { page.bulkButtons().at(2)->click(); });
    const double selectNoneMs = timed(page, [&] { page.bulkButtons().at(1)->click(); });
    const double filterMs = std::max(timed(page, [&] { page.chip(QStringLiteral("images"))->click(); }),
                                     timed(page, [&] { page.chip(QStringLiteral("all"))->click(); }));

    page.bulkButtons().at(0)->click();
    settle(page, QElapsedTimer());
    const int marked = page.markedFileCount();
    QStringList markedPaths;
    for (const DuplicateFileGroup &group : service.groups()) {
        for (const DuplicateFileEntry &file : group.files) {
            if (!file.keep)
                markedPaths.append(file.path);
        }
    }

    // The GUI thread's longest gap between two turns while the deletion runs, apply step included.
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 stall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        stall = std::max(stall, now - lastTurn);
        lastTurn = now;
    });
    bool finished = false;
    QObject::connect(&service, &DuplicateService::deletionFinished, [&] { finished = true; });
    page.requestDeletion();
    QAbstractButton *move = nullptr;
    for (QAbstractButton *button : page.confirmation()->buttons()) {
        if (button->text() == QLatin1String("Move to Trash"))
            move = button;
    }
    clock.start();
    ticker.start();
    move->click();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.repaint();
    stall = std::max(stall, clock.elapsed() - lastTurn);
    const double deleteSeconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();

    // The yardstick: gio trash on fresh copies of the moved files, in batches as a shell would.
    const QString fresh = home.filePath(QStringLiteral("fresh"));
    QStringList freshPaths;
    for (int i = 0; i < markedPaths.size(); ++i) {
        const QString path = fresh + markedPaths.at(i).mid(scanned.size());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QByteArray(1024, 'y'));
        freshPaths.append(path);
    }
    QElapsedTimer gio;
    gio.start();
    for (qsizetype at = 0; at < freshPaths.size(); at += 1000) {
        QProcess process;
        process.start(QStringLiteral("gio"), QStringList{QStringLiteral("trash"), QStringLiteral("--")} + freshPaths.mid(at, 1000));
        process.waitForFinished(-1);
    }
    const double gioSeconds = gio.nsecsElapsed() / 1e9;

    std::printf("groups=%d marked=%d scroll_max_ms=%.1f keep_newest_ms=%.1f select_none_ms=%.1f filter_ms=%.1f "
                "delete_stall_ms=%lld delete_seconds=%.2f gio_seconds=%.2f ratio=%.2f\n",
                groups, marked, scrollMax, keepNewestMs, selectNoneMs, filterMs, static_cast<long long>(stall),
                deleteSeconds, gioSeconds, gioSeconds > 0 ? deleteSeconds / gioSeconds : 0.0);
    return 0;
}
