/*
 * Exercises keyboard and screen-reader access of the main window and its dialogs with Qt Test. It
 * covers Tab order, Ctrl+K to the search field, menu bar keys and close keys, and checks the
 * checked state and toggle action that the accessibility interfaces report. Each slot builds its
 * own window, while init and cleanup wrap every slot in a fresh settings store, a fixture home
 * folder set as HOME and a faked process runner. Helpers in the anonymous namespace walk the
 * accessibility tree, gather unnamed focusable nodes and images, and record a Tab cycle. A
 * name-to-sheet map lets the data-driven slots open dialogs by their row names.
 */
#include "PageListing.h"
#include "TestRegistry.h"

#include "FakeProcessRunner.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestSettings.h"
#include "browser/BookmarkRow.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/FileBrowserView.h"
#include "browser/FileListView.h"
#include "browser/PreviewPanel.h"
#include "dashboard/SummaryCard.h"
#include "foundation/DecorativeImage.h"
#include "foundation/HistoryService.h"
#include "foundation/PillButton.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "shell/AboutView.h"
#include "shell/ContentView.h"
#include "shell/HistoryRow.h"
#include "shell/HistoryView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/SearchPill.h"
#include "shell/SidebarButton.h"
#include "shell/SidebarView.h"
#include "shell/TitleBar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Every node of the accessibility tree below root, as a screen reader walks it.
void walk(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit, int depth = 0)
{
    // The depth cap of 40 ends recursion on a tree that nests too deep or loops back on itself,
    // and a null child is dropped here so callers never check for it.
    if (!node || depth > 40)
        return;
    // Parent before children, so faults come out in the order a reader would meet them.
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit, depth + 1);
}

// Builds a label for failure messages from the class name, the object name, the accessible name
// and the role number. A node with no QObject behind it, such as an item inside a view, is
// labelled "item".
QString describe(QAccessibleInterface *node)
{
    QObject *object = node->object();
    // The two-argument arg call fills %1 and %2 at once, and the chained arg then fills %3 with
    // the role.
    return QStringLiteral("%1 \"%2\" (role %3)")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName()
                    : QStringLiteral("item"),
             node->text(QAccessible::Name))
        .arg(int(node->role()));
}

// What a screen reader would stumble on: a focusable node without a name, or an unnamed image.
QStringList accessibilityFaults(QWidget *root)
{
    // Collects one message per fault, so an empty list means the tree passed.
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface *node) {
        const QAccessible::State state = node->state();
        // This return only leaves the lambda, so walk still descends into the children of an
        // invisible node and checks them on their own state.
        if (state.invisible)
            return;
        // A name made only of spaces counts as no name.
        const bool unnamed = node->text(QAccessible::Name).trimmed().isEmpty();
        // A node that is both focusable and an unnamed graphic is reported twice, once for each
        // rule.
        if (unnamed && state.focusable)
            faults.append(QStringLiteral("focusable without a name: ") + describe(node));
        if (unnamed && node->role() == QAccessible::Graphic)
            faults.append(QStringLiteral("image without a name: ") + describe(node));
    });
    return faults;
}

// The widgets Tab visits from start until it comes back, at most limit of them.
QList<QWidget *> tabCycle(QWidget *start, int limit = 400)
{
    // The start widget is appended first, so it always sits at index 0 of the result.
    QList<QWidget *> visited;
    start->setFocus(Qt::TabFocusReason);
    // The loop ends when no widget has focus, when limit entries are recorded, or when Tab comes
    // back to start. A chain that never returns to start stops at 400 entries.
    for (QWidget *focus = QApplication::focusWidget(); focus && visited.size() < limit;) {
        visited.append(focus);
        // The key goes to whichever widget holds focus, so that window's focus chain decides the
        // next stop.
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        // The check comes after the append, so start is never recorded a second time.
        if (focus == start)
            break;
    }
    return visited;
}

const std::map<QString, ContentView::Sheet> &sheetsByName()
{
    // Built once on first use and shared by later calls. The keys match the data-row strings of
    // the slots below, and "tour" maps to the onboarding sheet. Looking up an unknown name with at
    // throws.
    static const std::map<QString, ContentView::Sheet> sheets{{"settings", ContentView::Sheet::Settings},
                                                              {"history", ContentView::Sheet::History},
                                                              {"shortcuts", ContentView::Sheet::Shortcuts},
                                                              {"tour", ContentView::Sheet::Onboarding}};
    return sheets;
}

} // namespace

