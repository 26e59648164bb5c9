/*
 * Keyboard, focus and screen-reader tests for the File Browser page, run with Qt Test against a
 * real page over a fixture folder tree. Each test builds a KeyboardFixture, opens the page in list
 * or grid mode with the listing focused, then drives it with press() key strings, mouse clicks or
 * accessibility actions. Results are checked through the page's model (selection, anchor, current
 * path, toggles), through the widget that holds focus, and through the accessible interfaces a
 * screen reader would read. Data-driven tests pair each `_data` slot's rows with the slot of the
 * same name.
 */
#include "AccessibleEvents.h"
#include "FakeFileViewer.h"
#include "FakeProcessRunner.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "PoolJobs.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/BookmarkRow.h"
#include "browser/BookmarksSidebar.h"
#include "browser/BreadcrumbBar.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/FileBrowserView.h"
#include "browser/FileGridView.h"
#include "browser/FileItemTexts.h"
#include "browser/FileListView.h"
#include "browser/NamePrompt.h"
#include "browser/PathEditorBox.h"
#include "browser/SymbolButton.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/SettingsStore.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A File Browser page over a temporary HOME with one folder and five files, shown and active so
// that it takes keys. Folder sizes and opened files are faked.
struct KeyboardFixture
{
    TestSettings settings;
    FixtureTree tree;
    ScopedEnvironment environment;
    FakeProcessRunner du;
    FakeFileViewer viewer;
    std::unique_ptr<FileBrowserView> page;

    // Everything on disk is created here, before open() builds the page, so the first listing
    // already holds Docs and the five files.
    KeyboardFixture()
    {
        // Every call to the faked process gets the same output line whatever its arguments, so
        // each folder measurement finishes at once with the same answer.
        du.setHandler([](const FakeProcessRunner::Call &) { return FakeProcessRunner::output("4\t.\n"); });
        FileViewer::setInstance(&viewer);
        // The page starts in HOME, so pointing it at the tree root is what later makes
        // currentPath() equal tree.root() before any navigation.
        environment.set("HOME", FileName::encode(tree.root()));
        tree.folder("Docs");
        tree.file("Docs/inside.txt", 3);
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            tree.file(QString::fromLatin1(name), 4);
    }
    // The page is destroyed first, then pending pool jobs are waited on, and only then is the fake
    // viewer unregistered, so queued work still finds the same viewer registered while it runs.
    ~KeyboardFixture()
    {
        page.reset();
        PoolJobs::waitForAll();
        FileViewer::setInstance(nullptr);
    }
    // Returns false if the window never becomes active or the first listing never settles.
    // Otherwise it reports whether the current view really took focus, which each test checks
    // before sending keys.
    bool open(FileBrowserModel::ViewMode mode = FileBrowserModel::ViewMode::List)
    {
        page = std::make_unique<FileBrowserView>();
        page->resize(1100, 700);
        page->model()->setViewMode(mode);
        page->show();
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page.get()) || !PageListing::settled(page->model()))
            return false;
        // Keys are sent to the view itself, so it must hold focus; a tab reason is used as a
        // keyboard user would arrive.
        page->currentView()->setFocus(Qt::TabFocusReason);
        return page->currentView()->hasFocus();
    }
    FileBrowserModel *model() const { return page->model(); }
    FileItemView *view() const { return page->currentView(); }
    QString path(const QString &relative) const { return tree.path(relative); }
    // Sorted so that comparisons do not depend on the order in which the model reports its
    // selection.
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QString &path : model()->selected())
            names.append(FileBrowserModel::bookmarkName(path));
        names.sort();
        return names;
    }
    // The anchor is the last selected path; with nothing selected an empty path is passed on
    // rather than a missing value.
    QString anchorName() const { return FileBrowserModel::bookmarkName(model()->lastSelected().value_or(QString())); }
};

// Keys written as text: "Down", "Shift+Down", "Ctrl+End"…
void press(QWidget *widget, const QString &keys)
{
    // Keys are separated by spaces and each one is parsed by QKeySequence, so "Shift+Down" is a
    // single click with a modifier and "Down Down" is two clicks. Only the first chord of each
    // parsed sequence is sent.
    for (const QString &one : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QKeyCombination combination = QKeySequence(one)[0];
        QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
    }
}

