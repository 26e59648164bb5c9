/*
 * Drives the file browser page through Qt Test by building a Fixture (or a whole MainWindow),
 * opening the page on the fixture's folder tree, then acting through its widgets (clicks, key
 * presses, notifications, settings writes) and checking both the widgets and the FileBrowserModel
 * behind them. The fixture's tree, settings store, terminal stub and gate semaphore let a slot
 * shape the folder contents and hold back background work before or after the page opens. Slots
 * that show a MainWindow wait up to five seconds on the blocking job pool after closing it.
 */
#include "DesktopFonts.h"
#include "FakeSizeProbe.h"
#include "FileBrowserFixture.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/BookmarkRow.h"
#include "browser/BookmarksSidebar.h"
#include "browser/BrowserStatusBar.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/FileGridView.h"
#include "browser/FileListHeader.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "browser/FilterBar.h"
#include "browser/NamePrompt.h"
#include "browser/PreviewPanel.h"
#include "browser/SymbolButton.h"
#include "platform/JobPools.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "shell/AppCommands.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using FileBrowserFixture::action;
using FileBrowserFixture::actionTexts;
using FileBrowserFixture::click;
using FileBrowserFixture::Fixture;
using FileBrowserFixture::paths;

} // namespace

// Qt Test runs the private slots in declaration order, and each *_data slot feeds its rows to the
// slot with the same name minus the suffix.
class FileBrowserViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the default locale for the whole run so any locale-dependent text the page produces
    // matches the English literals compared below; cleanupTestCase puts the system locale back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // Two sizes bracket the switch: 40 pixels wider than the toolbar's own size hint must stay in
    // full mode with the "Hidden" label, while the minimum size hint must be compact with an empty
    // label, and the accessible name must not change between them.
    void toolbarTightensWhenTheRowDoesNotFit()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserToolbar *toolbar = fixture.page->toolbar();
        toolbar->resize(toolbar->sizeHint().width() + 40, toolbar->sizeHint().height());
        QVERIFY(!toolbar->isCompact());
        QCOMPARE(toolbar->hiddenButton()->label(), QStringLiteral("Hidden"));
        toolbar->resize(toolbar->minimumSizeHint());
        QVERIFY(toolbar->isCompact());
        QVERIFY(toolbar->hiddenButton()->label().isEmpty());
        QCOMPARE(toolbar->hiddenButton()->accessibleName(), QStringLiteral("Show Hidden Files"));
    }

    // With each desktop's interface font: the default window shows the whole row, "Hidden" beside the eye; the
    // smallest one still holds every control, the switch perhaps without its label; the switch is the same
    // control for screen readers either way.
    void toolbarShowsHiddenWhereTheFullRowFits_data()
    {
        // One row per desktop family, each named after its family so a failure names the font.
        QTest::addColumn<QString>("family");
        for (const QString &family : DesktopFonts::families())
            QTest::newRow(qPrintable(family)) << family;
    }
    void toolbarShowsHiddenWhereTheFullRowFits()
    {
        QFETCH(QString, family);
        // A missing family is skipped rather than laid out with whatever fallback font the system
        // picks.
        if (!DesktopFonts::isInstalled(family))
            QSKIP("this font is not installed here (scripts/setup installs it)");
        ScopedApplicationFont font(family);
        Fixture fixture;
        fixture.settings.store().setBool("onboarding.completed", true);
        MainWindow window;
        window.selectPage(SidebarItem::FileBrowser);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *page = qobject_cast<FileBrowserView *>(window.contentView()->mainContent()->pageView());
        QVERIFY(page);
        FileBrowserToolbar *toolbar = page->toolbar();
        SymbolButton *hidden = toolbar->hiddenButton();
        // Turned on before any resizing so the later checks can confirm the checked state survives
        // a switch into compact mode.
        hidden->click();
        QVERIFY(page->model()->showHidden());

        // The row counts as fitting only when the toolbar is at least its minimum width and the
        // preview button's right edge still lies inside the toolbar.
        const auto rowFits = [toolbar] {
            return toolbar->width() >= toolbar->minimumSizeHint().width()
                && toolbar->previewButton()->geometry().right() < toolbar->width();
        };
        // Waits until the requested size has actually been applied before any geometry is
        // measured.
        QTRY_COMPARE(window.size(), QSize(1280, 800));
        QVERIFY(rowFits());
        QVERIFY(!toolbar->isCompact());
        QCOMPARE(hidden->label(), QStringLiteral("Hidden"));
        QVERIFY(hidden->isChecked());
        QCOMPARE(hidden->accessibleName(), QStringLiteral("Show Hidden Files"));

        window.resize(1100, 700);
        // The content view must fill the new window size; processEvents then lets the pending
        // relayout run before the row is measured.
        QTRY_COMPARE(window.contentView()->size(), QSize(1100, 700));
        QCoreApplication::processEvents();
        QVERIFY(page->minimumSizeHint().width() <= page->width());
        QVERIFY(rowFits());
        // At this width either mode is allowed; only the pairing is required, so the label is
        // empty exactly when the toolbar is compact.
        QCOMPARE(hidden->label().isEmpty(), toolbar->isCompact());
        QVERIFY(hidden->isChecked());
        // Queries the accessibility interface itself, so the checked state is verified as screen
        // readers see it, not only on the widget.
        QVERIFY(QAccessible::queryAccessibleInterface(hidden)->state().checked);
        QCOMPARE(hidden->accessibleName(), QStringLiteral("Show Hidden Files"));
        window.close();
        // Lets jobs started by the window finish (up to five seconds) before the next slot builds
        // its own.
        JobPools::blocking().waitForDone(5000);
    }

    void listsTheHomeFolderAndSwitchesBetweenListAndGrid()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserView *page = fixture.page.get();
        // A freshly opened page has a one-entry history holding only the root.
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
        QCOMPARE(fixture.model()->history(), QStringList{fixture.tree.root()});
        // The folder sorts ahead of the files, and the list model's six rows mirror this order.
        QCOMPARE(fixture.shownNames(), QStringList({"Docs", "a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
        QCOMPARE(page->listModel()->rowCount(), 6);
        QCOMPARE(page->currentView(), static_cast<FileItemView *>(page->listView()));
        QVERIFY(page->listView()->isVisible());
        // A non-empty rect for the last item shows the list has actually laid out every row.
        QVERIFY(!page->listView()->itemRect(fixture.path("e.txt")).isEmpty());
        QCOMPARE(page->sidebar()->width(), BookmarksSidebar::Width);
        QCOMPARE(page->previewPanel()->width(), PreviewPanel::Width);
        // The folder on screen is measured; files never are.
        QTRY_COMPARE(page->listModel()->indexOfPath(fixture.path("Docs")).data(FileListModel::SizeTextRole).toString(),
                     QStringLiteral("4.0 KB"));
        // Exactly one call is recorded in du: the single folder, measured once.
        QCOMPARE(fixture.du.calls().size(), 1);

        // b.txt is selected first so the view switch below can be checked against an existing
        // selection.
        click(page->listView(), fixture.path("b.txt"));
        page->toolbar()->gridButton()->click();
        QCOMPARE(fixture.model()->viewMode(), FileBrowserModel::ViewMode::Grid);
        QVERIFY(page->gridView()->isVisible());
        QVERIFY(!page->listView()->isVisible());
        QVERIFY(page->toolbar()->gridButton()->isHighlighted());
        QVERIFY(!page->toolbar()->listButton()->isHighlighted());
        // The selection, filter and order stay; only the presentation changes.
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"b.txt"}));
        QVERIFY(!page->gridView()->itemRect(fixture.path("e.txt")).isEmpty());
        // Clicking the active grid button again leaves the mode at Grid; it does not toggle.
        page->toolbar()->gridButton()->click();
        QCOMPARE(fixture.model()->viewMode(), FileBrowserModel::ViewMode::Grid);
        page->toolbar()->listButton()->click();
        QVERIFY(page->listView()->isVisible());
        // Switching views back and forth starts no new measurement: du still holds one call.
        QCOMPARE(fixture.du.calls().size(), 1);
    }

    // Widths cover many, several, exactly two and fewer than two columns, plus a width below one
    // minimum cell, which must still produce one column.
    void gridFitsColumnsOfAtLeast100Points_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("medium") << 460;
        QTest::newRow("just two") << 260;
        QTest::newRow("too narrow for two") << 200;
        QTest::newRow("narrower than one") << 90;
    }
    void gridFitsColumnsOfAtLeast100Points()
    {
        QFETCH(int, width);
        Fixture fixture;
        QVERIFY(fixture.open());
        // The page's own toolbar keeps it wider than this, so the grid is measured on its own.
        auto view = std::make_unique<FileGridView>(fixture.page->listModel());
        FileGridView *grid = view.get();
        grid->resize(width, 400);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid));

        const int columns = grid->columnCount();
        QVERIFY(columns >= 1);
        const QList<FileItem> shown = fixture.model()->filteredItems();
        // Waits for the grid to place its first item before reading any geometry.
        QTRY_VERIFY(!grid->itemRect(shown.first().path).isEmpty());
        const int firstTop = grid->itemRect(shown.first().path).top();
        int onFirstLine = 0;
        int previousRight = -1;
        for (const FileItem &item : shown) {
            const QRect rect = grid->itemRect(item.path);
            // Only the first visual line is checked; the loop stops at the first item whose top
            // differs.
            if (rect.top() != firstTop)
                break;
            ++onFirstLine;
            // Cells on the line run strictly left to right without overlap and stay inside the
            // viewport.
            QVERIFY(rect.left() > previousRight);
            QVERIFY(rect.right() < grid->viewport()->width());
            // The minimum cell width is enforced only when there are several columns; a lone
            // column may be narrower, as in the 90-point row.
            if (columns > 1)
                QVERIFY2(rect.width() >= FileGridView::MinimumCellWidth, qPrintable(QString::number(rect.width())));
            previousRight = rect.right();
        }
        // The first line holds exactly one item per column, or every item when the folder has
        // fewer items than columns.
        QCOMPARE(onFirstLine, std::min<int>(columns, int(shown.size())));
        // One more column of 100 points would not fit between the 16-point paddings.
        const int padded = grid->viewport()->width() + 2 * (FileGridView::Padding - FileGridView::CellSpacing / 2);
        QVERIFY((columns + 1) * FileGridView::MinimumCellWidth + columns * FileGridView::CellSpacing
                >= padded - 2 * FileGridView::Padding);
        // The 200 and 90 rows must both end up with a single column.
        if (width <= 200)
            QCOMPARE(columns, 1);
    }

    void headerSortsByItsColumns()
    {
        Fixture fixture;
        // Two files with sizes 5000 and 10 give the size sort a clear largest and smallest.
        fixture.tree.file("big.log", 5000);
        fixture.tree.file("small.log", 10);
        QVERIFY(fixture.open());
        FileListHeader *header = fixture.page->listView()->header();
        SymbolButton *size = header->button(FileBrowserModel::SortKey::Size);
        QCOMPARE(size->label(), QStringLiteral("SIZE"));
        // The default sort is by name, ascending, and only the active column shows a chevron.
        QCOMPARE(header->button(FileBrowserModel::SortKey::Name)->symbol(), QStringLiteral("chevron.up"));
        QVERIFY(size->symbol().isEmpty());

        // The first click on a new column switches the key and starts descending.
        size->click();
        QCOMPARE(fixture.model()->sortBy(), FileBrowserModel::SortKey::Size);
        QVERIFY(!fixture.model()->sortAscending());
        QCOMPARE(size->symbol(), QStringLiteral("chevron.down"));
        QVERIFY(header->button(FileBrowserModel::SortKey::Name)->symbol().isEmpty());
        // Docs stays first even under a size sort, with the larger file right after it and the
        // smaller one last.
        QCOMPARE(fixture.shownNames().mid(0, 2), QStringList({"Docs", "big.log"}));
        QCOMPARE(fixture.shownNames().constLast(), QStringLiteral("small.log"));
        // The list model's rows follow the page model's new order.
        QCOMPARE(fixture.page->listModel()->index(1, 0).data().toString(), QStringLiteral("big.log"));

        // A second click on the same column flips the direction to ascending.
        size->click();
        QVERIFY(fixture.model()->sortAscending());
        QCOMPARE(size->symbol(), QStringLiteral("chevron.up"));
        QCOMPARE(fixture.shownNames().mid(0, 2), QStringList({"Docs", "small.log"}));
        QCOMPARE(fixture.shownNames().constLast(), QStringLiteral("big.log"));

        // Choosing a different column starts it descending again.
        header->button(FileBrowserModel::SortKey::Modified)->click();
        QCOMPARE(fixture.model()->sortBy(), FileBrowserModel::SortKey::Modified);
        QVERIFY(!fixture.model()->sortAscending());
    }

    void filterNarrowsTheListingAsTyped()
    {
        Fixture fixture;
        // The upper-case B shows that matching ignores case: typing "b" matches both b.txt and
        // this file.
        fixture.tree.file("Notes B.md", 3);
        QVERIFY(fixture.open());
        FilterBar *bar = fixture.page->filterBar();
        QVERIFY(bar->countLabel()->isHidden());
        QVERIFY(bar->clearButton()->isHidden());

        QTest::keyClicks(bar->field(), "b");
        QCOMPARE(fixture.model()->filterText(), QStringLiteral("b"));
        QCOMPARE(fixture.shownNames(), QStringList({"b.txt", "Notes B.md"}));
        QCOMPARE(fixture.page->listModel()->rowCount(), 2);
        QVERIFY(bar->countLabel()->isVisible());
        // The total of 7 is the six default entries plus the file added above.
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("2 of 7"));
        QVERIFY(bar->clearButton()->isVisible());

        // Appended text makes the filter "bzz", which matches nothing and brings up the
        // filter-specific empty message and symbol.
        QTest::keyClicks(bar->field(), "zz");
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("0 of 7"));
        QCOMPARE(fixture.page->listView()->emptyMessage(), QStringLiteral("No items match filter"));
        QCOMPARE(fixture.page->listView()->emptySymbol(), QStringLiteral("magnifyingglass"));
        // The status bar counts the whole folder.
        QCOMPARE(fixture.page->statusBar()->shownTexts().first(), QStringLiteral("7 items"));

        // Clearing empties the field, hides the count again and restores all seven rows.
        bar->clearButton()->click();
        QCOMPARE(bar->field()->text(), QString());
        QVERIFY(bar->countLabel()->isHidden());
        QCOMPARE(fixture.page->listModel()->rowCount(), 7);

        // The filter outlives a move to another folder.
        QTest::keyClicks(bar->field(), "x");
        // Navigating with the filter still "x" keeps the field text, and the count reports the new
        // folder's totals.
        fixture.model()->navigate(fixture.path("Docs"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        QCOMPARE(bar->field()->text(), QStringLiteral("x"));
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("0 of 0"));
    }

    void toolbarFollowsTheHistory()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserToolbar *toolbar = fixture.page->toolbar();
        // A fresh one-entry history disables both back and forward.
        QVERIFY(!toolbar->backButton()->isEnabled());
        QVERIFY(!toolbar->forwardButton()->isEnabled());
        // rgb() makes both colours opaque, so only the colour channels are compared.
        QCOMPARE(toolbar->backButton()->currentColor().rgb(), QColor("#484f58").rgb());
        QVERIFY(toolbar->upButton()->isEnabled());

        fixture.model()->navigate(fixture.path("Docs"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        QVERIFY(toolbar->backButton()->isEnabled());
        // Going back to the root enables forward; going forward again to the end of the history
        // disables it.
        toolbar->backButton()->click();
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
        QVERIFY(toolbar->forwardButton()->isEnabled());
        toolbar->forwardButton()->click();
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QVERIFY(!toolbar->forwardButton()->isEnabled());

        // The terminal stub records each folder it is asked to open, here the folder currently
        // shown.
        toolbar->terminalButton()->click();
        QCOMPARE(fixture.terminal.openedFolders(), QStringList{fixture.path("Docs")});
        // No terminal to start: nothing is reported.
        fixture.terminal.setSucceeds(false);
        toolbar->terminalButton()->click();
        QVERIFY(!fixture.page->errorAlert());
        // The expected shortcuts are built with NativeText so the tooltip is compared in the
        // platform's own key notation.
        QCOMPARE(toolbar->newFolderButton()->toolTip(),
                 QStringLiteral("New Folder (%1 or %2)")
                     .arg(QKeySequence("Ctrl+N").toString(QKeySequence::NativeText),
                          QKeySequence("Ctrl+Shift+N").toString(QKeySequence::NativeText)));
        QCOMPARE(toolbar->refreshButton()->toolTip(), QStringLiteral("Refresh (Ctrl+R)"));
        QCOMPARE(toolbar->editPathButton()->toolTip(), QStringLiteral("Edit path (Ctrl+L)"));
    }

    void hiddenSwitchPersistsAndSettingsReloadThePage()
    {
        Fixture fixture;
        // A dot-file gives the hidden switch something to reveal.
        fixture.tree.file(".env", QByteArray("KEY=1\n"));
        QVERIFY(fixture.open());
        SymbolButton *hidden = fixture.page->toolbar()->hiddenButton();
        QCOMPARE(hidden->symbol(), QStringLiteral("eye.slash"));
        QVERIFY(!fixture.shownNames().contains(".env"));
        // Selecting a file first lets the check below show that toggling hidden files drops the
        // selection.
        click(fixture.page->listView(), fixture.path("a.txt"));

        hidden->click();
        // Toggling reloads the listing, so the slot waits for the model to settle before checking
        // it.
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        // The choice is written to the settings store under ShowHiddenSetting.
        QVERIFY(fixture.settings.store().boolValue(FileBrowserModel::ShowHiddenSetting));
        QCOMPARE(hidden->symbol(), QStringLiteral("eye.fill"));
        QVERIFY(hidden->isHighlighted());
        QVERIFY(fixture.shownNames().contains(".env"));
        QVERIFY(fixture.model()->selected().isEmpty());
        // The reload does not add a history entry, unlike navigation.
        QCOMPARE(fixture.model()->history().size(), 1);

        // A new page starts with the stored choice.
        fixture.page.reset();
        QVERIFY(fixture.open());
        QVERIFY(fixture.model()->showHidden());
        QVERIFY(fixture.shownNames().contains(".env"));

        // Settings' switch reloads the open page.
        fixture.settings.store().setBool(FileBrowserModel::ShowHiddenSetting, false);
        // Writing the setting from outside reloads the listing, so the slot again waits for it to
        // settle.
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QVERIFY(!fixture.shownNames().contains(".env"));
        QCOMPARE(fixture.page->toolbar()->hiddenButton()->symbol(), QStringLiteral("eye.slash"));
    }

    void statusBarCountsItemsSelectionAndMeasurements()
    {
        Fixture fixture;
        // Set before opening so folder measurements stay blocked until the slot releases permits.
        fixture.gate = std::make_shared<QSemaphore>();
        fixture.tree.folder("Docs/Empty");
        fixture.tree.file("Docs/one.txt", 1);
        fixture.tree.folder("More");
        fixture.tree.folder("Other");
        QVERIFY(fixture.open());
        BrowserStatusBar *bar = fixture.page->statusBar();
        QCOMPARE(bar->pathText(), fixture.tree.root());
        // Eight items are the five files plus Docs, More and Other; those three folders are the
        // pending measurements.
        QTRY_COMPARE(bar->shownTexts(), QStringList({"8 items", "·", "Calculating 3 folder sizes"}));
        QVERIFY(bar->isSpinnerShown());
        QCOMPARE(
            fixture.page->listModel()->indexOfPath(fixture.path("More")).data(FileListModel::SizeTextRole).toString(),
            QStringLiteral("\u2026"));

        fixture.model()->setSelected(paths(fixture, {"a.txt"}));
        // The selection count is placed between the item count and the progress text.
        QCOMPARE(bar->shownTexts(), QStringList({"8 items", "·", "1 selected", "·", "Calculating 3 folder sizes"}));
        // Three permits release exactly the three blocked measurements, after which the spinner
        // goes away.
        fixture.gate->release(3);
        QTRY_VERIFY(!bar->isSpinnerShown());
        QCOMPARE(bar->shownTexts(), QStringList({"8 items", "·", "1 selected"}));
        fixture.model()->setSelected(paths(fixture, {"a.txt", "More"}));
        // With measuring done, selecting a folder as well adds a parenthesised size after the
        // selection count.
        QCOMPARE(bar->shownTexts(), QStringList({"8 items", "·", "2 selected", "(4.0 KB)"}));

        fixture.model()->navigate(fixture.path("Docs"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        QCOMPARE(bar->pathText(), fixture.path("Docs"));
        // Docs holds Empty and one.txt, hence two items.
        QTRY_COMPARE(bar->shownTexts().first(), QStringLiteral("2 items"));
        // Spare permits keep measurements in the folders visited next from blocking.
        fixture.gate->release(10);
        fixture.model()->navigate(fixture.path("Docs/Empty"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        // An empty folder shows just the count, with no separator or progress text.
        QCOMPARE(bar->shownTexts(), QStringList{"0 items"});
        // The file is created after the listing, so only rescan() can make it appear in the count.
        fixture.tree.file("Docs/Empty/only.txt", 1);
        fixture.page->rescan();
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QCOMPARE(bar->shownTexts(), QStringList{"1 items"});
    }

    void pageShortcutsAndTheMenusNewFolder()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserView *page = fixture.page.get();

        // Ctrl+Shift+N on the page opens the new-folder prompt directly, with an empty name field.
        QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(page->newFolderPrompt());
        QCOMPARE(page->newFolderPrompt()->field()->text(), QString());
        // Cancelling closes the prompt and clears the model's showNewFolder flag.
        page->newFolderPrompt()->cancelButton()->click();
        QTRY_VERIFY(!page->newFolderPrompt());
        QVERIFY(!fixture.model()->showNewFolder());

        // The menu's Ctrl+N arrives as the notification.
        NotificationCenter::instance().post(QString(NotificationNames::NewFolder));
        QTRY_VERIFY(page->newFolderPrompt());
        // reject() closes the prompt the same way Cancel does.
        page->newFolderPrompt()->reject();
        QTRY_VERIFY(!page->newFolderPrompt());

        // Ctrl+L toggles path editing on and off.
        QTest::keyClick(page, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(fixture.model()->editingPath());
        QTest::keyClick(page, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!fixture.model()->editingPath());

        // Ctrl+R reaches the page only through the menu's one action: rescan() reloads.
        QSignalSpy listing(fixture.model(), &FileBrowserModel::listingChanged);
        fixture.tree.file("new.txt", 1);
        page->rescan();
        // rescan() emits listingChanged exactly once, and the new file shows up once the model
        // settles.
        QTRY_COMPARE(listing.count(), 1);
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QVERIFY(fixture.shownNames().contains("new.txt"));
        // The reload keeps the one-entry history.
        QCOMPARE(fixture.model()->history().size(), 1);
    }

    void sidebarOpensPlacesAndBookmarksTheFolderShown()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        BookmarksSidebar *sidebar = fixture.page->sidebar();
        QCOMPARE(sidebar->rows().size(), 7); // no applications folder on this system
        // No divider appears while there are no user bookmarks.
        QVERIFY(!sidebar->hasDivider());
        QCOMPARE(sidebar->rows().first()->name(), QStringLiteral("Home"));
        QVERIFY(sidebar->rows().first()->isCurrent());
        QVERIFY(sidebar->addCurrentButton()->isEnabled());

        // Bookmarking the current root adds an eighth row and a divider, and disables the button
        // because the folder is now bookmarked.
        sidebar->addCurrentButton()->click();
        QTRY_COMPARE(sidebar->rows().size(), 8);
        QVERIFY(sidebar->hasDivider());
        QVERIFY(!sidebar->addCurrentButton()->isEnabled());
        BookmarkRow *bookmark = sidebar->rows().constLast();
        QVERIFY(bookmark->isUserBookmark());
        // The new bookmark is marked current because it points at the folder shown.
        QVERIFY(bookmark->isCurrent());

        sidebar->rows().at(2)->click(); // Documents, which does not exist: an empty listing
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Documents"));
        // The button re-enables once the folder shown is no longer bookmarked.
        QTRY_VERIFY(sidebar->addCurrentButton()->isEnabled());

        // The slot takes ownership of the returned menu, which is deleted at the end of the scope.
        std::unique_ptr<QMenu> menu(sidebar->rowMenu(sidebar->rows().constLast(), nullptr));
        QCOMPARE(actionTexts(menu.get()), QStringList({"Remove Bookmark", "Reveal in File Manager"}));
        // Removing the only user bookmark takes the sidebar back to seven rows and leaves the
        // model's bookmarks empty.
        action(menu.get(), "Remove Bookmark")->trigger();
        QTRY_COMPARE(sidebar->rows().size(), 7);
        QVERIFY(fixture.model()->bookmarks().isEmpty());
    }

    void shellShowsThePageAndSendsItCtrlR()
    {
        TestSettings settings;
        FakeSizeProbe du;
        MainWindow window;
        window.selectPage(SidebarItem::FileBrowser);
        window.show();
        auto *page = qobject_cast<FileBrowserView *>(window.contentView()->mainContent()->pageView());
        QVERIFY(page);
        QSignalSpy listing(page->model(), &FileBrowserModel::listingChanged);
        // Records every notification posted, so the slot can show the refresh reached the page
        // without one.
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        // The shell's refresh action must cause exactly one listing reload on the page.
        window.commands()->action("Refresh Current View")->trigger();
        QTRY_COMPARE(listing.count(), 1);
        QVERIFY(FileBrowserFixture::settled(page->model()));
        // Unlike New Folder, the refresh is not delivered through NotificationCenter.
        QVERIFY(posted.isEmpty());
        window.close();
        JobPools::blocking().waitForDone(5000);
    }
};

// With Q_OBJECT in a .cpp file, the generated moc file must be included after the class, which the
// next line does.
QUILLMERE_TEST(FileBrowserViewTest)
#include "tst_FileBrowserView.moc"
