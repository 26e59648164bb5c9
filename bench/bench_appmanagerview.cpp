// Drives the real App Manager page offscreen over a fixture made by make_app_fixture.py: opens the page
// and waits for the installed list, types a search, changes the sort and scrolls both lists, with a 5 ms
// timer noting every gap of the GUI thread meanwhile. Keystroke and sort are also timed over the fixture's
// records plus 2,000 synthetic ones in a list of the page's own kind.
//
//   quillmere-bench-appmanagerview DIR      (DIR/home, DIR/system-flatpak and DIR/Applications)
//
// The last line is "apps=N open_seconds=S keystroke_ms=K scroll_ms=R max_stall_ms=T".

#include "AppBenchSupport.h"

#include "apps/AppListFilter.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppManagerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

double timed(QWidget *painted, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::sendPostedEvents();
    painted->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

double scrollThrough(AppManagerListView *list)
{
    double worst = 0;
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(0);
    for (int step = 0; step < 60 && bar->value() < bar->maximum(); ++step)
        worst = std::max(worst, timed(list->viewport(), [&] { bar->setValue(bar->value() + bar->pageStep()); }));
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: quillmere-bench-appmanagerview DIR\n", stderr);
        return 2;
    }
    const QString dir = FileName::decode(QByteArray(argv[1]));
    AppService service;
    service.setLocations(fixtureLocations(dir));

    double stallMax = 0;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stallMax = std::max(stallMax, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });

    QElapsedTimer opening;
    opening.start();
    AppManagerView page(nullptr, service);
    page.resize(1280, 800);
    page.show();
    gap.start();
    ticker.start();
    waitWhile([&] { return service.isLoading() || !service.hasLoadedApps(); });
    page.repaint();
    const double openSeconds = double(opening.nsecsElapsed()) / 1e9;
    const qsizetype apps = service.apps().size();

    double keystroke = 0;
    auto *search = page.findChild<QLineEdit *>();
    QString typed;
    for (QChar c : QStringLiteral("app")) {
        typed += c;
        keystroke = std::max(keystroke, timed(&page, [&] { search->setText(typed); }));
    }
    keystroke = std::max(keystroke, timed(&page, [&] { search->clear(); }));
    keystroke = std::max(keystroke, timed(&page, [&] { page.controller().setSortBy(AppManagerController::SortOption::Name); }));
    double scroll = scrollThrough(page.installedList());

    page.selectTab(AppManagerController::Tab::Ghosts);
    waitWhile([&] { return service.isScanningGhosts(); });
    scroll = std::max(scroll, scrollThrough(page.ghostList()));
    ticker.stop();

    // The fixture's records and 2,000 more, through the page's filter, model and painted list.
    QList<RealInstalledApp> many = service.apps();
    for (int i = 0; i < 2000; ++i) {
        RealInstalledApp record;
        record.id = QUuid::createUuid();
        record.name = QStringLiteral("Synthetic App %1").arg(i);
        record.version = QStringLiteral("1.%1").arg(i % 10);
        record.size = (i * 7919) % 500000000;
        many.append(record);
    }
    AppManagerListModel rows(AppManagerListModel::Kind::Installed);
    AppManagerListView list(&rows);
    list.setItemDelegate(new AppManagerRowDelegate(service, &list));
    list.resize(500, 700);
    list.show();
    QString text;
    for (QChar c : QStringLiteral("app 1")) {
        text += c;
        keystroke = std::max(keystroke, timed(&list, [&] {
                                 rows.setApps(AppListFilter::filteredApps(many, text, AppManagerController::SortOption::Size));
                             }));
    }
    keystroke = std::max(keystroke, timed(&list, [&] {
                             rows.setApps(AppListFilter::filteredApps(many, QString(), AppManagerController::SortOption::Name));
                         }));
    scroll = std::max(scroll, scrollThrough(&list));

    std::printf("apps=%lld open_seconds=%.3f keystroke_ms=%.2f scroll_ms=%.2f max_stall_ms=%.1f\n",
                static_cast<long long>(apps), openSeconds, keystroke, scroll, stallMax);
    return 0;
}