// Separators are left out so that index 0 is the first real action a user would reach.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

} // namespace

class FileBrowserKeyboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the view mode, the keys sent after open(), the sorted names expected to be
    // selected, and the expected anchor.
    void keysMoveAndExtendTheSelection_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("anchor");
        // Shown order: Docs, a.txt … e.txt.
        QTest::newRow("down from nothing takes the first") << false << "Down" << QStringList{"Docs"} << "Docs";
        // From no current item the first Down lands on Docs, so three Downs reach b.txt: Docs,
        // a.txt, b.txt.
        QTest::newRow("down twice") << false << "Down Down Down" << QStringList{"b.txt"} << "b.txt";
        QTest::newRow("up") << false << "End Up" << QStringList{"d.txt"} << "d.txt";
        QTest::newRow("home and end") << false << "End Home" << QStringList{"Docs"} << "Docs";
        QTest::newRow("page down stops at the last") << false << "Home PgDown" << QStringList{"e.txt"} << "e.txt";
        QTest::newRow("page up stops at the first") << false << "End PgUp" << QStringList{"Docs"} << "Docs";
        // Down Down leaves a.txt selected and as anchor; two Shift+Down extend through b.txt to
        // c.txt while the anchor stays on a.txt.
        QTest::newRow("shift extends from the anchor")
            << false << "Down Down Shift+Down Shift+Down" << QStringList{"a.txt", "b.txt", "c.txt"} << "a.txt";
        QTest::newRow("stepping back shrinks the range")
            << false << "Down Down Shift+Down Shift+Down Shift+Up" << QStringList{"a.txt", "b.txt"} << "a.txt";
        QTest::newRow("shift upwards") << false << "End Shift+Up Shift+Up" << QStringList{"c.txt", "d.txt", "e.txt"}
                                       << "e.txt";
        QTest::newRow("shift+end") << false << "Down Down Down Shift+End"
                                   << QStringList{"b.txt", "c.txt", "d.txt", "e.txt"} << "b.txt";
        // Down selects Docs; the two Ctrl+Down move the current row to b.txt without selecting it;
        // Ctrl+Space then adds b.txt and makes it the anchor.
        QTest::newRow("ctrl moves without selecting, ctrl+space adds")
            << false << "Down Ctrl+Down Ctrl+Down Ctrl+Space" << QStringList{"Docs", "b.txt"} << "b.txt";
        QTest::newRow("ctrl+a selects every shown item")
            << false << "Down Ctrl+A" << QStringList{"Docs", "a.txt", "b.txt", "c.txt", "d.txt", "e.txt"} << "Docs";
        QTest::newRow("left and right leave the list alone")
            << false << "Down Right Left" << QStringList{"Docs"} << "Docs";
        QTest::newRow("typing jumps to a name") << false << "Down C" << QStringList{"c.txt"} << "c.txt";
        // In the grid Home takes Docs, Right Right reaches b.txt and Left comes back to a.txt, the
        // same items that list order gives.
        QTest::newRow("grid: right and left") << true << "Home Right Right Left" << QStringList{"a.txt"} << "a.txt";
        QTest::newRow("grid: shift+right extends")
            << true << "Home Shift+Right Shift+Right" << QStringList{"Docs", "a.txt", "b.txt"} << "Docs";
    }

    // A fresh fixture per row, so no selection carries from one row into the next.
    void keysMoveAndExtendTheSelection()
    {
        QFETCH(bool, grid);
        QFETCH(QString, keys);
        QFETCH(QStringList, selected);
        QFETCH(QString, anchor);
        KeyboardFixture fixture;
        QVERIFY(fixture.open(grid ? FileBrowserModel::ViewMode::Grid : FileBrowserModel::ViewMode::List));
        press(fixture.view(), keys);
        QCOMPARE(fixture.selectedNames(), selected);
        QCOMPARE(fixture.anchorName(), anchor);
    }

    void screenReadersHearWhichRowsAreSelected()
    {
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // Reads each row's first cell through the table interface and collects the names of those
        // marked selected, as a screen reader would see them.
        const auto selectedCells = [&] {
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(fixture.view());
            QStringList names;
            for (int row = 0; row < list->tableInterface()->rowCount(); ++row) {
                QAccessibleInterface *cell = list->tableInterface()->cellAt(row, 0);
                if (cell && cell->state().selected)
                    names.append(cell->text(QAccessible::Name));
            }
            // With no screen reader listening Qt keeps cached cells across a reset: read afresh each time.
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(list));
            return names;
        };
        // Down Down selects a.txt, and Shift+Down extends to b.txt.
        press(fixture.view(), QStringLiteral("Down Down Shift+Down"));
        QCOMPARE(selectedCells(), QStringList({"a.txt", "b.txt"}));
        // End selects e.txt alone; Ctrl+Home moves to Docs without selecting, and Ctrl+Space adds
        // Docs beside e.txt.
        press(fixture.view(), QStringLiteral("End Ctrl+Home Ctrl+Space"));
        QCOMPARE(selectedCells(), QStringList({"Docs", "e.txt"}));
        // A new order keeps the rows selected where they went.
        fixture.model()->setSortAscending(false);
        QCOMPARE(selectedCells(), QStringList({"Docs", "e.txt"}));
        // Of the shown names only e.txt contains "e", so Docs is filtered out and must drop from
        // the selected cells too.
        fixture.model()->setFilterText(QStringLiteral("e"));
        QCOMPARE(selectedCells(), QStringList({"e.txt"}));
    }

    // QListView names the focused child by its row: the list's accessible children are its rows, each named after
    // its item and described by its kind, size and date, in the list and in the grid alike.
    void screenReadersHearTheFocusedRow_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("list") << false;
        QTest::newRow("grid") << true;
    }
    void screenReadersHearTheFocusedRow()
    {
        QFETCH(bool, grid);
        KeyboardFixture fixture;
        QVERIFY(fixture.open(grid ? FileBrowserModel::ViewMode::Grid : FileBrowserModel::ViewMode::List));
        // Each folder shown is measured once its row is painted.
        const auto measured = [&fixture] {
            for (qsizetype row = 0; row < fixture.model()->rowCount(); ++row) {
                const FileItem item = fixture.model()->itemAt(row);
                if (item.isDirectory && !fixture.model()->folderSize(item.path))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(measured());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(fixture.view());
        QVERIFY(list);
        QCOMPARE(list->childCount(), int(fixture.model()->rowCount()));
        // Taken once, before the loop, so each expected relative date is worked out against the
        // same moment.
        const QDateTime now = QDateTime::currentDateTime();
        // Six steps for six rows. From no current item the first key lands on row 0, so after step
        // n the current row is n; in the grid Right walks the same order as Down in the list.
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(fixture.view(), grid ? Qt::Key_Right : Qt::Key_Down);
            const int row = fixture.view()->currentIndex().row();
            QCOMPARE(row, step);
            const FileItem &item = fixture.model()->itemAt(row);
            QAccessibleInterface *heard = list->child(row);
            QVERIFY(heard);
            QCOMPARE(heard->text(QAccessible::Name), item.name);
            const QString description = heard->text(QAccessible::Description);
            // The whole description is passed as the failure message, so a mismatch shows what was
            // actually heard.
            QVERIFY2(description.contains(fixture.model()->sizeText(item)), qPrintable(description));
            QVERIFY2(description.contains(FileItemTexts::relativeDate(item.modified, now)), qPrintable(description));
            QAccessibleInterface *focused = list->focusChild();
            QVERIFY(focused);
            QCOMPARE(focused->text(QAccessible::Name), item.name);
        }
    }

    void gridMovesByRowsAndColumns()
    {
        KeyboardFixture fixture;
        // Twenty extra files named z00 to z19, zero-padded so they sort after e.txt, make the grid
        // wrap into several rows. They are added before open() so the first listing holds all 26
        // items.
        for (int i = 0; i < 20; ++i)
            fixture.tree.file(QStringLiteral("z%1.txt").arg(i, 2, 10, QChar(u'0')), 1);
        QVERIFY(fixture.open(FileBrowserModel::ViewMode::Grid));
        auto *grid = static_cast<FileGridView *>(fixture.view());
        const int columns = grid->columnCount();
        QVERIFY2(columns > 2, "the test needs a grid of several columns");

        // Home takes row 0 and Right row 1; Down moves one full row of the grid, so it lands on
        // row 1 plus the column count.
        press(grid, QStringLiteral("Home Right Down"));
        QCOMPARE(grid->currentIndex().row(), columns + 1);
        // The anchor stays on row columns+1 while Shift+Down reaches row 2*columns+1, so the range
        // spans columns+1 items.
        press(grid, QStringLiteral("Shift+Down"));
        QCOMPARE(fixture.model()->selected().size(), columns + 1);
        // Two plain Ups go back two grid rows to row 1, and because no Shift is held the range
        // collapses to that single item.
        press(grid, QStringLiteral("Up Up"));
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(fixture.model()->selected().size(), 1);
        // The mouse and the keys share one selection: a click moves where the keys go on from.
        const QModelIndex fourth = grid->model()->index(3, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(fourth).center());
        press(grid, QStringLiteral("Shift+Right"));
        QCOMPARE(fixture.selectedNames(), QStringList({"c.txt", "d.txt"}));
    }

    void enterOpensAndSpacePreviews()
    {
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // The panel is switched off first so that Space turning it on can be seen.
        fixture.model()->setShowPreview(false);
        // Down Down selects a.txt before Space previews it.
        press(fixture.view(), QStringLiteral("Down Down Space"));
        QCOMPARE(fixture.selectedNames(), QStringList{"a.txt"});
        QVERIFY(fixture.model()->showPreview());
        // Space again keeps the panel: it shows, it does not toggle.
        press(fixture.view(), QStringLiteral("Space"));
        QVERIFY(fixture.model()->showPreview());

        // Return on a file hands it to the fake viewer and leaves the page in the same folder.
        press(fixture.view(), QStringLiteral("Return"));
        QVERIFY(PageListing::settled(fixture.model()));
        QCOMPARE(fixture.viewer.openedPaths(), QStringList{fixture.path("a.txt")});
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());

        // Home moves back to Docs, and Enter on a folder navigates into it and clears the
        // selection.
        press(fixture.view(), QStringLiteral("Home Enter"));
        QVERIFY(PageListing::settled(fixture.model()));
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QVERIFY(fixture.model()->selected().isEmpty());
        // A new listing starts from the top again.
        press(fixture.view(), QStringLiteral("Down"));
        // Docs holds only inside.txt, so the first Down must land on it.
        QCOMPARE(fixture.selectedNames(), QStringList{"inside.txt"});
    }

    void ctrlLTakesAPathTypedAtOnce()
    {
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // Sent to the page, not to the view, so the shortcut is handled at page level.
        QTest::keyClick(fixture.page.get(), Qt::Key_L, Qt::ControlModifier);
        // No event loop turn in between: the first letters must not be lost.
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        QCOMPARE(field->accessibleName(), QStringLiteral("Path"));
        // Each character is typed straight into the field found right after the shortcut, so the
        // typed path only arrives whole if that field already had focus.
        QTest::keyClicks(field, fixture.path("Docs"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
    }

    // The path editor closes with the keyboard in it, however it closes: the keyboard goes to the breadcrumb that
    // takes its place, its first step, heard by its name; never lost, nor through the location's unnamed frame.
    void closingThePathEditorLeavesTheKeyboardOnTheBreadcrumb_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("escape") << "Escape";
        QTest::newRow("ctrl+l again") << "Ctrl+L";
        QTest::newRow("return on a folder") << "Return";
        QTest::newRow("its cancel clicked") << "cancel";
    }
    void closingThePathEditorLeavesTheKeyboardOnTheBreadcrumb()
    {
        QFETCH(QString, closing);
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // Opens the editor, then waits until its field really holds focus before anything closes
        // it.
        QTest::keyClick(fixture.page.get(), Qt::Key_L, Qt::ControlModifier);
        PathEditorBox *editor = fixture.page->toolbar()->pathEditor();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->field()));
        // Only the Return row needs a folder path in the field, so that Return navigates and
        // closes the editor.
        if (closing == u"Return")
            editor->field()->setText(fixture.path("Docs"));

        // Recorded only from here on, so the focus events checked are those caused by closing.
        const AccessibleEvents heard;
        if (closing == u"cancel")
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        else
            press(editor->field(), closing);
        QVERIFY(!fixture.model()->editingPath());
        QWidget *root = fixture.page->toolbar()->breadcrumb()->rootButton();
        QCOMPARE(QApplication::focusWidget(), root);
        QVERIFY(root->isVisible() && root->isEnabled());
        QCOMPARE(root->accessibleName(), QStringLiteral("Go to root"));
        const QStringList told = heard.heardIn(QAccessible::Focus, fixture.page.get());
        // No focus event may name an empty string, and the last one heard must be the root
        // button's name.
        QVERIFY2(!told.contains(QString()), qPrintable(told.join(u'|')));
        QCOMPARE(told.constLast(), root->accessibleName());
    }

    // The listing turns from list to grid or back while the keyboard is on a row: the view shown takes it, as a
    // click or a screen reader's toggle leaves it there, never the filter field or a column's title.
    void switchingTheViewKeepsTheKeyboardInTheListing_data()
    {
        QTest::addColumn<bool>("fromGrid");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("list to grid, clicked") << false << true;
        QTest::newRow("grid to list, clicked") << true << true;
        QTest::newRow("list to grid, a screen reader's toggle") << false << false;
    }
    void switchingTheViewKeepsTheKeyboardInTheListing()
    {
        QFETCH(bool, fromGrid);
        QFETCH(bool, clicked);
        KeyboardFixture fixture;
        // Down Down selects a.txt, so the keyboard is on a row when the view switches.
        QVERIFY(fixture.open(fromGrid ? FileBrowserModel::ViewMode::Grid : FileBrowserModel::ViewMode::List));
        press(fixture.view(), QStringLiteral("Down Down"));
        FileBrowserToolbar *toolbar = fixture.page->toolbar();
        // The button pressed is the one for the other mode, and the view expected afterwards is
        // that other mode's view.
        SymbolButton *button = fromGrid ? toolbar->listButton() : toolbar->gridButton();
        FileItemView *shown =
            fromGrid ? static_cast<FileItemView *>(fixture.page->listView()) : fixture.page->gridView();

        // Listens only from the switch onward, so the first view's focus from open() is not
        // counted.
        const AccessibleEvents heard;
        // A mouse click in one row, the accessible toggle action in the other, as a screen reader
        // would trigger it.
        if (clicked)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
        QCOMPARE(fixture.view(), shown);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(shown));
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->accessibleName(), fromGrid ? QStringLiteral("File list") : QStringLiteral("File grid"));
        const QStringList told = heard.heardIn(QAccessible::Focus, fixture.page.get());
        QVERIFY2(!told.contains(QString()), qPrintable(told.join(u'|')));
        QCOMPARE(told.constLast(), shown->accessibleName());
    }

    void menuKeyOpensTheSelectedItemsMenu_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu key") << "Menu";
        QTest::newRow("shift+f10") << "Shift+F10";
        QTest::newRow("platform context-menu event") << "event";
    }

    void menuKeyOpensTheSelectedItemsMenu()
    {
        QFETCH(QString, how);
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        FileItemView *view = fixture.view();
        // Opens the menu in the way this row names: for the event row, a keyboard-reason
        // context-menu event at local (5, 5) with the matching global point. It returns the menu's
        // action texts, or an empty list when no menu is shown.
        const auto openMenu = [&] {
            if (how == u"event") {
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
                QCoreApplication::sendEvent(view, &event);
            } else {
                press(view, how);
            }
            QMenu *menu = fixture.page->shownMenu();
            return menu ? actionTexts(menu) : QStringList();
        };

        // Nothing selected: the listing's own menu.
        QCOMPARE(openMenu(), QStringList{"New Folder"});
        // The first menu is closed before keys select a row, so the next check reads a freshly
        // opened menu.
        fixture.page->shownMenu()->close();

        // As in the selection rows, three Downs select b.txt, which the rename prompt must then
        // show.
        press(view, QStringLiteral("Down Down Down"));
        const QStringList fileMenu = openMenu();
        QCOMPARE(fileMenu.value(0), QStringLiteral("Open with Default App"));
        QVERIFY(fileMenu.contains(QStringLiteral("Rename…")));
        // Its actions act on the selected item.
        QMenu *menu = fixture.page->shownMenu();
        // The menu is looked up again after openMenu() returns so that its live action can be
        // triggered.
        for (QAction *action : menu->actions()) {
            if (action->text() == u"Rename…")
                action->trigger();
        }
        QVERIFY(fixture.page->renamePrompt());
        QCOMPARE(fixture.page->renamePrompt()->field()->text(), QStringLiteral("b.txt"));
        fixture.page->renamePrompt()->reject();
        QTRY_VERIFY(!fixture.page->renamePrompt());
    }

    // startsOn is the state right after open(); turnsOff tells whether toggling that button again
    // switches it off.
    void toolbarTogglesShowTheirState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("startsOn");
        QTest::addColumn<bool>("turnsOff");
        QTest::newRow("hidden files") << "Show Hidden Files" << false << true;
        QTest::newRow("sidebar") << "Toggle Sidebar" << true << true;
        QTest::newRow("preview") << "Toggle Preview Panel" << true << true;
        QTest::newRow("grid view") << "Grid view" << false << false;
        // The view that is on stays on: one of the two always is.
        QTest::newRow("list view") << "List view" << true << false;
    }

    // The model state and the button's accessible checked state must match before a toggle, after
    // an accessible toggle, and after a keyboard Space press.
    void toolbarTogglesShowTheirState()
    {
        QFETCH(QString, name);
        QFETCH(bool, startsOn);
        QFETCH(bool, turnsOff);
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        FileBrowserModel *model = fixture.model();
        // Maps the button's name to the model flag it controls; each view button counts as on when
        // its mode is the current one.
        const auto modelState = [&] {
            if (name == u"Show Hidden Files")
                return model->showHidden();
            if (name == u"Toggle Sidebar")
                return model->showSidebar();
            if (name == u"Toggle Preview Panel")
                return model->showPreview();
            return model->viewMode()
                == (name == u"Grid view" ? FileBrowserModel::ViewMode::Grid : FileBrowserModel::ViewMode::List);
        };
        SymbolButton *button = nullptr;
        // The button is found by its accessible name, as a screen reader would name it; if several
        // match, the last one found is used.
        for (SymbolButton *candidate : fixture.page->toolbar()->findChildren<SymbolButton *>()) {
            if (candidate->accessibleName() == name)
                button = candidate;
        }
        QVERIFY(button);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible->state().checkable);
        QCOMPARE(bool(accessible->state().checked), startsOn);
        QCOMPARE(modelState(), startsOn);

        // A screen reader's toggle action changes the page, not just the button.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // For Grid view, which starts off, the toggle turns it on; for List view, which starts on,
        // it stays on, so after is true in both view rows.
        const bool after = turnsOff ? !startsOn : true;
        QCOMPARE(modelState(), after);
        QCOMPARE(bool(accessible->state().checked), after);
        // Only the hidden-files toggle is checked against the stored setting as well.
        if (name == u"Show Hidden Files")
            QCOMPARE(SettingsStore::instance().boolValue(FileBrowserModel::ShowHiddenSetting), after);

        // The same change from elsewhere (a menu key, Settings) shows on the button.
        if (turnsOff) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
            QCOMPARE(modelState(), startsOn);
            QCOMPARE(bool(accessible->state().checked), startsOn);
        }
    }

    void favouriteRowsOpenTheirMenuFromTheKeyboard()
    {
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // The page moves into Docs first, because addCurrentBookmark() bookmarks the folder being
        // shown.
        fixture.model()->navigate(fixture.path("Docs"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        fixture.model()->addCurrentBookmark();
        // The new bookmark is expected as the sidebar's last row.
        BookmarkRow *docs = fixture.page->sidebar()->rows().constLast();
        QCOMPARE(docs->accessibleName(), QStringLiteral("Docs"));
        docs->setFocus(Qt::TabFocusReason);
        QTest::keyClick(docs, Qt::Key_F10, Qt::ShiftModifier);
        QMenu *menu = fixture.page->sidebar()->shownMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu).value(0), QStringLiteral("Remove Bookmark"));
        menu->actions().at(0)->trigger();
        QVERIFY(!fixture.model()->isBookmarked(fixture.path("Docs")));
        // Space opens a place, as a click does.
        BookmarkRow *home = fixture.page->sidebar()->rows().constFirst();
        home->setFocus(Qt::TabFocusReason);
        QTest::keyClick(home, Qt::Key_Space);
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
    }

    void promptsTakeTextSetWithoutKeystrokes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("set by code, as an input method does") << "setText";
        QTest::newRow("through the accessible text interface") << "accessible";
        QTest::newRow("pasted") << "paste";
    }

    void promptsTakeTextSetWithoutKeystrokes()
    {
        QFETCH(QString, how);
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // Puts text into a field without key presses, in the way this row names. Paste is modelled
        // by selecting everything and inserting over it, and the accessible path replaces every
        // character the field holds.
        const auto enter = [&](QLineEdit *field, const QString &text) {
            if (how == u"setText") {
                field->setText(text);
            } else if (how == u"paste") {
                field->selectAll();
                field->insert(text);
            } else {
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
                QVERIFY(accessible);
                QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
                QVERIFY(editable);
                editable->replaceText(0, accessible->textInterface()->characterCount(), text);
            }
            QCOMPARE(field->text(), text);
        };

        fixture.model()->showNewFolderPrompt();
        NamePrompt *newFolder = fixture.page->newFolderPrompt();
        QVERIFY(newFolder);
        enter(newFolder->field(), QStringLiteral("Reports"));
        // Return accepts the new-folder prompt; the prompt closes and the folder then exists on
        // disk.
        QTest::keyClick(newFolder->field(), Qt::Key_Return);
        QTRY_VERIFY(!fixture.page->newFolderPrompt());
        QVERIFY(QFileInfo(fixture.path("Reports")).isDir());

        // The row of a.txt is looked up by path and its item is handed to beginRename(), so the
        // prompt opens already filled with a.txt.
        fixture.model()->beginRename(
            fixture.model()->items().value(fixture.model()->indexOfPath(fixture.path("a.txt"))));
        NamePrompt *rename = fixture.page->renamePrompt();
        QVERIFY(rename);
        enter(rename->field(), QStringLiteral("renamed.txt"));
        // This prompt is accepted with its button rather than Return, so both ways of accepting
        // are covered.
        rename->acceptButton()->click();
        QTRY_VERIFY(FixtureTree::exists(fixture.path("renamed.txt")));
        QVERIFY(!FixtureTree::exists(fixture.path("a.txt")));
        QVERIFY(!fixture.model()->alertMessage());
    }

    void desktopKeysRenameAndMoveThroughHistory()
    {
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        // Down Down selects a.txt, so F2 opens the rename prompt on it.
        press(fixture.view(), QStringLiteral("Down Down F2"));
        QVERIFY(fixture.page->renamePrompt());
        QCOMPARE(fixture.page->renamePrompt()->field()->text(), QStringLiteral("a.txt"));
        fixture.page->renamePrompt()->reject();
        QTRY_VERIFY(!fixture.page->renamePrompt());

        // Home then Return enters Docs, which gives the history a step to go back over.
        press(fixture.view(), QStringLiteral("Home Return"));
        QVERIFY(PageListing::settled(fixture.model()));
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        // Alt+Left goes back and Alt+Right forward through history; Alt+Up then goes to the parent
        // folder, which is the root here too.
        press(fixture.view(), QStringLiteral("Alt+Left"));
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
        press(fixture.view(), QStringLiteral("Alt+Right"));
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        press(fixture.view(), QStringLiteral("Alt+Up"));
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
    }

    void enterOnAnUnchangedNameClosesQuietly()
    {
        KeyboardFixture fixture;
        QVERIFY(fixture.open());
        press(fixture.view(), QStringLiteral("Down Down"));
        // Two Downs leave a.txt selected, so the prompt opens on its current name.
        fixture.model()->beginRename(*fixture.model()->selectedItem());
        NamePrompt *prompt = fixture.page->renamePrompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->field()->text(), QStringLiteral("a.txt"));
        // Return with the name unchanged must close the prompt with no alert and no error dialog,
        // and leave the file in place.
        QTest::keyClick(prompt->field(), Qt::Key_Return);
        QTRY_VERIFY(!fixture.page->renamePrompt());
        QVERIFY(!fixture.model()->alertMessage());
        QVERIFY(!fixture.page->errorAlert());
        QVERIFY(FixtureTree::exists(fixture.path("a.txt")));
        // Nothing was reloaded: the selection is still there.
        QCOMPARE(fixture.selectedNames(), QStringList{"a.txt"});
    }
};

QUILLMERE_TEST(FileBrowserKeyboardTest)
#include "tst_FileBrowserKeyboard.moc"
