// Where the keyboard is in the App Manager while a sheet, an alert or the result banner comes and goes: nothing
// behind a window on top hears the focus move, the keyboard goes back to the control that opened that window, and
// a failure that offers a way on is heard, holds the keyboard and stays while it has the keyboard or the pointer.

#include "AccessibleEvents.h"
#include "FakeFileViewer.h"
#include "PageWindow.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "foundation/PillButton.h"
#include "platform/FileViewer.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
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
        QVERIFY(!heard.heardIn(QAccessible::Focus, view->window()).contains(QStringLiteral("Dashboard")));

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

private:
    FakeFileViewer m_viewer;
};

QUILLMERE_TEST(AppManagerFocusTest)
#include "tst_AppManagerFocus.moc"
