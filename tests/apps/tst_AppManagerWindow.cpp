/*
 * Tests the App Manager page inside a MainWindow against the process-wide AppService. Each test
 * points that service at a RemovalFixture through SharedService and loads its apps. It then blocks
 * the removal worker with a hold flag, spun in either the trash's before-move hook or the
 * RunControl step hook, so the run stays under way while the window switches to the Dashboard and
 * back. The rebuilt page is checked for showing that run and offering no second start. The hold is
 * then released, and the test waits on the service before checking what the page, the Dashboard
 * card and the history report.
 */
#include "PoolJobs.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "apps/AppManagerListView.h"
#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "dashboard/DashboardView.h"
#include "dashboard/SummaryCard.h"
#include "foundation/HistoryService.h"
#include "foundation/PillButton.h"
#include "foundation/RunControl.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "shell/AppCommands.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>

// The App Manager inside the main window, where its page is built afresh each time it is selected while the
// shared service lives on.
class AppManagerWindowTest : public QObject
{
    Q_OBJECT

private:
    // Points the shared service at the fixture for the test's length.
    struct SharedService {
        // The same service the window's pages act on, as the test's checks of isRemoving after a
        // page click show; saved holds its locations from before the test so the destructor can
        // put them back.
        AppService &service = AppService::shared();
        AppLocations saved = service.locations();

        // Only the fixture's locations are copied in; the fixture's own service object is not used
        // by the window.
        explicit SharedService(const RemovalFixture &fixture) { service.setLocations(fixture.service.locations()); }
        ~SharedService()
        {
            // Pool jobs and queued events are drained first, so a removal or scan still finishing
            // does not run against the restored locations.
            PoolJobs::waitForAll();
            QCoreApplication::processEvents();
            service.setLocations(saved);
        }
        bool load()
        {
            // Loading runs in the background; load returns false if isLoading is still true after
            // 10 seconds.
            service.loadInstalledApps();
            return QTest::qWaitFor([this] { return !service.isLoading(); }, 10000);
        }
    };

    static AppManagerView *appManager(const MainWindow &window)
    {
        // Yields null when the shown page is not an App Manager, since qobject_cast fails; each
        // page selection builds a new page, so callers fetch it again after switching.
        return qobject_cast<AppManagerView *>(window.contentView()->mainContent()->pageView());
    }

    // Whether a label with this text is on screen.
    static bool showsText(QWidget *page, const QString &text)
    {
        // Only visible labels with exactly equal text count, so labels on a hidden tab do not
        // match.
        const QList<QLabel *> labels = page->findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](const QLabel *label) { return label->isVisible() && label->text() == text; });
    }

    static QString barText(AppManagerView *page)
    {
        // Returns the first visible label starting with "Removing", such as "Removing 1 of 2..."
        // in a bulk run, or an empty string when no progress text is shown.
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Removing")))
                return label->text();
        }
        return {};
    }

    // The titles of the history entries written since `before` entries were there.
    static QStringList newHistoryTitles(qsizetype before)
    {
        const QList<HistoryEntry> entries = HistoryService::shared().entries();
        QStringList titles;
        // Takes the first size minus before entries as the new ones: with 5 entries before and 7
        // now, indices 0 and 1. Sorting makes the comparison independent of the order they were
        // written in.
        for (qsizetype i = 0; i < entries.size() - before; ++i)
            titles.append(entries.at(i).title);
        titles.sort();
        return titles;
    }

