/*
 * Qt Test suite that drives the app manager page by keyboard, mouse and accessibility actions,
 * then checks the controller, the fixture's service data and accessible state. Each test builds a
 * fresh Page, seeds apps or folders through its fixture, opens it, and acts on widgets found
 * through the view. The private helper tabStops walks the focus chain with real Tab presses and
 * keys every stop by accessible name. missingStops turns that map into one string, empty when all
 * is well, so a single QCOMPARE against QString() both checks and reports what Tab missed.
 */
#include "AccessibleEvents.h"
#include "AppManagerPageFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerListView.h"
#include "apps/AppManagerTab.h"
#include "apps/AppManagerTabBar.h"
#include "apps/AppManagerView.h"
#include "apps/BulkSelectionPanel.h"
#include "apps/GhostDetailPane.h"
#include "apps/UninstallSheet.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using AppManagerPageFixture::Page;

} // namespace

// The page's tabs and its keyboard: every control in reach of Tab, the list's keys, and the tab list.
class AppManagerTabsAndKeysTest : public QObject
{
    Q_OBJECT

private:
    // The controls Tab visits from start until it comes back, by accessible name.
    static QMap<QString, QWidget *> tabStops(QWidget *start)
    {
        // Keyed by accessible name, so two stops with the same name collapse into one entry and
        // the later widget wins.
        QMap<QString, QWidget *> stops;
        // Focus only moves inside the active window; if it never becomes active the map comes back
        // empty, and missingStops then reports every wanted name.
        start->window()->activateWindow();
        if (!QTest::qWaitFor([start] { return QApplication::activeWindow() == start->window(); }))
            return stops;
        start->setFocus(Qt::TabFocusReason);
        // The loop compares against the widget that really took focus, which is read back rather
        // than assumed to be start.
        QWidget *first = QApplication::focusWidget();
        QWidget *focus = first;
        // The 100-step cap ends a chain that never wraps back to first, and a null focus widget
        // ends it too.
        for (int step = 0; focus && step < 100; ++step) {
            // A stop whose name is empty lands under the empty key, which missingStops reports
            // separately.
            stops.insert(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name), focus);
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            // Coming back to the first stop means the whole chain has been visited once.
            if (focus == first)
                break;
        }
        return stops;
    }

    // The names among wanted that are no stop, and a note for any stop without a name.
    static QString missingStops(const QMap<QString, QWidget *> &stops, const QStringList &wanted)
    {
        QStringList missing;
        for (const QString &name : wanted) {
            if (!stops.contains(name))
                missing.append(name);
        }
        // An empty key can only come from a stop with an empty accessible name.
        if (stops.contains(QString()))
            missing.append(QStringLiteral("(a stop without a name)"));
        // QMap keeps its keys sorted, so a failure reads e.g. "Refresh among Installed,Search
        // apps" with the stops in alphabetical order.
        return missing.isEmpty() ? QString() : missing.join(u',') + QStringLiteral(" among ") + stops.keys().join(u',');
    }

