// Where the keyboard is in the App Manager while a sheet, an alert or the result banner comes and goes: nothing
// behind a window on top hears the focus move, the keyboard goes back to the control that opened that window, and
// a failure that offers a way on is heard, holds the keyboard and stays while it has the keyboard or the pointer.

#include "AccessibleEvents.h"
#include "FakeFileViewer.h"
#include "PageWindow.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "foundation/PillButton.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FileViewer.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QWindow>

namespace {

// Keys as the window system delivers them: to the window with the focus.
void pressInTheFocusWindow(Qt::Key key)
{
    QWindow *focused = QGuiApplication::focusWindow();
    QVERIFY(focused);
    QTest::keyClick(focused, key);
}

// The page's shown button of that object name (a pane rebuilt holds a new one).
PillButton *shownButton(const QWidget *page, const QString &objectName)
{
    for (PillButton *button : page->findChildren<PillButton *>(objectName)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// How often a widget was hidden while it lives.
class HideCounter : public QObject
{
public:
    explicit HideCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        count += event->type() == QEvent::Hide ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class AppManagerFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { FileViewer::setInstance(&m_viewer); }
    void cleanup() { FileViewer::setInstance(nullptr); }

    // The uninstall sheet and the bulk uninstall's alert open without a focus event behind them, and Escape gives
    // the keyboard back to the button that opened them.
    void theKeyboardGoesBackToTheOpener_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QString>("opener");
        QTest::newRow("Uninstall sheet") << false << "uninstallApp";
        QTest::newRow("bulk uninstall alert") << true << "bulkUninstall";
    }
    void theKeyboardGoesBackToTheOpener()
    {
        QFETCH(bool, bulk);
        QFETCH(QString, opener);
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Inkwell"), 3000, {300});
        fixture.addApp(QStringLiteral("Lumen"), 2000);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        const QUuid inkwell = fixture.appNamed(QStringLiteral("Inkwell"))->id;
        if (bulk) {
            fixture.service.toggleAppSelection(inkwell);
            fixture.service.toggleAppSelection(fixture.appNamed(QStringLiteral("Lumen"))->id);
        } else {
            view->controller().selectApp(inkwell);
        }
        QTRY_VERIFY(shownButton(view, opener));
        shownButton(view, opener)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), shownButton(view, opener));
        QWidget *main = view->window();

        const AccessibleEvents heard;
        pressInTheFocusWindow(Qt::Key_Space);
        QWidget *onTop = bulk ? static_cast<QWidget *>(view->alert()) : view->sheet();
        QVERIFY(onTop);
        QTRY_COMPARE(QApplication::activeWindow(), onTop);
        QCOMPARE(heard.heardIn(QAccessible::Focus, main), QStringList());

        pressInTheFocusWindow(Qt::Key_Escape);
        QTRY_COMPARE(QApplication::activeWindow(), main);
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget(), shownButton(view, opener));
        // Back where it was, and heard there once.
        QCOMPARE(heard.heardIn(QAccessible::Focus, main), QStringList{shownButton(view, opener)->accessibleName()});
    }

    // An uninstall that fails with "Retry with password" on offer: the banner is heard as it comes, the keyboard
    // goes to its retry (never on to the sidebar), and it stays past its delay while it has the keyboard or the
    // pointer; let go, it leaves and the keyboard goes back to the app's Uninstall.
    void aFailureWithAWayOnIsHeardAndStaysWhileHeld_data()
    {
        QTest::addColumn<bool>("pointer");
        QTest::newRow("the keyboard on it") << false;
        QTest::newRow("the pointer over it") << true;
    }
    void aFailureWithAWayOnIsHeardAndStaysWhileHeld()
    {
        QFETCH(bool, pointer);
        RemovalFixture fixture;
        const QString path = fixture.addApp(QStringLiteral("Lumen"), 3000, {300});
        fixture.trash.setFailingPaths({path});
        // The password prompt fails too: the app stays, and the banner offers to try again.
        fixture.admin.setExitCode(127);
        // A delay shorter than any wait below: only the hold keeps the banner.
        fixture.service.setResultDelays(1, 1);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        view->controller().selectApp(fixture.appNamed(QStringLiteral("Lumen"))->id);
        QTRY_VERIFY(shownButton(view, QStringLiteral("uninstallApp")));
        shownButton(view, QStringLiteral("uninstallApp"))->setFocus(Qt::TabFocusReason);
        view->controller().openUninstallSheet();
        QTRY_VERIFY(view->sheet() && QApplication::activeWindow() == view->sheet());

        const AccessibleEvents heard;
        ResultBanner *banner = view->banner();
        view->sheet()->uninstallButton()->click();
        QTRY_VERIFY(banner->isVisible() && !view->controller().isBusy());
        QVERIFY(banner->retryButton()->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(banner)->role(), QAccessible::Notification);
        QCOMPARE(heard.announcedIn(view->window()), QStringList{banner->titleText()});
        QTRY_COMPARE(QApplication::activeWindow(), view->window());
        QCOMPARE(QApplication::focusWidget(), banner->retryButton());
        // Neither the sidebar nor the list's row, refreshed as the removal ends, is heard over it.
        QVERIFY(!heard.heardIn(QAccessible::Focus, view->window()).contains(QStringLiteral("Dashboard")));
        QCOMPARE(heard.heardIn(QAccessible::Focus, view->window()).constLast(), UninstallResult::retryText());

        if (pointer) {
            QTest::mouseMove(banner, banner->rect().center());
            QTRY_VERIFY(banner->underMouse());
            window.sidebar()->setFocus(Qt::TabFocusReason);
        }
        // Long past its delay: the banner grows into its place over a third of a second.
        QTRY_COMPARE(banner->geometry().width(), view->width() - 80 + 2 * ResultBanner::ShadowMargin);
        QVERIFY(!banner->isLeaving());
        QVERIFY(view->controller().uninstallResult());

        if (pointer) {
            // Let go, its delay goes on and it leaves.
            QTest::mouseMove(window.sidebar(), window.sidebar()->rect().center());
            QTRY_VERIFY(banner->isLeaving() || !banner->isVisible());
            QVERIFY(!view->controller().uninstallResult());
            return;
        }
        // Dismissed from the keyboard, it leaves the keyboard to the app's Uninstall, not to the sidebar.
        banner->dismissButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(!banner->isLeaving());
        pressInTheFocusWindow(Qt::Key_Space);
        QTRY_VERIFY(banner->isLeaving() || !banner->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), shownButton(view, QStringLiteral("uninstallApp")));
    }

    // Space on "Retry with password", and the retry fails too: the new failure is heard, on the banner that shows
    // it in place of the first.
    void aFailedRetryIsHeard()
    {
        RemovalFixture fixture;
        const QString path = fixture.addApp(QStringLiteral("Lumen"), 3000, {300});
        fixture.trash.setFailingPaths({path});
        fixture.admin.setExitCode(127);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        view->controller().selectApp(fixture.appNamed(QStringLiteral("Lumen"))->id);
        QTRY_VERIFY(shownButton(view, QStringLiteral("uninstallApp")));
        shownButton(view, QStringLiteral("uninstallApp"))->setFocus(Qt::TabFocusReason);
        view->controller().openUninstallSheet();
        QTRY_VERIFY(view->sheet() && QApplication::activeWindow() == view->sheet());
        ResultBanner *banner = view->banner();
        view->sheet()->uninstallButton()->click();
        QTRY_VERIFY(banner->isVisible() && !view->controller().isBusy());
        const QUuid first = view->controller().uninstallResult()->id;
        QTRY_COMPARE(QApplication::activeWindow(), view->window());
        QTRY_COMPARE(QApplication::focusWidget(), banner->retryButton());

        const AccessibleEvents heard;
        pressInTheFocusWindow(Qt::Key_Space);
        QTRY_VERIFY(view->controller().uninstallResult() && view->controller().uninstallResult()->id != first
                    && !view->controller().isBusy());
        QTRY_VERIFY(banner->isVisible() && !banner->isLeaving());
        QVERIFY(banner->retryButton()->isVisible());
        QCOMPARE(heard.announcedIn(view->window()), QStringList{banner->titleText()});
        QCOMPARE(QAccessible::queryAccessibleInterface(banner)->text(QAccessible::Description), banner->detailText());
    }

    // A retry with the password that fails again: the new failure shows on the banner, and the keyboard is on its
    // "Retry with password" again. The banner stays all along, its retry unavailable while the prompt is open however
    // long it takes, and never blinks out: only the retry is heard, and the list, refreshed as the failure shows, says
    // nothing.
    void aFailedRetryKeepsTheKeyboardOnItsAction_data()
    {
        QTest::addColumn<bool>("slowPrompt");
        QTest::newRow("answered at once") << false;
        QTest::newRow("answered while the test looks") << true;
    }
    void aFailedRetryKeepsTheKeyboardOnItsAction()
    {
        QFETCH(bool, slowPrompt);
        RemovalFixture fixture;
        const QString path = fixture.addApp(QStringLiteral("Lumen"), 3000, {300});
        fixture.addApp(QStringLiteral("Inkwell"), 2000);
        fixture.trash.setFailingPaths({path});
        fixture.admin.setExitCode(127);
        // A delay shorter than any wait below: only the hold keeps the banner.
        fixture.service.setResultDelays(1, 1);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        const QUuid lumen = fixture.appNamed(QStringLiteral("Lumen"))->id;
        view->controller().selectApp(lumen);
        AppManagerListView *list = view->installedList();
        list->setCurrentIndex(list->rows()->index(list->rows()->rowOf(lumen)));
        QTRY_VERIFY(shownButton(view, QStringLiteral("uninstallApp")));
        shownButton(view, QStringLiteral("uninstallApp"))->setFocus(Qt::TabFocusReason);
        view->controller().openUninstallSheet();
        QTRY_VERIFY(view->sheet() && QApplication::activeWindow() == view->sheet());
        ResultBanner *banner = view->banner();
        view->sheet()->uninstallButton()->click();
        QTRY_VERIFY(banner->isVisible() && !view->controller().isBusy());
        QTRY_COMPARE(QApplication::activeWindow(), view->window());
        QTRY_COMPARE(QApplication::focusWidget(), banner->retryButton());
        const QUuid first = view->controller().uninstallResult()->id;

        // The prompt answers once the test lets it.
        QSemaphore answer;
        fixture.admin.setBeforeCall([&answer](const QStringList &) { answer.tryAcquire(1, 20000); });
        const auto letGo = qScopeGuard([&answer] { answer.release(); });
        HideCounter hides(banner);
        const AccessibleEvents heard;
        pressInTheFocusWindow(Qt::Key_Space);
        QTRY_VERIFY(view->controller().isBusy());
        if (slowPrompt) {
            QVERIFY(banner->isVisible() && !banner->isLeaving());
            QCOMPARE(QApplication::focusWidget(), banner->retryButton());
            QVERIFY(!banner->retryButton()->isAvailable());
        }
        answer.release();
        QTRY_VERIFY(view->controller().uninstallResult() && view->controller().uninstallResult()->id != first
                    && !view->controller().isBusy());
        QVERIFY(banner->retryButton()->isVisible() && banner->retryButton()->isAvailable());
        QCOMPARE(QApplication::focusWidget(), banner->retryButton());
        QCOMPARE(hides.count, 0);
        // Held for the new failure as for the first: its delay stands still.
        QVERIFY(fixture.service.isResultHeld());
        QVERIFY(banner->isVisible() && !banner->isLeaving());
        QCOMPARE(heard.count(QAccessible::Focus, list), 0);
        for (const QString &name : heard.heardIn(QAccessible::Focus, view->window()))
            QCOMPARE(name, UninstallResult::retryText());
        QCOMPARE(heard.announcedIn(view->window()), QStringList{banner->titleText()});
    }

    // Space on the sheet's Uninstall: it says "Removing..." and keeps the keyboard while the removal runs, so a
    // second Space does nothing, never Cancel's closing of the sheet.
    void theSheetsUninstallKeepsTheKeyboardWhileItRuns()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Lumen"), 3000, {300});
        QSemaphore moved;
        fixture.trash.setBeforeMove([&moved](const QString &) { moved.tryAcquire(1, 20000); });
        const auto letGo = qScopeGuard([&moved] { moved.release(100); });
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        view->controller().selectApp(fixture.appNamed(QStringLiteral("Lumen"))->id);
        view->controller().openUninstallSheet();
        QTRY_VERIFY(view->sheet() && QApplication::activeWindow() == view->sheet());
        UninstallSheet *sheet = view->sheet();
        UnavailablePillButton *uninstall = sheet->uninstallButton();
        uninstall->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(uninstall));

        pressInTheFocusWindow(Qt::Key_Space);
        QTRY_VERIFY(view->controller().isBusy());
        QCOMPARE(uninstall->text(), QStringLiteral("Removing..."));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(uninstall));
        QVERIFY(!uninstall->isAvailable() && uninstall->isBusy());
        pressInTheFocusWindow(Qt::Key_Space);
        QVERIFY(view->sheet() == sheet && sheet->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(uninstall));
        moved.release(100);
        QTRY_VERIFY(!view->controller().isBusy());
    }

    // The list read again while the keyboard is on it keeps its row and says nothing: the row is the one the keyboard
    // was on, and a word now would speak over whatever has the user's attention.
    void aRefreshedListKeepsItsRowQuietly()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Inkwell"), 3000);
        fixture.addApp(QStringLiteral("Lumen"), 2000);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        AppManagerListView *list = view->installedList();
        const QUuid lumen = fixture.appNamed(QStringLiteral("Lumen"))->id;
        list->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
        list->setCurrentIndex(list->rows()->index(list->rows()->rowOf(lumen)));

        const AccessibleEvents heard;
        // A tick elsewhere fills the rows anew.
        fixture.service.toggleAppSelection(fixture.appNamed(QStringLiteral("Inkwell"))->id);
        QTRY_VERIFY(list->rows()
                        ->index(list->rows()->rowOf(fixture.appNamed(QStringLiteral("Inkwell"))->id))
                        .data(AppManagerListModel::CheckedRole)
                        .toBool());
        QCOMPARE(list->rows()->idAt(list->currentIndex().row()), lumen);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
        QCOMPARE(heard.count(QAccessible::Focus, list), 0);
    }

    // The list read anew from the disk shows its scan in its place: the keyboard it held goes to a named control of
    // the page meanwhile, never to the scan's unnamed placeholder.
    void aReloadLeavesTheKeyboardOnANamedControl()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Lumen"), 2000);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        view->installedList()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->installedList()));
        view->rescan();
        QVERIFY(fixture.service.isLoading());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && view->isAncestorOf(focused) && focused->isVisible());
        QVERIFY(focused->focusPolicy() & Qt::TabFocus);
        QVERIFY(!QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name).isEmpty());
        QTRY_VERIFY(!fixture.service.isLoading());
    }

    // A removal that succeeds leaves the keyboard on a named control of the page (the list, with the row that took
    // the place of the one acted on), never on the detail area's filler, from which the next Tab would go on to the
    // sidebar; nor does it pass through such a filler (or the list's empty state) on the way, which a screen reader
    // would speak as an unnamed stop.
    void aRemovalLeavesTheKeyboardOnANamedControl_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::newRow("uninstall") << "uninstall";
        QTest::newRow("bulk uninstall") << "bulk";
        QTest::newRow("ghost files") << "ghost";
        QTest::newRow("the last ghost's files") << "last ghost";
    }
    void aRemovalLeavesTheKeyboardOnANamedControl()
    {
        QFETCH(QString, removal);
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Inkwell"), 3000, {300});
        fixture.addApp(QStringLiteral("Lumen"), 2000);
        fixture.addApp(QStringLiteral("Quire"), 1000);
        fixture.measuredFolder(fixture.probe, QStringLiteral(".cache/com.gone.tool"), 5000);
        const bool lastGhost = removal == u"last ghost";
        if (!lastGhost)
            fixture.measuredFolder(fixture.probe, QStringLiteral(".cache/com.gone.other"), 5000);
        auto *view = new AppManagerView(nullptr, fixture.service);
        PageWindow window(view);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        AppManagerListView *list = view->installedList();
        QString opener = QStringLiteral("uninstallApp");
        if (removal.endsWith(u"ghost")) {
            view->selectTab(AppManagerController::Tab::Ghosts);
            QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
            list = view->ghostList();
            QCOMPARE(list->rows()->rowCount(), lastGhost ? 1 : 2);
            view->controller().selectGhost(list->rows()->idAt(0));
            opener = QStringLiteral("removeGhostFiles");
        } else if (removal == u"bulk") {
            fixture.service.toggleAppSelection(fixture.appNamed(QStringLiteral("Inkwell"))->id);
            fixture.service.toggleAppSelection(fixture.appNamed(QStringLiteral("Lumen"))->id);
            opener = QStringLiteral("bulkUninstall");
        } else {
            view->controller().selectApp(fixture.appNamed(QStringLiteral("Inkwell"))->id);
        }
        // The keyboard's row is the one acted on.
        const int acted =
            removal.endsWith(u"ghost") ? 0 : list->rows()->rowOf(fixture.appNamed(QStringLiteral("Inkwell"))->id);
        list->setCurrentIndex(list->rows()->index(acted));
        QTRY_VERIFY(shownButton(view, opener));
        shownButton(view, opener)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), shownButton(view, opener));
        const int rowsBefore = list->rows()->rowCount();

        const AccessibleEvents heard;
        pressInTheFocusWindow(Qt::Key_Space);
        if (removal == u"uninstall") {
            QTRY_VERIFY(view->sheet() && QApplication::activeWindow() == view->sheet());
            view->sheet()->uninstallButton()->click();
        } else if (removal == u"bulk") {
            QTRY_VERIFY(view->alert() && QApplication::activeWindow() == view->alert());
            for (QAbstractButton *button : view->alert()->buttons()) {
                if (button->text() == u"Uninstall")
                    button->click();
            }
        }
        QTRY_VERIFY(list->rows()->rowCount() < rowsBefore && !view->controller().isBusy());
        QTRY_COMPARE(QApplication::activeWindow(), view->window());
        QVERIFY(!heard.heardIn(QAccessible::Focus, view->window()).contains(QString()));
        if (lastGhost) {
            // No rows left: the page's first control, named.
            QTRY_VERIFY(QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget()));
            QVERIFY(!QApplication::focusWidget()->accessibleName().isEmpty());
            return;
        }
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
        QVERIFY(!list->accessibleName().isEmpty());
        // The row that took the place of the one acted on is the current one.
        QCOMPARE(list->currentIndex().row(), std::min(acted, list->rows()->rowCount() - 1));
    }

private:
    FakeFileViewer m_viewer;
};

QUILLMERE_TEST(AppManagerFocusTest)
#include "tst_AppManagerFocus.moc"