private Q_SLOTS:
    void aBulkUninstallOutlivesThePageAndRunsOnce()
    {
        TestSettings settings;
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Alpha"), 20000, {1000});
        fixture.addApp(QStringLiteral("Beta"), 10000);
        SharedService shared(fixture);
        QVERIFY(shared.load());
        QCOMPARE(shared.service.apps().size(), 2);
        // Every move waits until the test lets it go: the run stays in its first app meanwhile.
        std::atomic<bool> hold{true};
        // The hook runs on the worker thread before each move; spinning until hold clears keeps
        // the run at its first app.
        fixture.trash.setBeforeMove([&hold](const QString &) {
            while (hold.load())
                QThread::msleep(5);
        });
        // The history size before the run, so newHistoryTitles returns only what this run writes.
        const qsizetype before = HistoryService::shared().entries().size();

        MainWindow window;
        window.selectPage(SidebarItem::AppManager);
        window.show();
        AppManagerView *page = appManager(window);
        QVERIFY(page);
        // After this call both apps are selected, as the button's "Uninstall 2" confirms.
        shared.service.toggleAllApps(false);
        auto *uninstall = page->findChild<PillButton *>(QStringLiteral("uninstallSelected"));
        QCOMPARE(uninstall->text(), QStringLiteral("Uninstall 2"));
        uninstall->click();
        // The confirmation alert may appear after the click returns, so it is polled for; its
        // confirm button is found by the text "Uninstall".
        QTRY_VERIFY(page->alert());
        QPushButton *confirm = nullptr;
        for (QAbstractButton *button : page->alert()->buttons()) {
            if (button->text() == QLatin1String("Uninstall"))
                confirm = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(confirm);
        confirm->click();
        QTRY_VERIFY(shared.service.isRemoving());

        // To the Dashboard and back: a new page, the same run.
        window.selectPage(SidebarItem::Dashboard);
        QCoreApplication::processEvents();
        window.selectPage(SidebarItem::AppManager);
        QCoreApplication::processEvents();
        // The old page pointer is not used after the switch, because the rebuilt page is a
        // different object.
        QVERIFY(appManager(window) && appManager(window) != page);
        page = appManager(window);
        uninstall = page->findChild<PillButton *>(QStringLiteral("uninstallSelected"));
        QVERIFY(uninstall->isVisible());
        // The button stays visible but disabled while the service is removing.
        QVERIFY(!uninstall->isEnabled());
        QCOMPARE(barText(page), QStringLiteral("Removing 1 of 2..."));
        QVERIFY(page->controller().isBusy());
        QVERIFY(!page->refreshButton()->isEnabled());

        // A second confirmation starts nothing; Ctrl+R, like the disabled Refresh, lists nothing the run removes.
        page->controller().requestBulkUninstall();
        QVERIFY(!page->alert());
        // Calling the uninstall directly must not start a second run either; the two history
        // titles counted at the end would show a duplicate run.
        page->controller().uninstallSelectedApps();
        window.commands()->action("Refresh Current View")->trigger();
        // The menu's Refresh must not start a load while the run is held.
        QVERIFY(!shared.service.isLoading());

        hold = false;
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isRemoving(); }, 10000));
        // The page shown now reports the run; the list holds neither app.
        QVERIFY(page->banner()->isVisible());
        QCOMPARE(page->banner()->titleText(), QStringLiteral("2 apps cleaned"));
        QVERIFY(page->refreshButton()->isEnabled());
        // The list reloads after the run ends, so the load is awaited before checking that no app
        // is left.
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isLoading(); }, 10000));
        QVERIFY(shared.service.apps().isEmpty());
        QTRY_COMPARE(newHistoryTitles(before), (QStringList{"Uninstalled Alpha", "Uninstalled Beta"}));
        // After both titles appear, a short wait and a second count catch a duplicate entry
        // written late.
        QTest::qWait(50);
        QCOMPARE(newHistoryTitles(before).size(), 2);
        window.close();
    }

    // A refused first attempt: the sheet closes and the same run goes on under the password prompt; a page built
    // afresh meanwhile shows that run, offers no start, and reports its end.
    void theAdministratorRetryGoesOnAsTheSameRun()
    {
        TestSettings settings;
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Locked"), 10000, {1000});
        SharedService shared(fixture);
        QVERIFY(shared.load());
        const RealInstalledApp app = shared.service.apps().first();
        // The trash refuses the app's path, so the first attempt fails and the service goes on to
        // AdminRetry.
        fixture.trash.setFailingPaths({app.path});
        // The run's second step is the retry's start: it waits there.
        std::atomic<int> steps{0};
        std::atomic<bool> hold{true};
        // Blocking inside the hook on the worker thread keeps the run in AdminRetry while the
        // sheet closes and the page is rebuilt.
        RunControl::setStepHook([&] {
            if (++steps == 2) {
                while (hold.load())
                    QThread::msleep(2);
            }
        });

        MainWindow window;
        window.selectPage(SidebarItem::AppManager);
        window.show();
        AppManagerView *page = appManager(window);
        page->controller().selectApp(app.id);
        page->controller().openUninstallSheet();
        QTRY_VERIFY(page->sheet());
        page->sheet()->uninstallButton()->click();
        // Waiting for the second step makes sure the retry is already held before the sheet and
        // the tracker are checked.
        QTRY_COMPARE(steps.load(), 2);
        QTRY_VERIFY(!page->sheet());
        QCOMPARE(shared.service.removal(), AppService::Removal::AdminRetry);
        QCOMPARE(RunTracker::shared().runningRuns().size(), 1);
        QCOMPARE(RunTracker::shared().runningRuns().first()->description(),
                 QStringLiteral("Uninstalling Locked as administrator"));

        window.selectPage(SidebarItem::Dashboard);
        QCoreApplication::processEvents();
        window.selectPage(SidebarItem::AppManager);
        QCoreApplication::processEvents();
        page = appManager(window);
        // A single-app run shows "Removing..." with no count.
        QCOMPARE(barText(page), QStringLiteral("Removing..."));
        QVERIFY(!page->banner()->isVisible());
        page->selectFirst();
        QVERIFY(!page->detailWidget()->findChild<PillButton *>(QStringLiteral("uninstallApp"))->isEnabled());
        // Both starters return false while a removal is under way.
        QVERIFY(!shared.service.startAdminRetry(app, 0, 0));
        QVERIFY(!shared.service.startUninstall(app, {}));

        hold = false;
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isRemoving(); }, 10000));
        // The hook is cleared so later runs are neither counted nor held by it.
        RunControl::setStepHook({});
        // One administrator call: the retry ran once in spite of the page rebuild and the refused
        // starts.
        QCOMPARE(fixture.admin.calls().size(), 1);
        QVERIFY(page->banner()->isVisible());
        QCOMPARE(page->banner()->titleText(), QStringLiteral("Locked cleaned"));
        window.close();
    }

    // A ghost scan put off by a removal shows as under way on the Ghost Files tab and the Dashboard's card, never
    // as "none found".
    void aGhostScanWaitingForARemovalShowsAsScanning()
    {
        TestSettings settings;
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Alpha"), 10000, {1000});
        SharedService shared(fixture);
        QVERIFY(shared.load());
        // A first scan with no removal running finds nothing, so the later "None found" is the
        // deferred scan's own result.
        shared.service.scanGhosts();
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isScanningGhosts(); }, 10000));
        QVERIFY(shared.service.ghosts().isEmpty());
        std::atomic<bool> hold{true};
        fixture.trash.setBeforeMove([&hold](const QString &) {
            while (hold.load())
                QThread::msleep(5);
        });
        shared.service.toggleAllApps(false);
        // The run is started on the service before any window exists; the page built afterwards
        // must show it.
        QVERIFY(shared.service.startBulkUninstall());

        MainWindow window;
        window.selectPage(SidebarItem::AppManager);
        window.show();
        AppManagerView *page = appManager(window);
        shared.service.scanGhosts();
        page->selectTab(AppManagerController::Tab::Ghosts);
        QCoreApplication::processEvents();
        QVERIFY(showsText(page, QStringLiteral("Scanning for ghost files...")));
        QVERIFY(!showsText(page, QStringLiteral("No ghost files found")));
        window.selectPage(SidebarItem::Dashboard);
        QCoreApplication::processEvents();
        auto *dashboard = qobject_cast<DashboardView *>(window.contentView()->mainContent()->pageView());
        QVERIFY(dashboard);
        // The card stays on screen, because the window remains on the Dashboard; its subtitle must
        // change without the page being rebuilt.
        const SummaryCard *card = dashboard->summaryCard(SummaryRow::Summary::GhostFiles);
        QCOMPARE(card->subtitle(), QStringLiteral("Scanning…"));

        hold = false;
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isRemoving(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isScanningGhosts(); }, 10000));
        QCOMPARE(card->subtitle(), QStringLiteral("None found"));
        window.close();
    }
};

QUILLMERE_TEST(AppManagerWindowTest)
#include "tst_AppManagerWindow.moc"