private Q_SLOTS:
    // Space ticks a row without showing it, and Return shows it; both act on the row the keyboard
    // is on.
    void listKeysTickAndShow()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        QVERIFY(page.open());
        AppManagerListView *list = page.view->installedList();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // The two Downs leave the keyboard on the second row, Beta.
        QCOMPARE(list->currentIndex().row(), 1);
        // Created after the arrow keys, so the three checks expected below come only from the
        // Space presses.
        const AccessibleEvents heard;
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(page.fixture.appNamed(QStringLiteral("Beta"))->selected);
        // Ticking sets the app's selected flag but leaves the detail selection empty.
        QVERIFY(!page.controller().selectedApp());
        // The tick is the checked state of the row the keyboard is on, given and taken.
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Space);
        // Three presses give three events that alternate, ending checked.
        QCOMPARE(heard.checkedIn(page.view.get()), (QStringList{"checked Beta", "unchecked Beta", "checked Beta"}));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(page.controller().selectedApp()->name, QStringLiteral("Beta"));
        // Showing the row does not move the keyboard off it.
        QCOMPARE(list->currentIndex().row(), 1);
        // A tick while the keyboard is elsewhere is no news there.
        page.view->setFocus();
        // Toggled through the service while the view, not the list, has focus; the count must stay
        // at the three heard before.
        page.fixture.service.toggleAppSelection(page.fixture.appNamed(QStringLiteral("Beta"))->id);
        QCOMPARE(heard.checkedIn(page.view.get()).size(), 3);
    }

    void tabsSwitchByClickSpaceAndTheirAccessibleActions()
    {
        Page page;
        QVERIFY(page.open());
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        AppManagerTab *ghosts = page.view->tabButton(AppManagerController::Tab::Ghosts);
        // A tab counts as shown only when the controller and both buttons' checked states agree.
        const auto shows = [&](AppManagerController::Tab tab) {
            const bool onGhosts = tab == AppManagerController::Tab::Ghosts;
            return page.controller().activeTab() == tab && ghosts->isChecked() == onGhosts
                && installed->isChecked() == !onGhosts;
        };
        QVERIFY(shows(AppManagerController::Tab::Installed));
        QCOMPARE(ghosts->accessibleName(), QStringLiteral("Ghost Files"));
        // Titles and the badge are drawn in their own colours, not in the button's text colour.
        const auto drawnIn = [](QWidget *tab, const QString &text) {
            // Returns an invalid QColor when no label carries the text, which fails the comparison
            // that follows.
            for (QLabel *label : tab->findChildren<QLabel *>())
                if (label->text() == text)
                    return label->palette().color(label->foregroundRole());
            return QColor();
        };
        QCOMPARE(drawnIn(installed, QStringLiteral("Installed")), Theme::teal());
        QCOMPARE(drawnIn(ghosts, QStringLiteral("Ghost Files")), Theme::textMuted());
        auto *badge = ghosts->findChild<QLabel *>(QStringLiteral("ghostBadge"));
        QCOMPARE(badge->palette().color(badge->foregroundRole()), QColor(Qt::white));

        QAccessibleActionInterface *ghostActions = QAccessible::queryAccessibleInterface(ghosts)->actionInterface();
        QVERIFY(ghostActions);
        // Pressing through the accessibility action must switch tabs exactly as a click does.
        ghostActions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(shows(AppManagerController::Tab::Ghosts));
        QCOMPARE(drawnIn(ghosts, QStringLiteral("Ghost Files")), Theme::teal());
        QCOMPARE(drawnIn(installed, QStringLiteral("Installed")), Theme::textMuted());
        // Pressing the shown tab leaves it shown: one tab is always on.
        ghostActions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(shows(AppManagerController::Tab::Ghosts));
        QAccessible::queryAccessibleInterface(installed)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        // Polled rather than checked once, so the switch back may settle after the action returns.
        QTRY_VERIFY(shows(AppManagerController::Tab::Installed));

        QTest::keyClick(ghosts, Qt::Key_Space);
        QVERIFY(shows(AppManagerController::Tab::Ghosts));
        // The whole half of the bar is the tab, not only its title.
        QTest::mouseClick(installed, Qt::LeftButton, {}, QPoint(3, installed->height() / 2));
        QVERIFY(shows(AppManagerController::Tab::Installed));
        // Each tab spans half the bar give or take a pixel: for a 400 px bar the Installed tab
        // must be at least 199 px wide.
        QVERIFY(installed->width() * 2 + 2 >= ghosts->parentWidget()->width());

        // Clicking the shown tab again clears the search.
        page.controller().setSearchText(QStringLiteral("x"));
        // This click lands at the right edge of the already shown tab, the case that clears the
        // search.
        QTest::mouseClick(installed, Qt::LeftButton, {}, QPoint(installed->width() - 3, installed->height() / 2));
        QVERIFY(page.controller().searchText().isEmpty());
    }

    void tabsAreATabListOfPageTabs()
    {
        Page page;
        QVERIFY(page.open());
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        AppManagerTab *ghosts = page.view->tabButton(AppManagerController::Tab::Ghosts);
        // The bar itself is the tab list, with exactly the two tab buttons as its children, in
        // Installed, Ghosts order.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page.view->findChild<AppManagerTabBar *>());
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface *installedTab = QAccessible::queryAccessibleInterface(installed);
        QAccessibleInterface *ghostsTab = QAccessible::queryAccessibleInterface(ghosts);
        QCOMPARE(list->child(0), installedTab);
        QCOMPARE(list->child(1), ghostsTab);
        QCOMPARE(list->indexOfChild(ghostsTab), 1);
        QCOMPARE(installedTab->parent(), list);
        for (QAccessibleInterface *tab : {installedTab, ghostsTab}) {
            QCOMPARE(tab->role(), QAccessible::PageTab);
            // Tabs are selectable but not checkable, and the press action is their only action.
            QVERIFY(tab->state().selectable);
            QVERIFY(!tab->state().checkable);
            QCOMPARE(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        }
        QCOMPARE(installedTab->text(QAccessible::Name), QStringLiteral("Installed"));
        QCOMPARE(ghostsTab->text(QAccessible::Name), QStringLiteral("Ghost Files"));
        QVERIFY(installedTab->state().selected && !ghostsTab->state().selected);

        // Tab meets the selected tab alone; Right selects the other, which takes the keyboard and the Tab stop.
        auto *search = page.view->findChild<QLineEdit *>();
        // Only the selected tab is a Tab stop; the other is reached with the arrows.
        QMap<QString, QWidget *> stops = tabStops(search);
        QCOMPARE(stops.value(QStringLiteral("Installed")), installed);
        QVERIFY(!stops.contains(QStringLiteral("Ghost Files")));
        installed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(installed, Qt::Key_Right);
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Ghosts);
        // Right moves the keyboard onto the newly selected tab, so focus and selection stay
        // together.
        QCOMPARE(QApplication::focusWidget(), ghosts);
        QVERIFY(ghostsTab->state().selected && !installedTab->state().selected);
        QVERIFY(ghostsTab->state().focused);
        QTest::keyClick(ghosts, Qt::Key_Left);
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Installed);
        // Switching to Ghosts can leave a ghost scan running; this waits up to 10 s for it to end
        // before walking the stops again.
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        stops = tabStops(search);
        QVERIFY(stops.contains(QStringLiteral("Installed")) && !stops.contains(QStringLiteral("Ghost Files")));
    }

    // Each row names one input path; the last clicks the tab already shown, which must still
    // report Installed once.
    void eachWayOfChoosingATabChoosesItOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("toGhosts");
        QTest::newRow("click") << "click" << true;
        QTest::newRow("space") << "space" << true;
        QTest::newRow("arrow key") << "arrow" << true;
        QTest::newRow("accessible press") << "press" << true;
        QTest::newRow("click on the shown tab") << "click" << false;
    }
    void eachWayOfChoosingATabChoosesItOnce()
    {
        QFETCH(QString, way);
        QFETCH(bool, toGhosts);
        Page page;
        QVERIFY(page.open());
        auto *bar = page.view->findChild<AppManagerTabBar *>();
        QVERIFY(bar);
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        // For the already shown row the target is Installed itself.
        AppManagerTab *target = toGhosts ? page.view->tabButton(AppManagerController::Tab::Ghosts) : installed;
        QSignalSpy chosen(bar, &AppManagerTabBar::tabChosen);
        if (way == QLatin1String("click")) {
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, target->height() / 2));
        } else if (way == QLatin1String("space")) {
            QTest::keyClick(target, Qt::Key_Space);
        } else if (way == QLatin1String("arrow")) {
            // The arrow case ignores target and always moves right from Installed, which holds
            // because its row goes to Ghosts.
            installed->setFocus(Qt::TabFocusReason);
            QTest::keyClick(installed, Qt::Key_Right);
        } else {
            QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        }
        // Waits for the first emission, then requires exactly one, so no input path may emit
        // tabChosen twice.
        QTRY_VERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.size(), 1);
        const auto tab = toGhosts ? AppManagerController::Tab::Ghosts : AppManagerController::Tab::Installed;
        // The first argument of the first emission is the tab that was chosen.
        QCOMPARE(chosen.first().first().value<AppManagerController::Tab>(), tab);
        QCOMPARE(page.controller().activeTab(), tab);
    }

    void keyboardReachesEveryAction()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {300});
        page.fixture.addApp(QStringLiteral("Other"), 500);
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".cache/com.gone.tool"), 5000);
        QVERIFY(page.open());
        const RealInstalledApp kept = *page.fixture.appNamed(QStringLiteral("Kept"));
        // The file's path doubles as the accessible name of its check box in the pane and in the
        // sheet.
        const QString file = kept.associatedFiles.first().path;
        // Showing Kept puts its detail pane, with its file boxes and Uninstall, into the focus
        // chain.
        page.controller().selectApp(kept.id);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        auto *search = page.view->findChild<QLineEdit *>();

        QMap<QString, QWidget *> stops = tabStops(search);
        QCOMPARE(
            missingStops(stops,
                         {QStringLiteral("Search apps"), QStringLiteral("Sort by Size"), QStringLiteral("Installed"),
                          QStringLiteral("Export installed apps"), QStringLiteral("Select All"),
                          QStringLiteral("Installed apps"), QStringLiteral("Container"), file,
                          QStringLiteral("Show %1 in File Manager").arg(file), QStringLiteral("Show in File Manager"),
                          QStringLiteral("Uninstall Kept"), QStringLiteral("Refresh")}),
            QString());

        // Check boxes are toggles that say their state; Space flips one, and the rebuilt pane keeps the
        // keyboard on it.
        QWidget *box = stops.value(file);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->state().checkable);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->state().checked);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!page.fixture.appNamed(QStringLiteral("Kept"))->associatedFiles.first().selected);
        // Space rebuilds the pane, so the box is read back from focus rather than reused; the old
        // pointer may no longer be valid.
        box = QApplication::focusWidget();
        QVERIFY(box && page.view->detailWidget()->isAncestorOf(box));
        QCOMPARE(box->accessibleName(), file);
        QVERIFY(!QAccessible::queryAccessibleInterface(box)->state().checked);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(page.fixture.appNamed(QStringLiteral("Kept"))->associatedFiles.first().selected);

        // Space on the pane's Uninstall opens the sheet, whose boxes keep the keyboard too; Escape closes it.
        stops = tabStops(search);
        stops.value(QStringLiteral("Uninstall Kept"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stops.value(QStringLiteral("Uninstall Kept")), Qt::Key_Space);
        QVERIFY(page.controller().showConfirmation());
        QTRY_VERIFY(page.view->sheet() && page.view->sheet()->isVisible());
        UninstallSheet *sheet = page.view->sheet();
        // Walked from the sheet's Uninstall button, so the stops are those inside the sheet.
        const QMap<QString, QWidget *> sheetStops = tabStops(sheet->uninstallButton());
        QCOMPARE(
            missingStops(sheetStops,
                         {file, QStringLiteral("Select None"), QStringLiteral("Cancel"), QStringLiteral("Uninstall")}),
            QString());
        sheetStops.value(file)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheetStops.value(file), Qt::Key_Space);
        // Unticking in the sheet changes the controller's copy of the associated files.
        QVERIFY(!page.controller().associatedFiles().first().selected);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), file);
        QVERIFY(!QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().checked);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!page.controller().showConfirmation());

        // The Menu key on a row opens its menu, "Open App" among it.
        AppManagerListView *list = page.view->installedList();
        list->setFocus(Qt::TabFocusReason);
        // A current row is set first so the Menu key has a row to open the menu for.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Menu);
        // The context menu is expected as the active popup right after the key press.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text());
        QVERIFY2(texts.contains(QStringLiteral("Open App")), qPrintable(texts.join(u',')));
        menu->close();

        // Two ticked apps: the bulk panel's list, Clear selection and Uninstall are reached too.
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(page.view->detail(), AppManagerView::Detail::BulkPanel);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        stops = tabStops(search);
        // The bulk Uninstall label is read from its button, so the test does not assume its
        // wording.
        const QString bulkUninstall =
            page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("bulkUninstall"))->text();
        QCOMPARE(missingStops(stops, {QStringLiteral("Clear selection"), bulkUninstall, QStringLiteral("Uninstall 2")}),
                 QString());
        // The bulk panel's own list must be a stop; it is matched by pointer since its name is not
        // checked.
        QVERIFY(stops.values().contains(qobject_cast<BulkSelectionPanel *>(page.view->detailWidget())->list()));

        // The tabs are one stop, as a tab list is: the arrows switch them.
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        installed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(installed, Qt::Key_Right);
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Ghosts);
        // The first ghost is read only after the scan ends, so the list it comes from is complete.
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        const GhostApp gone = page.fixture.service.ghosts().first();
        page.controller().selectGhost(gone.id);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        // GhostDetailPane::removeText gives the removal button's name for this ghost, so it is not
        // spelled out here.
        QCOMPARE(missingStops(tabStops(search),
                              {QStringLiteral("Ghost Files"), QStringLiteral("Export ghost files"),
                               QStringLiteral("Ghost files"), QStringLiteral("Select None"),
                               GhostDetailPane::removeText(gone)}),
                 QString());
    }

    // The line that says why nothing is ticked is a stop of its own, between the list's commands and its rows,
    // named by what it says: a screen reader reads it on the way to the data it explains.
    void unreadablePlaceLineIsReachedByTab()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {300});
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".cache/com.gone.tool"), 5000);
        // ~/Applications is linked to a target under the tree's root that nothing here creates,
        // and the page reports that place as unreadable.
        page.fixture.tree.link(QStringLiteral("home/Applications"),
                               page.fixture.tree.root() + QStringLiteral("/media/u/Gone/Apps"));
        QVERIFY(page.open());
        const QString appLine =
            QStringLiteral("Its data isn't ticked: ~/Applications can't be read (its disk isn't mounted).");
        page.controller().selectApp(page.fixture.appNamed(QStringLiteral("Kept"))->id);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        auto *search = page.view->findChild<QLineEdit *>();
        QCOMPARE(missingStops(tabStops(search), {appLine, QStringLiteral("Uninstall Kept")}), QString());

        // The same line must also be a stop inside the uninstall sheet.
        page.controller().openUninstallSheet();
        QTRY_VERIFY(page.view->sheet() && page.view->sheet()->isVisible());
        QCOMPARE(missingStops(tabStops(page.view->sheet()->uninstallButton()), {appLine, QStringLiteral("Uninstall")}),
                 QString());
        QTest::keyClick(page.view->sheet(), Qt::Key_Escape);
        QVERIFY(!page.controller().showConfirmation());

        // The scan runs before switching, and clearing the app selection leaves the Ghosts list
        // showing nothing ticked with its reason.
        QVERIFY(page.fixture.scanGhosts());
        page.controller().setActiveTab(AppManagerController::Tab::Ghosts);
        page.controller().selectApp({});
        const QString ghostsLine =
            QStringLiteral("Nothing is ticked: ~/Applications can't be read (its disk isn't mounted).");
        const QMap<QString, QWidget *> stops = tabStops(search);
        QCOMPARE(missingStops(stops, {ghostsLine, QStringLiteral("Select All"), QStringLiteral("Ghost files")}),
                 QString());
        // Select All, the line, then the rows.
        QWidget *selectAll = stops.value(QStringLiteral("Select All"));
        // Two Tabs from Select All must meet the line, then the ghost list, in that order.
        selectAll->setFocus(Qt::TabFocusReason);
        QTest::keyClick(selectAll, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), stops.value(ghostsLine));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.view->ghostList());
    }

    void ghostsTabRequestIsTakenOnAppearing()
    {
        Page page;
        // The service is asked to open on Ghosts before the page exists.
        page.fixture.service.setOpenOnGhostsTab(true);
        QVERIFY(page.open());
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Ghosts);
        // Opening takes the request and clears the flag, so a later opening starts on the default
        // tab.
        QVERIFY(!page.fixture.service.openOnGhostsTab());
    }
};

QUILLMERE_TEST(AppManagerTabsAndKeysTest)

#include "tst_AppManagerTabsAndKeys.moc"
