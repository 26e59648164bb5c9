// Drives the real Organizer page offscreen over one source folder: Preview Changes, scrolling through
// the results, excluding and including a file, collapsing and expanding, switching the sort, then
// organizing. Every step is timed up to its next paint.
//
//   quillmere-bench-organizerpage SOURCE
//
// Run it with HOME (and XDG_CONFIG_HOME, XDG_DATA_HOME) pointing at a scratch home: the files are moved
// into that home's user folders. The last line is
// "files=N preview_ms=P action_ms_max=A scroll_ms_max=S run_stall_ms_max=T".

#include "FixedFolderPicker.h"
#include "foundation/FileSystemService.h"
#include "foundation/PillButton.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizerGroupCard.h"
#include "organizer/OrganizerMainButton.h"
#include "organizer/OrganizerResultsHeader.h"
#include "platform/FileName.h"
#include "platform/FolderPicker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Milliseconds from the action to the end of the next paint of what it changed.
double timed(QWidget *painted, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::sendPostedEvents();
    painted->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: quillmere-bench-organizerpage SOURCE\n", stderr);
        return 2;
    }
    const QString source = FileName::decode(QByteArray(argv[1]));
    const qsizetype files = FileSystemService::shared().listDirectory(source, false).size();

    FixedFolderPicker picker(source);
    FolderPicker::setInstance(&picker);
    FileOrganizerView page;
    page.resize(1060, 760);
    page.show();
    QApplication::processEvents();
    // The source chosen through "Change" previews once; the timed preview is the button's.
    page.chooseFolder();
    page.model()->runPreview();
    QApplication::processEvents();

    const double preview = timed(&page, [&] { page.mainButton()->click(); });
    // The preview is made on a worker: the groups are scrolled once it has come.
    while (page.model()->isPreviewing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    double scrollMax = 0;
    QApplication::processEvents();
    QScrollBar *bar = page.groupScrollArea()->verticalScrollBar();
    for (int step = 0; step < 40 && bar->value() < bar->maximum(); ++step)
        scrollMax =
            std::max(scrollMax,
                     timed(page.groupScrollArea()->viewport(), [&] { bar->setValue(bar->value() + bar->pageStep()); }));
    bar->setValue(0);

    double actionMax = 0;
    const QList<OrganizerGroupCard *> cards = page.groupCards();
    if (!cards.isEmpty()) {
        const OrganizerGroupCard *largest = *std::max_element(
            cards.begin(), cards.end(), [](auto *a, auto *b) { return a->group().size() < b->group().size(); });
        const QUuid id = largest->group().fileId(0);
        actionMax = std::max(actionMax, timed(&page, [&] { page.model()->excludeFile(id); }));
        actionMax = std::max(actionMax, timed(&page, [&] { page.model()->includeFile(id); }));
    }
    OrganizerResultsHeader *header = page.resultsHeader();
    actionMax = std::max(actionMax, timed(&page, [&] { header->collapseAllButton()->click(); }));
    actionMax = std::max(actionMax, timed(&page, [&] { header->collapseAllButton()->click(); }));
    actionMax = std::max(actionMax, timed(&page, [&] { header->sortButton(0)->click(); }));
    actionMax = std::max(actionMax, timed(&page, [&] { header->sortButton(1)->click(); }));

    // While files move, the GUI thread should keep turning: a 5 ms timer notes every gap.
    page.model()->setDryRun(false);
    double stallMax = 0;
    double completion = 0;
    QElapsedTimer gap;
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        stallMax = std::max(stallMax, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QObject::connect(page.model(), &FileOrganizerModel::runStateChanged, &loop, [&] {
        if (!page.model()->isRunning() && ticker.isActive()) {
            // The completion previews again; that step is timed on its own.
            ticker.stop();
            QElapsedTimer done;
            done.start();
            QObject::connect(page.model(), &FileOrganizerModel::jobFinished, &loop, [&, done] {
                page.repaint();
                completion = double(done.nsecsElapsed()) / 1e6;
                loop.quit();
            });
        }
    });
    gap.start();
    ticker.start();
    QElapsedTimer clickTimer;
    clickTimer.start();
    page.mainButton()->click();
    std::printf("click_ms=%.1f\n", double(clickTimer.nsecsElapsed()) / 1e6);
    loop.exec();
    FolderPicker::setInstance(nullptr);

    std::printf("moved=%lld completion_ms=%.1f\n", static_cast<long long>(page.model()->movedCount()), completion);
    std::printf("files=%lld preview_ms=%.1f action_ms_max=%.1f scroll_ms_max=%.1f run_stall_ms_max=%.1f\n",
                static_cast<long long>(files), preview, actionMax, scrollMax, stallMax);
    return 0;
}
