// Times the Smart Cleanup page on a category of N files: a temporary home whose yarn cache holds N files
// of distinct sizes is scanned, then the page (offscreen, 1100 × 700) is timed from each action to its
// repainted state: expanding the card (the listing runs on a worker, then the first 50 rows), "Show all",
// checking the category (chooses all N), one row click, Select None, and scrolling from top to bottom
// one screen at a time (the slowest screen). list_ratio compares the listing with
// `find DIR -type f -printf '%s %p\n' | sort -rn` over the same folder.
//
//   quillmere-bench-cleanuppage [--files N]     (default 10000)
//
// Last line: "rows=N expand_ms=A show_all_ms=B check_ms=C toggle_ms=D select_none_ms=E scroll_max_ms=F
// list_ratio=R".

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupCategoryCard.h"
#include "cleanup/CleanupCheckBox.h"
#include "cleanup/CleanupFileListModel.h"
#include "cleanup/CleanupFileListView.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "foundation/PillButton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    int count = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else {
            std::fputs("usage: quillmere-bench-cleanuppage [--files N]\n", stderr);
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
    QTemporaryDir home;
    if (!home.isValid() || count < 1)
        return 1;
    ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::unsetenv(name);
    QApplication app(argc, argv);

    const QString cache = home.filePath(QStringLiteral(".cache/yarn"));
    for (int i = 0; i < count; ++i) {
        const QString folder = cache + QStringLiteral("/d%1").arg(i % 50);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/pkg%1.tgz").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QByteArray(i + 1, 'x'));
    }

    CleanupViewModel &model = CleanupViewModel::shared();
    model.scan();
    while (model.isScanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QString id = QStringLiteral("npm-cache");
    if (!model.category(id)) {
        std::fputs("the scan found no npm-cache row\n", stderr);
        return 1;
    }

    SmartCleanupView page;
    page.resize(1100, 700);
    page.show();
    settle(page, QElapsedTimer());
    CleanupCategoryCard *card = page.card(id);

    const double expandMs = timed(page, [&] {
        model.togglePreview(id);
        while (!model.previewFiles().contains(id))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    });
    const double showAllMs = timed(page, [&] { card->showAllButton()->click(); });
    const double checkMs = timed(page, [&] { card->checkBox()->click(); });
    const double toggleMs = timed(page, [&] { model.toggleFile(id, card->fileModel()->pathAt(0)); });
    const double selectNoneMs = timed(page, [&] { page.selectNoneButton()->click(); });

    auto *scroll = page.findChild<QScrollArea *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    double scrollMax = 0;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        scrollMax = std::max(scrollMax, timed(page, [&] { bar->setValue(value); }));
        if (value == bar->maximum())
            break;
        if (value + bar->pageStep() > bar->maximum())
            value = bar->maximum() - bar->pageStep();
    }

    std::vector<double> listing;
    std::vector<double> findSort;
    const CleanupCategory category = *model.category(id);
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QList<CleanupPreviewEntry> entries = CleanupCategory::scanSpecial(category, QDateTime::currentDateTimeUtc());
        listing.push_back(timer.nsecsElapsed() / 1e6);
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        timer.start();
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f -printf '%s %p\\n' | sort -rn"),
                     QStringLiteral("sh"), cache});
        shell.waitForFinished(-1);
        findSort.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("rows=%lld expand_ms=%.1f show_all_ms=%.1f check_ms=%.1f toggle_ms=%.1f select_none_ms=%.1f "
                "scroll_max_ms=%.1f list_ratio=%.2f\n",
                static_cast<long long>(card->fileModel()->rowCount()), expandMs, showAllMs, checkMs, toggleMs,
                selectNoneMs, scrollMax, median(listing) / median(findSort));
    return 0;
}
