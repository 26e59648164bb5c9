#include "RunCase.h"
#include "RunGate.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "shell/MainWindow.h"

#include <QSignalSpy>
#include <QTest>

// Every kind of run that changes files, started through the main window: the run belongs to its service, so a
// page built afresh (switched away from and back) shows it and cannot start a second one, and once the run has
// ended while another page was shown, the page built next shows its outcome and offers its undo.
class RunOwnershipTest : public QObject
{
    Q_OBJECT

private:
    static void showPage(MainWindow &window, SidebarItem page)
    {
        window.selectPage(page);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void everyRunOutlivesItsPage_data()
    {
        QTest::addColumn<int>("index");
        const auto &cases = registeredRunCases();
        for (size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).first) << int(i);
    }
    void everyRunOutlivesItsPage()
    {
        QFETCH(int, index);
        TestSettings settings;
        // The first-run tour would open over the page and take the keys the cases send.
        settings.store().setBool(QStringLiteral("onboarding.completed"), true);
        const std::unique_ptr<RunCase> run = registeredRunCases().at(size_t(index)).second();
        {
            MainWindow window;
            window.resize(1280, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            showPage(window, run->page());
            QCOMPARE(run->prepare(window), QString());

            // Held before its first item until the end of the checks.
            RunGate gate;
            QCOMPARE(run->start(window), QString());
            QTRY_VERIFY(run->isRunning());
            QVERIFY(gate.waitUntilReached());

            // Away and back: a new page over the same run.
            QWidget *first = RunCase::shownPage(window);
            showPage(window, SidebarItem::Dashboard);
            showPage(window, run->page());
            QVERIFY(RunCase::shownPage(window) != first);
            QCOMPARE(run->checkShowsRun(window), QString());
            run->tryStartAgain(window);
            QCoreApplication::processEvents();
            QCOMPARE(RunTracker::shared().runningRuns().size(), 1);
            QCOMPARE(run->checkShowsRun(window), QString());

            // The run ends while another page is shown; the page built next shows what it did.
            showPage(window, SidebarItem::Dashboard);
            gate.release();
            QTRY_VERIFY_WITH_TIMEOUT(!run->isRunning(), 10000);
            QVERIFY(!RunTracker::shared().isAnyRunning());
            showPage(window, run->page());
            QCOMPARE(run->checkShowsOutcome(window), QString());
            window.close();
        }
        JobPools::blocking().waitForDone(10000);
        QCoreApplication::processEvents();
    }
};

QUILLMERE_TEST(RunOwnershipTest)
#include "tst_RunOwnership.moc"
