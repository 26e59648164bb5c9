/*
 * Qt Test cases that drive the file browser page's list and grid views with simulated clicks, keys
 * and context menus, then check what the model and page hold afterwards: selection and anchor,
 * navigation and history, trashing, renaming and folder creation. Each test builds a Fixture,
 * opens it, acts through the page's widgets, and compares model or page state. Asynchronous work,
 * such as a trash batch or a relisting, is awaited with the settled helpers, QTRY macros or a
 * QSignalSpy. The fixture's trash, viewer and terminal objects expose the requests they received,
 * and the checks read those lists. One test installs a real FreedesktopTrash through
 * Trash::setInstance and puts the fixture's trash back before its remaining checks.
 */
#include "FileBrowserFixture.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "browser/BrowserStatusBar.h"
#include "browser/FileGridView.h"
#include "browser/FileListHeader.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "browser/FilterBar.h"
#include "browser/NamePrompt.h"
#include "browser/SymbolButton.h"
#include "foundation/FormatBytes.h"
#include "platform/FreedesktopTrash.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using FileBrowserFixture::action;
using FileBrowserFixture::actionTexts;
using FileBrowserFixture::click;
using FileBrowserFixture::Fixture;
using FileBrowserFixture::paths;

// The single click comes first, so the view sees an ordinary click before the double-click at the
// same point. An empty rect means the entry is not laid out; QVERIFY2 then records the failure
// with the path and returns from this helper only.
void doubleClick(FileItemView *view, const QString &path)
{
    const QRect rect = view->itemRect(path);
    QVERIFY2(!rect.isEmpty(), qPrintable(path));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Builds a mouse-reason context menu event at a viewport-local point, with the matching global
// position, and delivers it synchronously. The page's menu handling has therefore run by the time
// this returns, so callers can read page->shownMenu() at once.
void rightClick(FileItemView *view, const QPoint &at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
}

} // namespace

