#include "RemovalFixture.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "apps/AppManagerListView.h"
#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "foundation/HistoryService.h"
#include "foundation/PillButton.h"
#include "platform/JobPools.h"
#include "shell/AppCommands.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <atomic>

// The App Manager inside the main window, where its page is built afresh each time it is selected while the
// shared service lives on.
class AppManagerWindowTest : public QObject
{
    Q_OBJECT

private:
    // Points the shared service at the fixture for the test's length.
    struct SharedService {
        AppService &service = AppService::shared();
        AppLocations saved = service.locations();

        explicit SharedService(const RemovalFixture &fixture) { service.setLocations(fixture.service.locations()); }
        ~SharedService()
        {
            JobPools::blocking().waitForDone(10000);
            QCoreApplication::processEvents();
            service.setLocations(saved);
        }
        bool load()
        {
            service.loadInstalledApps();
            return QTest::qWaitFor([this] { return !service.isLoading(); }, 10000);
        }
    };

    static AppManagerView *appManager(const MainWindow &window)
    {
        return qobject_cast<AppManagerView *>(window.contentView()->mainContent()->pageView());
    }

    static QString barText(AppManagerView *page)
    {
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
        fixture.trash.setBeforeMove([&hold](const QString &) {
            while (hold.load())
                QThread::msleep(5);
        });
        const qsizetype before = HistoryService::shared().entries().size();

        MainWindow window;
        window.selectPage(SidebarItem::AppManager);
        window.show();
        AppManagerView *page = appManager(window);
        QVERIFY(page);
        shared.service.toggleAllApps(false);
        auto *uninstall = page->findChild<PillButton *>(QStringLiteral("uninstallSelected"));
        QCOMPARE(uninstall->text(), QStringLiteral("Uninstall 2"));
        uninstall->click();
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
        QVERIFY(appManager(window) && appManager(window) != page);
        page = appManager(window);
        uninstall = page->findChild<PillButton *>(QStringLiteral("uninstallSelected"));
        QVERIFY(uninstall->isVisible());
        QVERIFY(!uninstall->isEnabled());
        QCOMPARE(barText(page), QStringLiteral("Removing 1 of 2..."));
        QVERIFY(page->controller().isBusy());
        QVERIFY(!page->refreshButton()->isEnabled());

        // A second confirmation starts nothing; Ctrl+R waits for the run instead of listing what it removes.
        page->controller().requestBulkUninstall();
        page->controller().uninstallSelectedApps();
        window.commands()->action("Refresh Current View")->trigger();
        QVERIFY(!shared.service.isLoading());

        hold = false;
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isRemoving(); }, 10000));
        // The page shown now reports the run; the list is read once more afterwards and holds neither app.
        QVERIFY(page->banner()->isVisible());
        QCOMPARE(page->banner()->titleText(), QStringLiteral("2 apps cleaned"));
        QVERIFY(page->refreshButton()->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !shared.service.isLoading(); }, 10000));
        QVERIFY(shared.service.apps().isEmpty());
        QTRY_COMPARE(newHistoryTitles(before), (QStringList{"Uninstalled Alpha", "Uninstalled Beta"}));
        QTest::qWait(50);
        QCOMPARE(newHistoryTitles(before).size(), 2);
        window.close();
    }
};

QUILLMERE_TEST(AppManagerWindowTest)
#include "tst_AppManagerWindow.moc"
