/*
 * Tests the Disk Analyzer page over a scanned fixture tree. It covers the shell building the page,
 * drilling into folders (pushed at once when the scan listed them, after a one-level scan at the
 * depth limit), folders cut to their thirty largest children as counted by the list and gathered
 * into the treemap's last block, and keys, clicks, menu keys and focus handoffs. Most tests make a
 * Fixture, scan it, build a DiskAnalyzerView on its DiskService and FDAService, then drive the
 * page by its methods or by simulated input. Fake viewers, openers and folder pickers record what
 * the page asked for, in place of real windows or dialogs.
 */
#include "AccessibleEvents.h"
#include "AnalyzerFixture.h"
#include "FakeFolderPicker.h"
#include "KeyboardPlace.h"
#include "PageWindow.h"
#include "TestRegistry.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/AnalyzerParentRow.h"
#include "dashboard/CrumbButton.h"
#include "dashboard/TreemapView.h"
#include "foundation/DiskService.h"
#include "foundation/FormatBytes.h"
#include "foundation/StorageCategory.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"
#include "shell/ContextMenuKeys.h"
#include "shell/PageFactory.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using AnalyzerFixture::child;
using AnalyzerFixture::childNamed;
using AnalyzerFixture::drill;
using AnalyzerFixture::Fixture;
using AnalyzerFixture::names;
using AnalyzerFixture::Timeout;

} // namespace

class DiskAnalyzerViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theShellBuildsThePageAndItsRescan()
    {
        // The sidebar's Disk Analyzer item must give a DiskAnalyzerView that also implements
        // PageCommands.
        std::unique_ptr<QWidget> page(PageFactory::create(SidebarItem::DiskAnalyzer, {}, nullptr));
        QVERIFY(qobject_cast<DiskAnalyzerView *>(page.get()));
        QVERIFY(dynamic_cast<PageCommands *>(page.get()));
    }

    void withoutATreeOnlyAnEmptyContentsCardShows()
    {
        // With no scan there is no root: the page shows a Home crumb, hides its controls, shows an
        // Empty body with zero items, and goBack on an empty breadcrumb leaves it empty.
        Fixture f;
        DiskAnalyzerView view(f.disk, f.fda);
        QVERIFY(!view.currentEntry());
        QCOMPARE(child<CrumbButton>(view, "homeCrumb")->text(), QStringLiteral("Home"));
        QVERIFY(child<QWidget>(view, "openInFileManager")->isHidden());
        QVERIFY(child<QWidget>(view, "goBack")->isHidden());
        QVERIFY(child<QWidget>(view, "visualMapCard")->isHidden());
        QVERIFY(child<QWidget>(view, "parentRow")->isHidden());
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Empty);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (0 items)"));
        QCOMPARE(view.parentName(), QStringLiteral("Home"));
        QVERIFY(!view.isShowingProgress());
        view.goBack();
        QVERIFY(view.breadcrumb().isEmpty());
    }

    void drillingWalksDownAndBackUp()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        // QAbstractItemModelTester checks the entries model's signals and invariants each time a
        // drill changes it, failing the test where the model breaks them.
        QAbstractItemModelTester tester(view.entriesModel());
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));

        // A file is shown in the file manager; the page stays.
        view.drillInto(childNamed(view, "big.iso"));
        // Drilling into a file reveals it through the fake viewer instead of pushing a crumb.
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{f.path("big.iso")}});
        QVERIFY(view.breadcrumb().isEmpty());

        // Loaded children: pushed at once.
        view.drillInto(childNamed(view, "docs"));
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QVERIFY(!view.isScanningDeeper());
        QCOMPARE(view.parentName(), QStringLiteral("root"));
        QVERIFY(!child<QWidget>(view, "parentRow")->isHidden());
        QVERIFY(!child<QWidget>(view, "goBack")->isHidden());

        // At the depth limit: a one-level scan first, "Loading contents..." until its node comes back.
        QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
        // While the one-level scan runs, the breadcrumb stays at docs until drillFinished, and the
        // Trash entry of the row menu reads "wait for scan" and is disabled.
        view.drillInto(childNamed(view, "old"));
        QVERIFY(view.isScanningDeeper());
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Loading);
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QMenu *menu = view.entryContextMenu(childNamed(view, "a.txt"), &view);
        QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("Move to Trash (wait for scan)"));
        QVERIFY(!menu->actions().constLast()->isEnabled());
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "old"}));
        QVERIFY(!view.isScanningDeeper());
        QCOMPARE(view.parentName(), QStringLiteral("docs"));
        QCOMPARE(names(view.sortedChildren()), QStringList({"inner", "x"}));

        // Backspace goes up one; the first crumb drops the second; Home empties the breadcrumb.
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QVERIFY(drill(view, childNamed(view, "old")));
        view.navigateToCrumb(1); // the last crumb: nothing changes
        QCOMPARE(view.breadcrumb().size(), 2);
        const QList<CrumbButton *> crumbs = view.findChildren<CrumbButton *>(QStringLiteral("crumb"));
        QCOMPARE(crumbs.size(), 2);
        // The current crumb is demi-bold and the others are normal.
        QCOMPARE(crumbs.constLast()->textFont().weight(), QFont::DemiBold);
        QCOMPARE(crumbs.constFirst()->textFont().weight(), QFont::Normal);
        // Clicking the first crumb pops back to docs; clicking the ".." parent row then goes up to
        // the root.
        QTest::mouseClick(crumbs.constFirst(), Qt::LeftButton);
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QTest::mouseClick(child<QWidget>(view, "parentRow"), Qt::LeftButton);
        QVERIFY(view.breadcrumb().isEmpty());
        QTest::keyClick(&view, Qt::Key_Backspace);
        QVERIFY(view.breadcrumb().isEmpty());

        // At the root, opening the current folder opens the scanned root itself; f.path({}) is
        // that path.
        view.openCurrentInFileManager();
        QCOMPARE(f.opener.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(f.path({}))});
    }

    void onlyTheNewestDrillIsPushed()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "docs"));
        // Blocking probes under docs/old/inner keeps the drill into old running, shown by exactly
        // one Generic probe.
        f.probe.setBlocking(f.path("docs/old/inner"));

        // A second drill ends the first one's probes and only its own node is pushed.
        view.drillInto(childNamed(view, "old"));
        QTRY_COMPARE_WITH_TIMEOUT(
            ProcessRegistry::instance().runningCount(DiskService::probeContextName(DiskService::ProbeContext::Generic)),
            1, Timeout);
        QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
        // The drill into new supersedes old: its probe ends, and after the blocking pool drains
        // and events are flushed, the breadcrumb is still docs, new and drillFinished fired once,
        // so the abandoned drill's late result is never pushed.
        view.drillInto(childNamed(view, "new"));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "new"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            ProcessRegistry::instance().runningCount(DiskService::probeContextName(DiskService::ProbeContext::Generic)),
            0, Timeout);
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "new"}));
        QCOMPARE(finished.count(), 1);

        // A rescan during a drill drops it.
        view.goBack();
        view.drillInto(childNamed(view, "old"));
        QVERIFY(view.isScanningDeeper());
        // A rescan cancels the drill in flight and empties the breadcrumb; after the scan and the
        // blocking jobs end, nothing from the dropped drill arrives.
        view.rescan();
        QVERIFY(!view.isScanningDeeper());
        QVERIFY(view.breadcrumb().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer(), Timeout);
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        QVERIFY(view.breadcrumb().isEmpty());
        QCOMPARE(finished.count(), 1);
    }

    void aFolderCutToItsLargestThirtySaysHowManyItHolds()
    {
        Fixture f;
        // Thirty-eight files named f00 to f37 (two-digit padding) of 100 to 137 bytes, so f37 is
        // the largest.
        for (int i = 0; i < 38; ++i)
            f.tree.file(QStringLiteral("root/many/f%1").arg(i, 2, 10, QChar(u'0')), 100 + i);
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        // The fixture's three root items plus many make four.
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (4 items)"));
        view.drillInto(childNamed(view, "many")); // listed by the scan: no wait
        QCOMPARE(view.breadcrumb().size(), 1);
        QCOMPARE(view.sortedChildren().size(), 30);
        // The list keeps the 30 largest of the 38, and the title gives both numbers.
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (30 of 38 items)"));
        QCOMPARE(child<QLabel>(view, "mapCount")->text(),
                 QStringLiteral("30 of 38 items · ") + formatBytes(view.currentEntry()->size));

        // An item gone to the Trash leaves the count too.
        f.disk.removeAnalyzerItem(f.path("many/f37"), 137);
        view.goBack();
        view.drillInto(childNamed(view, "many"));
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (29 of 37 items)"));
        QCOMPARE(child<QLabel>(view, "mapCount")->text(),
                 QStringLiteral("29 of 37 items · ") + formatBytes(view.currentEntry()->size));
    }

    void theMapGathersTheItemsNotListed()
    {
        // Two large files and 33 small ones: the list keeps 30, the map's last block stands for all 33 small ones.
        Fixture f;
        f.tree.file("root/many/large1", 1'000'000);
        f.tree.file("root/many/large2", 900'000);
        qint64 small = 0;
        for (int i = 0; i < 33; ++i) {
            const QString name = QStringLiteral("many/s%1").arg(i, 2, 10, QChar(u'0'));
            f.tree.file(QStringLiteral("root/") + name, 1);
            // f.own gives each file's measured size, which can exceed its one byte, so the
            // expected sum comes from the fixture.
            small += f.own(name);
        }
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "many"));
        QCOMPARE(view.sortedChildren().size(), 30);
        const QList<StorageCategory> blocks = view.treemap()->categories();
        // Two tiles for the large files and one gathered block.
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks.last().name, QStringLiteral("33 others"));
        QCOMPARE(blocks.last().shownSize.value_or(blocks.last().size), small);

        // One of the listed small files goes: the block loses it, count and size.
        const FileEntry gone = view.sortedChildren().last();
        f.disk.removeAnalyzerItem(gone.path, gone.size);
        view.goBack();
        view.drillInto(childNamed(view, "many"));
        const QList<StorageCategory> after = view.treemap()->categories();
        QCOMPARE(after.last().name, QStringLiteral("32 others"));
        QCOMPARE(after.last().shownSize.value_or(after.last().size), small - gone.size);
    }

    void rowsAnswerTheKeyboard()
    {
        Fixture f;
        f.scan();
        const std::unique_ptr<DiskAnalyzerView> shown = f.openWithKeys();
        QVERIFY(shown);
        DiskAnalyzerView &view = *shown;
        AnalyzerEntriesList *list = view.entriesList();
        QVERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_End);
        // Three rows, so End lands on row 2; Home then Down lands on row 1, media, which Return
        // opens.
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(names(view.breadcrumb()), QStringList{"media"});
        QTest::keyClick(&view, Qt::Key_Backspace);
        QVERIFY(view.breadcrumb().isEmpty());

        // Clicks: the reveal button reveals, the rest of the row opens.
        QCoreApplication::processEvents(); // the list lays its new rows out
        const QRect row = list->visualRect(view.entriesModel()->index(2, 0));
        // A point 200 by 20 into row 2 falls on the row's body, so docs opens.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(200, 20));
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        view.goBack();
        QCoreApplication::processEvents();
        const QRect first = list->visualRect(view.entriesModel()->index(0, 0));
        // A point 15 pixels in from the right edge and 22 down on the first row hits its reveal
        // button, so big.iso is revealed and the breadcrumb stays empty.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.right() - 15, first.top() + 22));
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{f.path("big.iso")}});
        QVERIFY(view.breadcrumb().isEmpty());

        // The Menu key opens the current row's menu.
        QTest::keyClick(list, Qt::Key_Down);
        QSignalSpy menus(list, &AnalyzerEntriesList::contextMenuRequested);
        // A keyboard context-menu event makes the list ask for the menu of its current row, 1. The
        // popup appears later, hence QTRY, and it is closed so no popup outlives the test.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(list, &menuKey);
        QCOMPARE(menus.count(), 1);
        QCOMPARE(menus.first().first().toInt(), 1);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
    }

    // Space on Rescan gives the keyboard to the scan's Cancel, which stops the work, and back to Rescan as the scan
    // ends: never on to the next control of the header (the home crumb).
    void rescanHandsTheKeyboardToItsCancelAndBack()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QWidget *rescan = child<QWidget>(view, "rescan");
        // Rescan takes focus by Tab. Space starts the scan and moves focus to cancelScan, and
        // focus returns to Rescan when the scan ends.
        rescan->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), rescan);
        QTest::keyClick(rescan, Qt::Key_Space);
        QVERIFY(f.disk.isScanningAnalyzer());
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(view, "cancelScan"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer(), Timeout);
        QCOMPARE(QApplication::focusWidget(), rescan);
    }

    // The keyboard on the rows as they give way to a page without a control: a rescan by its key shows the scan's
    // progress, and the keyboard goes to the scan's Cancel, then to Rescan as the scan ends; a folder still to be
    // listed opened shows "Loading contents...", and the keyboard waits on the row up, then goes to the folder's
    // rows. Heard by their names alone, never on the unnamed progress or loading pages.
    void theRowsGivingWayLeaveTheKeyboardOnANamedControl_data()
    {
        QTest::addColumn<bool>("rescan");
        QTest::addColumn<QString>("whileWaiting");
        QTest::addColumn<QString>("afterwards");
        QTest::newRow("a rescan") << true << QStringLiteral("cancelScan") << QStringLiteral("rescan");
        QTest::newRow("a folder still to be listed opened")
            << false << QStringLiteral("parentRow") << QStringLiteral("contentsList");
    }
    void theRowsGivingWayLeaveTheKeyboardOnANamedControl()
    {
        QFETCH(bool, rescan);
        QFETCH(QString, whileWaiting);
        QFETCH(QString, afterwards);
        Fixture f;
        f.scan();
        // Placed in a PageWindow, which gives the page a window and the sidebar whose focus events
        // are counted below.
        auto *view = new DiskAnalyzerView(f.disk, f.fda);
        PageWindow window(view);
        QTRY_COMPARE(QApplication::activeWindow(), view->window());
        if (!rescan)
            view->drillInto(childNamed(*view, "docs"));
        view->selectFirst();
        // selectFirst puts focus on the list; the wait ensures the focus change is done before
        // events are recorded.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->entriesList()));

        // Recording starts here, so only focus changes caused by the rescan or the drill are
        // counted.
        const AccessibleEvents heard;
        // As their keys do.
        if (rescan)
            view->rescan();
        else
            view->drillInto(childNamed(*view, "old"));
        QVERIFY(rescan ? view->isShowingProgress() : view->body() == DiskAnalyzerView::Body::Loading);
        // Checked twice: at once while waiting, then after both the scan and the drill end. Each
        // time KeyboardPlace::problem vets the focus events heard in the window, the sidebar must
        // have had none, and focus must sit on the named control.
        for (const QString &landsOn : {whileWaiting, afterwards}) {
            if (landsOn == afterwards)
                QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer() && !view->isScanningDeeper(), Timeout);
            const QString problem = KeyboardPlace::problem(view, heard.heardIn(QAccessible::Focus, view->window()));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(heard.count(QAccessible::Focus, window.sidebar()), 0);
            QCOMPARE(QApplication::focusWidget()->objectName(), landsOn);
        }
    }

    // Shift+F10 opens the current row's menu as the Menu key does, its first item highlighted for the keyboard.
    void theMenuKeysOpenTheRowsMenuOnItsFirstItem_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("the Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void theMenuKeysOpenTheRowsMenuOnItsFirstItem()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        ContextMenuKeys keys;
        // Installed on the application, the filter sees each key before the list it is sent to.
        qApp->installEventFilter(&keys);
        view.selectFirst();
        AnalyzerEntriesList *list = view.entriesList();
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(menu->activeAction());
        // The menu opens with its first action already highlighted.
        QCOMPARE(menu->activeAction(), menu->actions().constFirst());
        menu->close();
    }

    void everyControlHasAName()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        // Drilling into docs shows the back button and the parent row, so they are named too; the
        // parent row's name has two spaces after its "..".
        view.drillInto(childNamed(view, "docs"));
        for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(button->objectName() + button->metaObject()->className()));
        }
        QVERIFY(!view.entriesList()->accessibleName().isEmpty());
        QVERIFY(!view.treemap()->accessibleName().isEmpty());
        QCOMPARE(child<QAbstractButton>(view, "goBack")->accessibleName(), QStringLiteral("Go back"));
        QCOMPARE(child<QAbstractButton>(view, "parentRow")->accessibleName(), QStringLiteral("..  root"));
    }

    void mapTapsOpenTheirFolder()
    {
        Fixture f;
        // These files lie in a many folder beside root, not in it, and are reached only by
        // choosing that folder below.
        for (int i = 0; i < 13; ++i)
            f.tree.file(QStringLiteral("many/f%1").arg(i), 10);
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // media's tile, second in size order.
        view.treemap()->handleTap(1);
        QCOMPARE(names(view.breadcrumb()), QStringList{"media"});
        view.goBack();

        // Thirteen equal files: the last block gathers one of them, and tapping it does nothing.
        FakeFolderPicker picker(f.tree.path("many"));
        view.chooseFolder();
        QCOMPARE(picker.requests.first().title, QStringLiteral("Choose a folder to analyze"));
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        QCOMPARE(f.disk.analyzerScanPath(), f.tree.path("many"));
        const QList<StorageCategory> blocks = view.treemap()->categories();
        // Thirteen equal 10-byte files give twelve tiles and a last block gathering the one left;
        // tapping that block neither drills nor reveals.
        QCOMPARE(blocks.size(), 13);
        QCOMPARE(blocks.last().name, QStringLiteral("1 others"));
        view.treemap()->handleTap(12);
        QVERIFY(view.breadcrumb().isEmpty());
        QVERIFY(f.viewer.revealedPaths().isEmpty());
    }

    void longCrumbsElideInTheSmallestWindow()
    {
        Fixture f;
        // Eight nested folders, each with a long two-line name, and one file at the bottom.
        QString relative = QStringLiteral("deep");
        for (int level = 1; level <= 8; ++level)
            relative += QStringLiteral("/level %1 of a rather long folder name\nwith a second line").arg(level);
        f.tree.file(relative + QStringLiteral("/leaf"), 10);
        FakeFolderPicker picker(f.tree.path("deep"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.chooseFolder();
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        view.drillInto(view.sortedChildren().first());
        // The drill helper is used past the first level, so each deeper folder is listed before
        // the next step.
        while (view.breadcrumb().size() < 8)
            QVERIFY(drill(view, view.sortedChildren().first()));

        // 1100 wide less the sidebar.
        constexpr int PageWidth = 880;
        view.resize(PageWidth, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The page must fit 880 pixels, and each of the eight crumbs shows an ellipsis-elided
        // single line.
        QVERIFY(view.minimumSizeHint().width() <= PageWidth);
        QCOMPARE(view.width(), PageWidth);
        const QList<CrumbButton *> crumbs = view.findChildren<CrumbButton *>(QStringLiteral("crumb"));
        QCOMPARE(crumbs.size(), 8);
        for (CrumbButton *crumb : crumbs) {
            QVERIFY(crumb->shownText().endsWith(QChar(0x2026)));
            QVERIFY(!crumb->shownText().contains(u'\n'));
        }
    }

    // A folder named with "&" takes no Alt shortcut from the menus.
    void folderNamesTakeNoAltKeys()
    {
        // An "&" in a crumb's text or in the parent row's name gives no mnemonic shortcut.
        CrumbButton crumb(QStringLiteral("R&D"));
        QVERIFY(crumb.shortcut().isEmpty());
        crumb.setLabel(QStringLiteral("&Help"));
        QVERIFY(crumb.shortcut().isEmpty());
        AnalyzerParentRow parentRow;
        parentRow.setParentName(QStringLiteral("&Tools"));
        QVERIFY(parentRow.shortcut().isEmpty());
    }
};

QUILLMERE_TEST(DiskAnalyzerViewTest)
#include "tst_DiskAnalyzerView.moc"