// Each slot below is a separate scenario with its own Fixture, so no state carries over between
// tests; data-driven slots run once per row of their _data function.
class FileBrowserViewItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale to US English for the whole class so that locale-dependent texts
    // compare against fixed literals; cleanupTestCase restores the system locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void selectsByClickShiftAndCtrl_data()
    {
        // Clicks in order: a name, with "+" for Shift and "^" for Ctrl in front.
        QTest::addColumn<QStringList>("clicks");
        // The names expected in the model's selection afterwards, compared as a set of full paths.
        QTest::addColumn<QStringList>("selected");
        // The expected lastSelected entry, which is the anchor the next Shift-click ranges from.
        QTest::addColumn<QString>("anchor");
        // A plain click replaces the selection: a.txt then c.txt leaves only c.txt, and c.txt
        // becomes the anchor.
        QTest::newRow("plain") << QStringList{"a.txt", "c.txt"} << QStringList{"c.txt"} << "c.txt";
        QTest::newRow("shift range down")
            << QStringList{"a.txt", "+d.txt"} << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"} << "a.txt";
        // A Shift-click inside the current range does not shrink it: a, Shift+d gives a..d, and
        // Shift+b still leaves a..d with a as the anchor.
        QTest::newRow("shift inside keeps the rest")
            << QStringList{"a.txt", "+d.txt", "+b.txt"} << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"} << "a.txt";
        QTest::newRow("shift range up") << QStringList{"d.txt", "+b.txt"} << QStringList{"b.txt", "c.txt", "d.txt"}
                                        << "d.txt";
        // Trace: a gives {a}; Ctrl+c gives {a,c}; Ctrl+a removes a but still makes it the anchor;
        // Shift+e then ranges from a to e and selects all five files.
        QTest::newRow("ctrl deselects and anchors")
            << QStringList{"a.txt", "^c.txt", "^a.txt", "+e.txt"}
            << QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"} << "a.txt";
        // With both modifiers Ctrl wins: c is toggled into the selection rather than ranged to,
        // and becomes the anchor.
        QTest::newRow("ctrl shift acts as ctrl")
            << QStringList{"a.txt", "^+c.txt"} << QStringList{"a.txt", "c.txt"} << "c.txt";
        // With no anchor yet, a Shift-click behaves as a plain click.
        QTest::newRow("shift without anchor") << QStringList{"+c.txt"} << QStringList{"c.txt"} << "c.txt";
        // Docs is listed before the files, so the range from Docs to b.txt takes in a.txt as well.
        QTest::newRow("folder and files")
            << QStringList{"Docs", "+b.txt"} << QStringList{"Docs", "a.txt", "b.txt"} << "Docs";
    }
    void selectsByClickShiftAndCtrl()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        QFETCH(QString, anchor);
        Fixture fixture;
        QVERIFY(fixture.open());
        // Runs the same clicks against the list view and then the grid view within one fixture, so
        // both views must produce identical selections.
        for (FileItemView *view : {static_cast<FileItemView *>(fixture.page->listView()),
                                   static_cast<FileItemView *>(fixture.page->gridView())}) {
            // Refreshing and settling before each pass gives the view under test a freshly listed
            // folder to click on.
            fixture.model()->refresh();
            QVERIFY(PageListing::settled(fixture.model()));
            fixture.model()->setViewMode(view == fixture.page->listView() ? FileBrowserModel::ViewMode::List
                                                                          : FileBrowserModel::ViewMode::Grid);
            // After switching the mode, this waits until e.txt, the last file, has real geometry,
            // so every click lands on a laid-out item.
            QTRY_VERIFY(!view->itemRect(fixture.path("e.txt")).isEmpty());
            for (QString name : clicks) {
                Qt::KeyboardModifiers modifiers;
                // Strips any number of prefixes in any order; for example "^+c.txt" becomes c.txt
                // with Control and Shift both set.
                while (name.startsWith(u'^') || name.startsWith(u'+')) {
                    modifiers |= name.startsWith(u'^') ? Qt::ControlModifier : Qt::ShiftModifier;
                    name.remove(0, 1);
                }
                click(view, fixture.path(name), modifiers);
            }
            QCOMPARE(fixture.model()->selected(), paths(fixture, selected));
            QCOMPARE(fixture.model()->lastSelected().value_or(QString()), fixture.path(anchor));
            // Also checks that the list model's IsSelectedRole agrees with the model's selection
            // for each expected entry, even during the grid pass.
            for (const QString &name : selected)
                QVERIFY(fixture.page->listModel()
                            ->indexOfPath(fixture.path(name))
                            .data(FileListModel::IsSelectedRole)
                            .toBool());
        }
    }

    void shiftRangeFollowsTheShownOrder()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("b.txt"));
        // Clicking the Name header flips the order to descending, as the next compare shows; Docs
        // stays first ahead of the files.
        fixture.page->listView()->header()->button(FileBrowserModel::SortKey::Name)->click();
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QCOMPARE(fixture.shownNames(), QStringList({"Docs", "e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}));
        // The anchor is still b.txt, so the range follows the shown order up to Docs: Docs, e, d,
        // c, b, leaving a.txt out.
        click(list, fixture.path("Docs"), Qt::ShiftModifier);
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"Docs", "e.txt", "d.txt", "c.txt", "b.txt"}));

        // An anchor the filter hides makes the Shift-click a plain click.
        click(list, fixture.path("a.txt"));
        // Typing "c" into the filter hides a.txt, the anchor just set by the plain click.
        QTest::keyClicks(fixture.page->filterBar()->field(), "c");
        click(list, fixture.path("c.txt"), Qt::ShiftModifier);
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"c.txt"}));
    }

    void doubleClickOpensFoldersAndFiles()
    {
        Fixture fixture;
        // Adds a one-byte file inside Docs before the fixture opens, so the folder has content to
        // list after navigating into it.
        fixture.tree.file("Docs/inside.txt", 1);
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("a.txt"));
        // Opening a file goes to the viewer and leaves the earlier selection and anchor on a.txt.
        doubleClick(list, fixture.path("c.txt"));
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QCOMPARE(fixture.viewer.openedPaths(), QStringList{fixture.path("c.txt")});
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
        QCOMPARE(fixture.model()->lastSelected().value_or(QString()), fixture.path("a.txt"));

        // Double-clicking a folder navigates into it, appends it to the history after the root and
        // clears the selection.
        doubleClick(list, fixture.path("Docs"));
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QCOMPARE(fixture.model()->history(), QStringList({fixture.tree.root(), fixture.path("Docs")}));
        QVERIFY(fixture.model()->selected().isEmpty());
        QCOMPARE(fixture.shownNames(), QStringList{"inside.txt"});

        // No application for the file: nothing is reported.
        fixture.viewer.setOpenResult(false);
        doubleClick(list, fixture.path("Docs/inside.txt"));
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        // A failed open shows neither a model alert message nor the page's error alert.
        QVERIFY(!fixture.model()->alertMessage());
        QVERIFY(!fixture.page->errorAlert());
    }

    void ctrlBackspaceTrashesTheSelection()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("b.txt"));
        click(list, fixture.path("c.txt"), Qt::ControlModifier);
        // Escape leaves the selection as it is.
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"b.txt", "c.txt"}));

        // The spy is created before the key press so that it records the start of the batch;
        // wait() below then waits for the next emission, the end.
        QSignalSpy trashing(fixture.model(), &FileBrowserModel::trashingChanged);
        QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        // The batch runs on a worker: the page says so, and offers no second move meanwhile.
        QVERIFY(fixture.model()->isTrashing());
        // The status bar shows the progress count for the two selected items while the worker has
        // done none.
        QCOMPARE(fixture.page->statusBar()->shownTexts().last(), QStringLiteral("Moving to Trash\u2026 0 of 2"));
        QVERIFY(fixture.page->statusBar()->isSpinnerShown());
        // The caller owns the menu returned by itemContextMenu, so it is held in a unique_ptr.
        std::unique_ptr<QMenu> busyMenu(fixture.page->itemContextMenu(fixture.item("a.txt"), nullptr));
        QVERIFY(!action(busyMenu.get(), "Move to Trash")->isEnabled());
        // A second Ctrl+Backspace during the batch; the request count of 2 checked at the end
        // shows it added nothing.
        QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QVERIFY(trashing.wait(5000));
        QVERIFY(!fixture.model()->isTrashing());
        // The reloaded listing may measure Docs for a moment under the same spinner.
        QTRY_VERIFY(!fixture.page->statusBar()->isSpinnerShown());
        // Compared as sets because the order in which the worker sends requests is not asserted.
        QCOMPARE(QSet<QString>(fixture.trash.requestedPaths().cbegin(), fixture.trash.requestedPaths().cend()),
                 paths(fixture, {"b.txt", "c.txt"}));
        // QTRY because the folder is relisted asynchronously after the batch.
        QTRY_COMPARE(fixture.shownNames(), QStringList({"Docs", "a.txt", "d.txt", "e.txt"}));
        QVERIFY(fixture.model()->selected().isEmpty());
        QVERIFY(!fixture.page->errorAlert());

        // Nothing selected: nothing happens.
        QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(fixture.trash.requestedPaths().size(), 2);
    }

    // The shortcut must be consumed by the focused filter field: there it deletes the previous
    // word and never trashes the selection.
    void ctrlBackspaceInTheFilterFieldOnlyEditsIt()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        click(fixture.page->listView(), fixture.path("a.txt"));
        QLineEdit *field = fixture.page->filterBar()->field();
        // Ctrl+F on the page moves focus into the filter field; QTRY waits for the focus change.
        QTest::keyClick(fixture.page.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "one two");
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        // Ctrl+Backspace deletes the last word, "two", leaving the trailing space; the model's
        // filter text follows the field.
        QCOMPARE(field->text(), QStringLiteral("one "));
        QCOMPARE(fixture.model()->filterText(), QStringLiteral("one "));
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        // The selection survives even though the filter now hides a.txt.
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
    }

    void itemMenuActsOnTheClickedEntryAlone()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("a.txt"));
        click(list, fixture.path("b.txt"), Qt::ShiftModifier);
        // Builds the selection {a, b, d}: a, then Shift+b for the range a..b, then Ctrl+d.
        click(list, fixture.path("d.txt"), Qt::ControlModifier);
        const QSet<QString> before = fixture.model()->selected();

        // The menu opens without selecting, also over an unselected entry.
        rightClick(list, list->itemRect(fixture.path("c.txt")).center());
        QVERIFY(fixture.page->shownMenu());
        QCOMPARE(fixture.model()->selected(), before);
        fixture.page->shownMenu()->close();

        rightClick(list, list->itemRect(fixture.path("b.txt")).center());
        QMenu *menu = fixture.page->shownMenu();
        QVERIFY(menu);
        QCOMPARE(fixture.model()->selected(), before);
        // The trash request covers only b.txt, the entry under the pointer, even though a.txt and
        // d.txt are selected as well.
        action(menu, "Move to Trash")->trigger();
        QTRY_VERIFY(!fixture.model()->isTrashing());
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{fixture.path("b.txt")});
        // The fixture's trash removes the file from disk, so its absence shows the move took place
        // and that a.txt was left alone.
        QVERIFY(!FixtureTree::exists(fixture.path("b.txt")));
        QVERIFY(FixtureTree::exists(fixture.path("a.txt")));
        // The folder is listed again on a worker: its rows come after the batch ends.
        QTRY_COMPARE(fixture.shownNames(), QStringList({"Docs", "a.txt", "c.txt", "d.txt", "e.txt"}));
        // The whole selection is cleared once the batch ends, not only the trashed entry.
        QVERIFY(fixture.model()->selected().isEmpty());
    }

    void itemMenuEntriesReachTheirActions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("texts");
        // Folders get the same entries as files, plus a final group with Open in Terminal, and
        // "Open" in place of "Open with Default App".
        const QString reveal = QStringLiteral("Reveal in File Manager");
        QTest::newRow("file") << "a.txt" << QStringList{"Open with Default App", reveal, "Copy Path", "-", "Rename…",
                                                        "Move to Trash"};
        QTest::newRow("folder") << "Docs" << QStringList{"Open",    reveal,          "Copy Path", "-",
                                                         "Rename…", "Move to Trash", "-",         "Open in Terminal"};
    }
    void itemMenuEntriesReachTheirActions()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, texts);
        Fixture fixture;
        QVERIFY(fixture.open());
        const FileItem item = fixture.item(entry);
        const QString path = fixture.path(entry);
        // Builds a fresh menu for each use. The returned unique_ptr is a temporary that lives
        // until the end of the full expression, so the action pointer stays valid while trigger()
        // runs and the menu is deleted right after.
        const auto menuFor = [&] {
            std::unique_ptr<QMenu> menu(fixture.page->itemContextMenu(item, nullptr));
            return menu;
        };
        QCOMPARE(actionTexts(menuFor().get()), texts);

        action(menuFor().get(), "Reveal in File Manager")->trigger();
        QCOMPARE(fixture.viewer.revealedPaths(), QList<QStringList>{{path}});

        // The clipboard is seeded with other text so that the compare proves Copy Path wrote the
        // path.
        QGuiApplication::clipboard()->setText("held before");
        action(menuFor().get(), "Copy Path")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), path);

        action(menuFor().get(), "Rename…")->trigger();
        QVERIFY(fixture.page->renamePrompt());
        // The rename prompt opens prefilled with the entry's current name; cancelling leaves the
        // entry on disk under its old name.
        QCOMPARE(fixture.page->renamePrompt()->field()->text(), entry);
        fixture.page->renamePrompt()->cancelButton()->click();
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QTRY_VERIFY(!fixture.page->renamePrompt());
        QVERIFY(FixtureTree::exists(path));

        // Folders check Open in Terminal, which is handed the folder's path, and Open, which
        // navigates into it. Files check that Open with Default App goes to the viewer and that
        // the terminal receives nothing.
        if (item.isDirectory) {
            action(menuFor().get(), "Open in Terminal")->trigger();
            QCOMPARE(fixture.terminal.openedFolders(), QStringList{path});
            action(menuFor().get(), "Open")->trigger();
            QCOMPARE(fixture.model()->currentPath(), path);
        } else {
            action(menuFor().get(), "Open with Default App")->trigger();
            QCOMPARE(fixture.viewer.openedPaths(), QStringList{path});
            QVERIFY(fixture.terminal.openedFolders().isEmpty());
        }
    }

    void renamePromptRenamesOrAlerts()
    {
        Fixture fixture;
        // A five-byte file whose name has several dots, so the prompt must show the full name
        // unchanged.
        fixture.tree.file("report.final.pdf", 5);
        QVERIFY(fixture.open());
        fixture.model()->beginRename(fixture.item("report.final.pdf"));
        NamePrompt *prompt = fixture.page->renamePrompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->field()->text(), QStringLiteral("report.final.pdf"));
        prompt->field()->clear();
        // Renaming onto a.txt, a name already taken, must fail with an error alert while the
        // original file stays in place.
        QTest::keyClicks(prompt->field(), "a.txt");
        prompt->acceptButton()->click();
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QTRY_VERIFY(fixture.page->errorAlert());
        QMessageBox *alert = fixture.page->errorAlert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("Error"));
        QVERIFY2(alert->text().startsWith("Couldn't rename: "), qPrintable(alert->text()));
        QVERIFY(FixtureTree::exists(fixture.path("report.final.pdf")));
        // Closing the alert also clears the model's alert message, so no alert reappears.
        alert->button(QMessageBox::Ok)->click();
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QTRY_VERIFY(!fixture.page->errorAlert());
        QVERIFY(!fixture.model()->alertMessage());

        fixture.model()->beginRename(fixture.item("report.final.pdf"));
        QVERIFY(fixture.page->renamePrompt());
        fixture.page->renamePrompt()->field()->clear();
        QTest::keyClicks(fixture.page->renamePrompt()->field(), "report.pdf");
        // Return in the field accepts the prompt just as the accept button does.
        QTest::keyClick(fixture.page->renamePrompt()->field(), Qt::Key_Return);
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QTRY_VERIFY(FixtureTree::exists(fixture.path("report.pdf")));
        QVERIFY(fixture.shownNames().contains("report.pdf"));
    }

    void backgroundMenuOpensTheNewFolderPrompt()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        // A point 10 pixels above the bottom of the viewport lies below the last row, as indexAt
        // confirms, so the click opens the background menu.
        const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 10);
        QVERIFY(!list->indexAt(below).isValid());
        rightClick(list, below);
        QMenu *menu = fixture.page->shownMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), QStringList{"New Folder"});
        action(menu, "New Folder")->trigger();
        NamePrompt *prompt = fixture.page->newFolderPrompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QStringLiteral("New Folder"));
        QCOMPARE(prompt->field()->placeholderText(), QStringLiteral("Folder name"));
        // The name is typed with spaces around it; the checks below find the folder as "Reports",
        // so the name is trimmed.
        QTest::keyClicks(prompt->field(), "  Reports ");
        prompt->acceptButton()->click();
        QVERIFY(FileBrowserFixture::settled(fixture.model()));
        QTRY_VERIFY(!fixture.page->newFolderPrompt());
        QVERIFY(QFileInfo(fixture.path("Reports")).isDir());
        QVERIFY(fixture.shownNames().contains("Reports"));

        // In an empty folder the empty-state area carries the same menu.
        fixture.model()->navigate(fixture.path("Reports"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        QCOMPARE(list->emptyMessage(), QStringLiteral("Folder is empty"));
        QCOMPARE(list->emptySymbol(), QStringLiteral("folder"));
        // In the empty folder, any point such as (20, 60) lies in the empty-state area, and it
        // offers the same single-entry menu.
        rightClick(list, QPoint(20, 60));
        QCOMPARE(actionTexts(fixture.page->shownMenu()), QStringList{"New Folder"});
    }

    void trashFailureShowsTheAlert()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        // The fixture's trash is told to fail for a.txt, so this move produces the error alert.
        fixture.trash.setFailingPaths({fixture.path("a.txt")});
        click(fixture.page->listView(), fixture.path("a.txt"));
        std::unique_ptr<QMenu> menu(fixture.page->itemContextMenu(fixture.item("a.txt"), nullptr));
        action(menu.get(), "Move to Trash")->trigger();
        QTRY_VERIFY(fixture.page->errorAlert());
        QMessageBox *alert = fixture.page->errorAlert();
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Error"));
        QVERIFY2(alert->text().startsWith("Couldn't move to trash: "), qPrintable(alert->text()));
        QVERIFY(FixtureTree::exists(fixture.path("a.txt")));
        // After the failure the file is still on disk and the selection is unchanged.
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
        // Rejecting the alert dismisses it just as OK does, and also clears the model's alert
        // message.
        alert->reject();
        QTRY_VERIFY(!fixture.page->errorAlert());
        QVERIFY(!fixture.model()->alertMessage());
    }

    // With the real Trash, an item another one replaced since the listing stays: its alert says why once, and its
    // row shows what is at the path now (size and date), the selection kept; a selection lists it by name and reason.
    void aReplacedItemSaysWhyOnceAndShowsWhatIsThereNow_data()
    {
        // True moves the item through its context menu; false moves a selection of a.txt and b.txt
        // with Ctrl+Backspace.
        QTest::addColumn<bool>("singleItem");
        QTest::addColumn<QString>("alert");
        QTest::newRow("item menu") << true << QStringLiteral("Couldn't move to trash: it changed since the scan");
        // A batch alert lists the failure count, then one line per item as name and reason.
        QTest::newRow("selection") << false
                                   << QStringLiteral(
                                          "Couldn't move 1 item(s) to Trash:\na.txt: it changed since the scan");
    }
    void aReplacedItemSaysWhyOnceAndShowsWhatIsThereNow()
    {
        QFETCH(bool, singleItem);
        QFETCH(QString, alert);
        Fixture fixture;
        // A real FreedesktopTrash rooted at the fixture's folder replaces the fake one, so the
        // replacement check runs against real files.
        FreedesktopTrash trash(fixture.tree.root());
        Trash::setInstance(&trash);
        QVERIFY(fixture.open());
        const QString replaced = fixture.path("a.txt");
        // Replaces a.txt after the listing with a 5000-byte file dated 2021-03-04 05:06 UTC, so
        // the listed item no longer matches what is on disk.
        QVERIFY(QFile::remove(replaced));
        fixture.tree.file("a.txt", 5000);
        const QDateTime then(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC);
        QFile file(replaced);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(then, QFileDevice::FileModificationTime));
        file.close();
        // Confirms the model still holds the old size, so the later 5000 can only come from
        // rereading the file.
        QVERIFY(fixture.item("a.txt").size != 5000);

        if (singleItem) {
            click(fixture.page->listView(), replaced);
            std::unique_ptr<QMenu> menu(fixture.page->itemContextMenu(fixture.item("a.txt"), nullptr));
            action(menu.get(), "Move to Trash")->trigger();
        } else {
            fixture.model()->setSelected(paths(fixture, {"a.txt", "b.txt"}));
            QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        }
        QTRY_VERIFY(fixture.page->errorAlert());
        // The fixture's trash is reinstated as soon as the alert has appeared, before the
        // remaining checks.
        Trash::setInstance(&fixture.trash);
        QCOMPARE(fixture.page->errorAlert()->text(), alert);
        QVERIFY(QFile::exists(replaced));
        // The row is read again, or (when another item moved) the folder listed again on a worker.
        QTRY_COMPARE(fixture.item("a.txt").size, 5000);
        QVERIFY(PageListing::settled(fixture.model()));
        const FileItem shown = fixture.item("a.txt");
        QCOMPARE(shown.size, 5000);
        QCOMPARE(shown.modified, then);
        // Reads the row through the list view's own model to check the size text and date that are
        // actually displayed.
        const QModelIndex row = fixture.page->listView()->model()->index(int(fixture.model()->rowOfPath(replaced)), 0);
        QCOMPARE(row.data(FileListModel::SizeTextRole).toString(), formatBytes(5000));
        QCOMPARE(row.data(FileListModel::ItemRole).value<FileItem>().modified, then);
        // A single-item move keeps the selection; in a batch b.txt still goes to the real trash
        // and leaves disk.
        if (singleItem)
            QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
        else
            QVERIFY(!FixtureTree::exists(fixture.path("b.txt")));
        fixture.page->errorAlert()->reject();
        QTRY_VERIFY(!fixture.page->errorAlert());
    }
};

QUILLMERE_TEST(FileBrowserViewItemsTest)
#include "tst_FileBrowserViewItems.moc"