// Each private slot is run by Qt Test with init before it and cleanup after it, and the _data
// slots supply the rows for the slot of the same name.
class KeyboardAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new store for each slot, so settings changed in one slot do not carry into the next.
        m_settings = std::make_unique<TestSettings>();
        m_settings->store().setBool("onboarding.completed", true);
        m_home = std::make_unique<FixtureTree>();
        // The home fixture gets one folder and one file, built with a size argument of 12. Later
        // slots open the folder and wait for a non-empty listing.
        m_home->folder("Documents");
        m_home->file("notes.txt", 12);
        m_environment = std::make_unique<ScopedEnvironment>();
        // HOME is set through FileName::encode and points at the fixture root. ScopedEnvironment
        // holds the change until it is reset in cleanup.
        m_environment->set("HOME", FileName::encode(m_home->root()));
        // Every call to the faked runner gets the same fixed output, whatever its arguments.
        m_du.setHandler([](const FakeProcessRunner::Call &) { return FakeProcessRunner::output("4\t.\n"); });
    }
    void cleanup()
    {
        // Waits up to 5000 ms for blocking-pool jobs before HOME is restored and the fixture
        // folder goes, so no queued job is left working on them. Then the members are released in
        // this order: environment, tree, settings.
        JobPools::blocking().waitForDone(5000);
        m_environment.reset();
        m_home.reset();
        m_settings.reset();
    }

    void ctrlKPutsTheFirstKeysInTheSearchField()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Ctrl+K is sent to the window, not to a widget, so the shortcut has to work from wherever
        // focus sits.
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        // No event loop turn in between: the keys typed at once must land in the field.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), QStringLiteral("searchField"));
        // Sent straight to the focused widget, so the test would fail if the field took focus only
        // on a later event-loop turn.
        QTest::keyClicks(focus, "pelican");
        auto *field = qobject_cast<QLineEdit *>(focus);
        QCOMPARE(field->text(), QStringLiteral("pelican"));

        // Already on Search: Ctrl+K brings the keys back to the field, its text selected to be replaced.
        window.contentView()->sidebar()->findChild<SidebarButton *>()->setFocus(Qt::TabFocusReason);
        QVERIFY(!field->hasFocus());
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(field->hasFocus());
        // Selecting the whole text means the next typed keys replace the old query rather than
        // adding to it.
        QCOMPARE(field->selectedText(), QStringLiteral("pelican"));
    }

    void tabRunsSidebarTitleBarToolbarThenContent()
    {
        MainWindow window;
        // The page is chosen before show, so the window opens straight on the file browser.
        window.selectPage(SidebarItem::FileBrowser);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *page = qobject_cast<FileBrowserView *>(window.contentView()->mainContent()->pageView());
        QVERIFY(page);
        // The listing fills in after the window shows, so QTRY polls until at least one row is
        // there.
        QTRY_VERIFY(page->model()->rowCount() > 0);

        QWidget *firstRow = nullptr;
        // The sidebar's single tab stop is the selected row, so the cycle starts there. If several
        // rows report selected, the last one found wins.
        for (SidebarButton *row : window.contentView()->sidebar()->findChildren<SidebarButton *>()) {
            if (row->isSelected())
                firstRow = row;
        }
        const QList<QWidget *> cycle = tabCycle(firstRow);
        // Returns the position of the first stop in the cycle that matches, or -1 when none does.
        const auto firstIndex = [&](const std::function<bool(QWidget *)> &matches) {
            for (qsizetype i = 0; i < cycle.size(); ++i) {
                if (matches(cycle.at(i)))
                    return i;
            }
            return qsizetype(-1);
        };
        const auto inside = [](const QWidget *area) {
            return [area](QWidget *widget) { return area->isAncestorOf(widget); };
        };
        const qsizetype sidebar = firstIndex(inside(window.contentView()->sidebar()));
        // The title bar is located by its SearchPill stop.
        const qsizetype titleBar = firstIndex([](QWidget *w) { return qobject_cast<SearchPill *>(w) != nullptr; });
        const qsizetype toolbar = firstIndex(inside(page->toolbar()));
        const qsizetype listing = cycle.indexOf(page->listView());
        const qsizetype favourites = firstIndex([](QWidget *w) { return qobject_cast<BookmarkRow *>(w) != nullptr; });
        const qsizetype preview = cycle.indexOf(page->previewPanel());
        QCOMPARE(sidebar, 0);
        // Every link in the chain requires the later index to be at least 1, so any area missing
        // from the cycle (index -1) fails the check. A failure prints the six indices; for example
        // "0 1 3 2 5 7" shows the toolbar coming after the listing.
        QVERIFY2(sidebar < titleBar && titleBar < toolbar && toolbar < listing && listing < favourites
                     && favourites < preview,
                 qPrintable(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                .arg(sidebar)
                                .arg(titleBar)
                                .arg(toolbar)
                                .arg(listing)
                                .arg(favourites)
                                .arg(preview)));
        // The page rows are one stop, the page that is on, as a tab list is; the arrows move along it.
        QCOMPARE(std::count_if(cycle.cbegin(), cycle.cend(),
                               [](QWidget *w) { return qobject_cast<SidebarButton *>(w) != nullptr; }),
                 1);
        // Index 0 is the selected row, which must be the File Browser row chosen above.
        QCOMPARE(qobject_cast<SidebarButton *>(cycle.at(sidebar))->item(), SidebarItem::FileBrowser);
        // Down both changes the page and keeps focus on a sidebar row, and Up switches it back.
        // This sets File Browser and Search next to each other in the row order.
        QTest::keyClick(cycle.at(sidebar), Qt::Key_Down);
        QCOMPARE(window.currentPage(), SidebarItem::Search);
        QVERIFY(qobject_cast<SidebarButton *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(window.currentPage(), SidebarItem::FileBrowser);
        // The page view is fetched again after the round trip, and the old pointer is not used
        // again.
        page = qobject_cast<FileBrowserView *>(window.contentView()->mainContent()->pageView());
        QTRY_VERIFY(page->model()->rowCount() > 0);

        // After opening a folder, its path buttons are still visited within the toolbar.
        page->model()->navigate(m_home->path("Documents"), true);
        // Waits until the listing of the opened folder has settled before the second Tab cycle.
        QVERIFY(PageListing::settled(page->model()));
        const QList<QWidget *> again = tabCycle(firstRow);
        const qsizetype listingAgain = again.indexOf(page->listView());
        // Stays -1 if no stop lies inside the toolbar, and then the check below fails. The same
        // happens if the list view is missing from the cycle, since its index is then -1.
        qsizetype lastToolbarStop = -1;
        for (qsizetype i = 0; i < again.size(); ++i) {
            if (page->toolbar()->isAncestorOf(again.at(i)))
                lastToolbarStop = i;
        }
        QVERIFY(lastToolbarStop >= 0 && lastToolbarStop < listingAgain);
    }

    void everyStopHasANameAndNoImageIsUnnamed_data()
    {
        // Rows mix sidebar page titles, looked up through SidebarCatalogue::itemFromTitle, with
        // lowercase sheet names and "about".
        QTest::addColumn<QString>("what");
        for (const char *what :
             {"Dashboard", "File Browser", "Search", "Disk Analyzer", "Duplicates", "Cleanup", "Bulk Rename",
              "Organizer", "App Manager", "settings", "history", "shortcuts", "tour", "about"})
            QTest::newRow(what) << what;
    }

    void everyStopHasANameAndNoImageIsUnnamed()
    {
        QFETCH(QString, what);
        // History lives in a temporary folder that is removed when the slot ends.
        QTemporaryDir historyFolder;
        HistoryService history(historyFolder.filePath("Quillmere"));
        MainWindow window;
        // A fixed size, so each row lays the page out at the same size before the tree is walked.
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *root = &window;
        std::unique_ptr<AboutView> about;
        const std::map<QString, ContentView::Sheet> &sheets = sheetsByName();
        // The about view is its own window, sheets are dialogs of the content view, and every
        // other name is a page title. Its optional is dereferenced without a check, so each such
        // title must resolve.
        if (what == u"about") {
            about = std::make_unique<AboutView>();
            about->show();
            root = about.get();
        } else if (sheets.count(what)) {
            window.contentView()->openSheet(sheets.at(what));
            root = window.contentView()->sheet(sheets.at(what));
        } else {
            window.selectPage(*SidebarCatalogue::itemFromTitle(what));
        }
        QVERIFY(QTest::qWaitForWindowExposed(root));
        // Only the file browser page loads rows asynchronously, so only there does the walk wait
        // for them.
        if (auto *page = qobject_cast<FileBrowserView *>(window.contentView()->mainContent()->pageView()))
            QTRY_VERIFY(page->model()->rowCount() > 0);
        const QStringList faults = accessibilityFaults(root);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // A dialog root is rejected so the sheet does not stay open after the check.
        if (auto *dialog = qobject_cast<QDialog *>(root))
            dialog->reject();
    }

    void decorativeImagesLeaveTheTree()
    {
        QWidget window;
        // The container and the labels hang off the stack window as children, so they are deleted
        // with it at the end of the slot.
        auto &container = *new QWidget(&window);
        auto *glyph = new QLabel(&container);
        glyph->setPixmap(QPixmap(8, 8));
        // Marked as decorative with no name, unlike the next label, which has a pixmap and a name
        // and must stay in the tree.
        DecorativeImage::mark(glyph);
        auto *kept = new QLabel(&container);
        kept->setPixmap(QPixmap(8, 8));
        kept->setAccessibleName(QStringLiteral("Chart"));
        new QLabel(QStringLiteral("Text"), &container);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&container);
        QStringList names;
        for (int i = 0; i < accessible->childCount(); ++i) {
            names.append(accessible->child(i)->text(QAccessible::Name));
            // indexOfChild must agree with child(i), so the filtered tree stays consistent in both
            // directions.
            QCOMPARE(accessible->indexOfChild(accessible->child(i)), i);
        }
        // The marked glyph is absent, and the other two keep their widget order.
        QCOMPARE(names, QStringList({"Chart", "Text"}));
        // The marked label also takes no focus, so Tab never stops on it.
        QCOMPARE(glyph->focusPolicy(), Qt::NoFocus);
    }

    void sidebarRowsSayWhichPageIsOn()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SidebarView *sidebar = window.contentView()->sidebar();
        // Returns a default State, with every flag false, when no row carries the item.
        const auto rowState = [&](SidebarItem item) {
            for (SidebarButton *row : sidebar->findChildren<SidebarButton *>()) {
                if (row->item() == item)
                    return QAccessible::queryAccessibleInterface(row)->state();
            }
            return QAccessible::State();
        };
        const auto checkedRows = [&] {
            QStringList names;
            for (SidebarButton *row : sidebar->findChildren<SidebarButton *>()) {
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row);
                // The first row that is not checkable replaces the whole result with a marker
                // naming it, so the comparison fails with that row in the message.
                if (!accessible->state().checkable)
                    return QStringList{"not checkable: " + row->text()};
                if (accessible->state().checked)
                    names.append(accessible->text(QAccessible::Name));
            }
            return names;
        };
        // The window opens on Dashboard, and only that row reads as checked.
        QCOMPARE(checkedRows(), QStringList{"Dashboard"});

        window.selectPage(SidebarItem::Search);
        QCOMPARE(checkedRows(), QStringList{"Search"});
        QVERIFY(!rowState(SidebarItem::Dashboard).checked);

        // The toggle action of a screen reader switches the page, as a click does.
        for (SidebarButton *row : sidebar->findChildren<SidebarButton *>()) {
            if (row->item() == SidebarItem::FileBrowser)
                QAccessible::queryAccessibleInterface(row)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(window.currentPage(), SidebarItem::FileBrowser);
        QCOMPARE(checkedRows(), QStringList{"File Browser"});
        // Toggling the row that is on leaves it on.
        for (SidebarButton *row : sidebar->findChildren<SidebarButton *>()) {
            if (row->item() == SidebarItem::FileBrowser)
                QAccessible::queryAccessibleInterface(row)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(checkedRows(), QStringList{"File Browser"});

        // Space on a focused row.
        for (SidebarButton *row : sidebar->findChildren<SidebarButton *>()) {
            // Focus is set first so Space reaches the row the way a keyboard user would.
            if (row->item() == SidebarItem::Duplicates) {
                row->setFocus(Qt::TabFocusReason);
                QTest::keyClick(row, Qt::Key_Space);
            }
        }
        QCOMPARE(window.currentPage(), SidebarItem::Duplicates);
        QCOMPARE(checkedRows(), QStringList{"Duplicates"});
    }

    void sidebarTabStopFollowsThePage_data()
    {
        // how picks the way of changing the page, and page is where the test expects it to land.
        // Ctrl+2 is expected to open File Browser, and the Dashboard card titled "Duplicates
        // Found" to open Duplicates.
        QTest::addColumn<QString>("how");
        QTest::addColumn<SidebarItem>("page");
        QTest::newRow("click on its row") << "click" << SidebarItem::Organizer;
        QTest::newRow("its shortcut") << "shortcut" << SidebarItem::FileBrowser;
        QTest::newRow("a Dashboard card") << "card" << SidebarItem::Duplicates;
    }
    void sidebarTabStopFollowsThePage()
    {
        QFETCH(QString, how);
        QFETCH(SidebarItem, page);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SidebarView *sidebar = window.contentView()->sidebar();
        if (how == u"click") {
            QTest::mouseClick(sidebar->button(page), Qt::LeftButton);
        } else if (how == u"shortcut") {
            QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        } else {
            SummaryCard *card = nullptr;
            // The search runs on the starting page view, which is Dashboard, and the last card
            // with that title wins.
            for (SummaryCard *each : window.contentView()->mainContent()->pageView()->findChildren<SummaryCard *>()) {
                if (each->title() == u"Duplicates Found")
                    card = each;
            }
            QVERIFY(card);
            QTest::mouseClick(card, Qt::LeftButton);
        }
        QCOMPARE(window.currentPage(), page);

        // Tab from the title bar, through the page and round into the sidebar.
        window.contentView()->mainContent()->titleBar()->searchPill()->setFocus(Qt::TabFocusReason);
        for (int stops = 0; stops < 400 && !sidebar->isAncestorOf(QApplication::focusWidget()); ++stops)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *row = qobject_cast<SidebarButton *>(QApplication::focusWidget());
        QVERIFY(row);
        QCOMPARE(row->item(), page);
        QVERIFY(QAccessible::queryAccessibleInterface(row)->state().checked);
        // Space on the row that is already on leaves both the page and the focus where they are.
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(window.currentPage(), page);
        QVERIFY(row->hasFocus());
    }

    void historyChipsAreOneChoice()
    {
        QTemporaryDir folder;
        HistoryService history(folder.filePath("Quillmere"));
        HistoryView view(history);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto checkedChips = [&] {
            QStringList names;
            // Only pill buttons with the object name "chip" count as chips.
            for (PillButton *chip : view.findChildren<PillButton *>(QStringLiteral("chip"))) {
                const QAccessible::State state = QAccessible::queryAccessibleInterface(chip)->state();
                if (!state.checkable)
                    return QStringList{"not checkable: " + chip->text()};
                if (state.checked)
                    names.append(chip->text());
            }
            return names;
        };
        // With no filter picked, "All" is the only checked chip.
        QCOMPARE(checkedChips(), QStringList{"All"});
        // A row with paths opens and closes from the keyboard.
        history.record(
            HistoryEntry::make(HistoryEntry::Kind::Cleanup, "Cleaned caches", {"/tmp/a", "/tmp/b"}, 10, true));
        // The new row shows up after event processing, so QTRY polls for it.
        QTRY_COMPARE(view.rows().size(), 1);
        HistoryRow *row = view.rows().constFirst();
        QVERIFY(row->focusPolicy() & Qt::TabFocus);
        // Space toggles the row, Left closes it and Right opens it.
        QTest::keyClick(row, Qt::Key_Space);
        QVERIFY(row->isExpanded());
        QTest::keyClick(row, Qt::Key_Left);
        QVERIFY(!row->isExpanded());
        QTest::keyClick(row, Qt::Key_Right);
        QVERIFY(row->isExpanded());
        // chip takes an entry kind, and std::nullopt gives the "All" chip, as the last comparison
        // shows.
        PillButton *undo = view.chip(HistoryEntry::Kind::Undo);
        QAccessible::queryAccessibleInterface(undo)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        QCOMPARE(checkedChips(), QStringList{"Undo"});
        // Picking Undo must uncheck All, so the chips act as one choice.
        QCOMPARE(view.chip(std::nullopt)->isChecked(), false);
        // Focus goes to Undo, but Space is sent straight to the All chip, which must still switch
        // the filter back.
        undo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.chip(std::nullopt), Qt::Key_Space);
        QCOMPARE(checkedChips(), QStringList{"All"});
    }

    // The menu bar from the keyboard: F10 opens the first menu, Alt and a title's underlined letter its menu,
    // Alt alone puts the keys on the menu bar; the arrows and Enter then reach every item, "About Quillmere"
    // among them.
    void menuBarKeys_data()
    {
        // Only the first key of each sequence is used. The Alt row also presses Down afterwards to
        // open the menu.
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("menu");
        QTest::newRow("F10") << QKeySequence(Qt::Key_F10) << "File";
        QTest::newRow("Alt, then Down") << QKeySequence(Qt::Key_Alt) << "File";
        QTest::newRow("Alt+F") << QKeySequence(Qt::ALT | Qt::Key_F) << "File";
        QTest::newRow("Alt+V") << QKeySequence(Qt::ALT | Qt::Key_V) << "View";
        QTest::newRow("Alt+T") << QKeySequence(Qt::ALT | Qt::Key_T) << "Tools";
        QTest::newRow("Alt+H") << QKeySequence(Qt::ALT | Qt::Key_H) << "Help";
    }
    void menuBarKeys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, menu);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // From wherever the focus is on the page.
        window.contentView()->sidebar()->findChild<SidebarButton *>()->setFocus(Qt::TabFocusReason);
        // A sequence can hold up to four keys, and only the first combination is sent.
        const QKeyCombination key = keys[0];
        if (key.key() == Qt::Key_Alt) {
            // Alt pressed and let go alone, as the desktop reports it.
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
            // Alone, Alt must highlight the first title without opening a popup, and Down then
            // opens it.
            QVERIFY(window.menuBar()->activeAction());
            QCOMPARE(window.menuBar()->activeAction()->text().remove(u'&'), menu);
            QVERIFY(!QApplication::activePopupWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        } else {
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        }
        // The popup may open after event processing, so QTRY polls for it.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The titles read as written; the underlined letter is no part of the text shown.
        QCOMPARE(open->title().remove(u'&'), menu);
        // The menu bar's highlighted title must belong to the menu that is open.
        QCOMPARE(window.menuBar()->activeAction(), open->menuAction());
        // Other menus are only checked for opening. Escape closes them so the window is left
        // without a popup.
        if (menu != u"Help") {
            QTest::keyClick(open, Qt::Key_Escape);
            QTRY_VERIFY(!open->isVisible());
            return;
        }
        // "About Quillmere" is the last item: Up from the top wraps round to it.
        QSignalSpy about(&window, &MainWindow::aboutRequested);
        // Up from the top of the menu wraps round to the last item, the about item.
        QTest::keyClick(open, Qt::Key_Up);
        QCOMPARE(open->activeAction()->text(), QStringLiteral("About Quillmere"));
        QTest::keyClick(open, Qt::Key_Return);
        QTRY_COMPARE(about.size(), 1);
    }

    // With a menu open, Left and Right move along the menu bar, round its ends, each menu with its first item
    // chosen, and the focus stays where the opening left it (the page's control; the menu bar after Alt and a
    // letter): no focus change in the window, which a screen reader would announce after every menu title. Once
    // the menus are closed, the page's control has the focus again.
    void menuArrowsLeaveThePageFocus_data()
    {
        // titles lists the menu expected after each Right. Four Rights go round the bar back to
        // the starting menu, and one Left then must give titles.at(2). From File (F10) that is
        // Help, wrapping round the left end; from View it is File.
        QTest::addColumn<QKeySequence>("opening");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("F10") << QKeySequence(Qt::Key_F10) << QStringList{"View", "Tools", "Help", "File"};
        QTest::newRow("Alt+V") << QKeySequence(Qt::ALT | Qt::Key_V) << QStringList{"Tools", "Help", "File", "View"};
    }
    void menuArrowsLeaveThePageFocus()
    {
        QFETCH(QKeySequence, opening);
        QFETCH(QStringList, titles);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A Dashboard card's Refresh, shown once its scan has ended.
        PillButton *refresh = nullptr;
        // The assignment inside the condition reruns the lambda on every poll, for up to 20000 ms,
        // until a visible "Refresh" button appears, and leaves it in refresh.
        QTRY_VERIFY_WITH_TIMEOUT(
            refresh = [&window]() -> PillButton * {
                for (PillButton *button : window.findChildren<PillButton *>()) {
                    if (button->text() == u"Refresh" && button->isVisible())
                        return button;
                }
                return nullptr;
            }(),
            20000);
        refresh->setFocus(Qt::TabFocusReason);

        QTest::keyClick(refresh, opening[0].key(), opening[0].keyboardModifiers());
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        // Focus stays on the page control after F10 but can sit on the menu bar after Alt and a
        // letter, so either is accepted.
        QWidget *held = QApplication::focusWidget();
        QVERIFY(held == refresh || held == window.menuBar());
        // The spy starts after the menu is open, so it counts only focus moves made by the arrow
        // keys.
        QSignalSpy focusMoves(window.windowHandle(), &QWindow::focusObjectChanged);
        // Queried again each time, because every Right opens a different QMenu.
        const auto openMenu = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
        for (const QString &title : titles) {
            QTest::keyClick(openMenu(), Qt::Key_Right);
            // The popup can be missing for a moment between menus, so an empty title is compared
            // instead of dereferencing null.
            QTRY_COMPARE(openMenu() ? openMenu()->title().remove(u'&') : QString(), title);
            QCOMPARE(openMenu()->activeAction(), openMenu()->actions().constFirst());
            QCOMPARE(window.menuBar()->activeAction(), openMenu()->menuAction());
        }
        QTest::keyClick(openMenu(), Qt::Key_Left);
        QTRY_COMPARE(openMenu() ? openMenu()->title().remove(u'&') : QString(), titles.at(2));
        QCOMPARE(QApplication::focusWidget(), held);
        QCOMPARE(focusMoves.size(), 0);

        // Up and Down stay within the open menu.
        QMenu *open = openMenu();
        // Down moves the active item off the first one and must not switch menus.
        QTest::keyClick(open, Qt::Key_Down);
        QCOMPARE(openMenu(), open);
        QVERIFY(open->activeAction() != open->actions().constFirst());
        QTest::keyClick(open, Qt::Key_Escape);
        QTRY_VERIFY(!open->isVisible());
        // After Escape the menu bar can still hold a highlighted title, for instance after Alt and
        // a letter. A second Escape clears it.
        if (window.menuBar()->activeAction())
            QTest::keyClick(window.menuBar(), Qt::Key_Escape);
        // With the menus gone, focus must be back on the page's Refresh button.
        QTRY_COMPARE(QApplication::focusWidget(), refresh);
    }

    void closeKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QKeySequence>("keys");
        // closes is what the key is expected to do. The onboarding tour must stay open on Ctrl+W.
        QTest::addColumn<bool>("closes");
        const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
        QTest::newRow("about, Escape") << "about" << QKeySequence(Qt::Key_Escape) << true;
        QTest::newRow("about, Ctrl+W") << "about" << ctrlW << true;
        QTest::newRow("settings, Ctrl+W") << "settings" << ctrlW << true;
        QTest::newRow("history, Ctrl+W") << "history" << ctrlW << true;
        QTest::newRow("shortcuts, Ctrl+W") << "shortcuts" << ctrlW << true;
        QTest::newRow("tour stays, Ctrl+W") << "tour" << ctrlW << false;
    }

    void closeKeys()
    {
        QFETCH(QString, window);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, closes);
        // Only the first combination of the sequence is sent.
        const QKeyCombination key = keys[0];
        if (window == u"about") {
            AboutView about;
            about.show();
            // The about view is activated so it, not the earlier window, receives the key.
            about.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            QTest::keyClick(&about, key.key(), key.keyboardModifiers());
            // Read right after the key with no wait, so closing must happen during the key event
            // itself.
            QCOMPARE(about.isVisible(), !closes);
            return;
        }
        const std::map<QString, ContentView::Sheet> &sheets = sheetsByName();
        MainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ContentView *content = main.contentView();
        content->openSheet(sheets.at(window));
        QDialog *dialog = content->sheet(sheets.at(window));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        // Polls until the dialog is active, so the key goes to it and not to the main window.
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::keyClick(dialog, key.key(), key.keyboardModifiers());
        QCOMPARE(content->isSheetShown(sheets.at(window)), !closes);
        // A sheet that stayed open is rejected so it does not outlive the slot.
        if (!closes)
            dialog->reject();
    }

private:
    // Created in init and released in cleanup, so each slot sees a fresh one.
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<FixtureTree> m_home;
    std::unique_ptr<ScopedEnvironment> m_environment;
    // Lives as long as the test object, and init sets its handler again before every slot.
    FakeProcessRunner m_du;
};

QUILLMERE_TEST(KeyboardAccessTest)
#include "tst_KeyboardAccess.moc"
