// The moves to the Trash of the File Browser, Search and the Disk Analyzer for the table of every run kind. Each
// is started from its page by keyboard, as a user starts it; the Trash is a stand-in that moves into a folder of
// its own.

#include "FakeFolderPicker.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "RunCase.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include "browser/BrowserStatusBar.h"
#include "browser/BrowserTrashService.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserView.h"
#include "browser/FileListView.h"
#include "browser/SearchResultsListView.h"
#include "browser/SearchService.h"
#include "browser/SearchView.h"
#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/DiskAnalyzerView.h"
#include "foundation/AnalyzerTrashRun.h"
#include "foundation/DiskService.h"
#include "foundation/ElidedLabel.h"
#include "foundation/PillButton.h"
#include "platform/FileName.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

// Ten seconds, in milliseconds, for every wait in this file.
constexpr int Timeout = 10000;

// The active popup when it is a QMenu; null when none is open or it is another kind.
QMenu *shownPopup()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The first action whose text begins with the given text; null for a null menu or no match.
QAction *actionStartingWith(const QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(text))
            return action;
    }
    return nullptr;
}

// Return on the menu's Trash item, as a user picks it: a disabled item does nothing. Closes the menu after.
void chooseTrashItem(QMenu *menu)
{
    if (!menu)
        return;
    // The prefix Mov matches both the ready text Move to Trash and the busy text Moving to Trash.
    QAction *trash = actionStartingWith(menu, QStringLiteral("Mov"));
    if (trash) {
        menu->setActiveAction(trash);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    // Whatever popup is still open goes, so a disabled item does not leave its menu up for the
    // next step.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Asks for a row's menu with the Menu key, or by a right click at a point of the viewport.
void requestMenu(QWidget *widget, QContextMenuEvent::Reason reason, const QPoint &at = {})
{
    // The event carries the local point and its global position; with the default point it stands
    // for a Menu key press. sendEvent delivers it at once rather than queueing it.
    QContextMenuEvent event(reason, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// Empty when the Trash item has exactly the expected text and is disabled; otherwise a description
// such as the menu offering "Move to Trash" (enabled).
QString menuItemState(const QMenu *menu, const QString &expectedText)
{
    const QAction *trash = actionStartingWith(menu, QStringLiteral("Mov"));
    if (!trash)
        return QStringLiteral("the menu has no Trash item");
    if (trash->text() != expectedText || trash->isEnabled())
        return QStringLiteral("the menu offers \"%1\" (%2)")
            .arg(trash->text(), trash->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    return {};
}

// A home of a few files, the Trash stand-in and a window ready for shortcuts.
class TrashCase : public RunCase
{
protected:
    TrashCase()
    {
        m_environment.set("HOME", FileName::encode(m_tree.root()));
        m_trash.setTrashFolder(m_trashFolder.path());
    }

    static void activate(MainWindow &window)
    {
        // Activation lets keyboard shortcuts reach the page.
        window.activateWindow();
        // Best effort: a platform without a window manager may never say so, and the page works either way.
        static_cast<void>(QTest::qWaitForWindowActive(&window));
    }

    FixtureTree m_tree;
    ScopedEnvironment m_environment;
    TempFolder m_trashFolder;
    FakeTrash m_trash;
};

// Three files selected and sent with Ctrl+Backspace; b.txt cannot move.
class FileBrowserTrashCase : public TrashCase
{
public:
    FileBrowserTrashCase()
    {
        // Three ten-byte files; the Trash refuses b.txt, so the batch ends with a partial failure.
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            m_tree.file(QString::fromLatin1(name), 10);
        m_trash.setFailingPaths({m_tree.path(QStringLiteral("b.txt"))});
    }
    ~FileBrowserTrashCase() override
    {
        // A failure left unseen would alert on the next test's File Browser.
        BrowserTrashService &service = BrowserTrashService::shared();
        // The failure is acknowledged by its serial.
        service.acknowledgeFailure(service.unseenFailure().serial());
    }

    SidebarItem page() const override { return SidebarItem::FileBrowser; }
    bool isRunning() const override { return BrowserTrashService::shared().isRunning(); }

    QString prepare(MainWindow &window) override
    {
        // Waits until all three files are listed.
        if (!QTest::qWaitFor([&] { return names(shown(window)).size() == 3; }, Timeout))
            return QStringLiteral("the page lists ") + names(shown(window)).join(u',');
        return {};
    }

    QString start(MainWindow &window) override
    {
        activate(window);
        FileBrowserView *view = shown(window);
        // The listing must have settled before the selection is made.
        if (!PageListing::settled(view->model()))
            return QStringLiteral("the folder was never listed");
        // Focus goes to the list so Ctrl+A and Ctrl+Backspace reach it.
        view->listView()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view->listView(), Qt::Key_A, Qt::ControlModifier);
        // The selection is checked before the move, so a wrong count shows up here and not as a
        // Trash count later.
        if (view->model()->selected().size() != 3)
            return QStringLiteral("Ctrl+A selected %1 items").arg(view->model()->selected().size());
        QTest::keyClick(view->listView(), Qt::Key_Backspace, Qt::ControlModifier);
        return {};
    }

    QString checkShowsRun(MainWindow &window) override
    {
        FileBrowserView *view = shown(window);
        if (!view->model()->isTrashing())
            return QStringLiteral("the page does not know of the batch");
        const QStringList texts = view->statusBar()->shownTexts();
        // The spinner must show and the last status text must start with Moving to Trash.
        if (!view->statusBar()->isSpinnerShown() || !texts.constLast().startsWith(QStringLiteral("Moving to Trash")))
            return QStringLiteral("the status bar says ") + texts.join(QStringLiteral(" | "));
        // A page shown afresh lists its folder on a worker.
        if (!PageListing::settled(view->model()) || view->model()->rowCount() == 0)
            return QStringLiteral("the page lists no items");
        // The menu is built for the first item with no parent and is owned here.
        std::unique_ptr<QMenu> menu(view->itemContextMenu(view->model()->itemAt(0), nullptr));
        const QAction *trash = actionStartingWith(menu.get(), QStringLiteral("Move to Trash"));
        // The item's Trash action must exist and be disabled while the batch runs.
        if (!trash || trash->isEnabled())
            return QStringLiteral("the item menu offers Move to Trash");
        return {};
    }

    void tryStartAgain(MainWindow &window) override
    {
        activate(window);
        FileBrowserView *view = shown(window);
        view->listView()->setFocus(Qt::TabFocusReason);
        // Home and Ctrl+Backspace, then the Menu key and a right click on the second row, each
        // followed by picking the Trash item.
        QTest::keyClick(view->listView(), Qt::Key_Home);
        QTest::keyClick(view->listView(), Qt::Key_Backspace, Qt::ControlModifier);
        QTest::keyClick(view->listView(), Qt::Key_Menu);
        chooseTrashItem(view->shownMenu());
        const QRect row = view->listView()->visualRect(view->listView()->model()->index(1, 0));
        requestMenu(view->listView()->viewport(), QContextMenuEvent::Mouse, row.center());
        chooseTrashItem(view->shownMenu());
    }

    QString checkShowsOutcome(MainWindow &window) override
    {
        FileBrowserView *view = shown(window);
        // Exactly three requests: the three selected files, b.txt included, and none from the
        // attempts during the run.
        if (m_trash.requestedPaths().size() != 3)
            return QStringLiteral("the Trash was asked for %1 items").arg(m_trash.requestedPaths().size());
        if (!PageListing::settled(view->model()))
            return QStringLiteral("the folder was never listed again");
        // Once the folder is listed again, only the refused b.txt remains.
        if (names(view) != QStringList{QStringLiteral("b.txt")})
            return QStringLiteral("the page lists ") + names(view).join(u',');
        if (!QTest::qWaitFor([view] { return view->errorAlert() && view->errorAlert()->isVisible(); }, Timeout))
            return QStringLiteral("no alert");
        const QString text = view->errorAlert()->text();
        // The alert text begins with the count and the reason, then names b.txt with its own
        // message.
        if (!text.startsWith(QStringLiteral("Couldn't move 1 item(s) to Trash: Permission denied.\nb.txt: ")))
            return QStringLiteral("the alert says ") + text;
        // Accepting closes the alert.
        view->errorAlert()->accept();
        return {};
    }

private:
    static FileBrowserView *shown(const MainWindow &window)
    {
        return qobject_cast<FileBrowserView *>(shownPage(window));
    }
    static QStringList names(const FileBrowserView *view)
    {
        QStringList list;
        // Names as the page filters them, in the page's order.
        for (const FileItem &item : view->model()->filteredItems())
            list.append(item.name);
        return list;
    }
};

// A search for "report", then Move to Trash from the first row's menu, opened with the Menu key.
class SearchTrashCase : public TrashCase
{
public:
    SearchTrashCase()
    {
        // Two names contain report and one does not, so the search finds two.
        m_tree.file(QStringLiteral("report-2023.txt"), 20);
        m_tree.file(QStringLiteral("report-2024.txt"), 10);
        m_tree.file(QStringLiteral("notes.md"), 5);
    }
    // The shared results are cleared for the next case.
    ~SearchTrashCase() override { SearchService::shared().clearResults(); }

    SidebarItem page() const override { return SidebarItem::Search; }
    bool isRunning() const override { return SearchService::shared().isTrashing(); }

    QString prepare(MainWindow &window) override { return search(window); }

    QString start(MainWindow &window) override
    {
        SearchResultsListView *list = resultsList(window);
        list->setFocus(Qt::TabFocusReason);
        // Down with no row selected must select the first row; its result is kept to check the
        // move.
        QTest::keyClick(list, Qt::Key_Down);
        const std::optional<SearchResult> chosen = shown(window)->selectedResult();
        if (!chosen)
            return QStringLiteral("Down selected no row");
        m_moved = *chosen;
        QTest::keyClick(list, Qt::Key_Menu);
        QMenu *menu = shownPopup();
        if (!menu)
            return QStringLiteral("the Menu key opened no menu");
        chooseTrashItem(menu);
        return {};
    }

    QString checkShowsRun(MainWindow &window) override
    {
        SearchView *view = shown(window);
        const auto *note = view->findChild<ElidedLabel *>(QStringLiteral("trashNote"));
        // The note quotes the name with curly quotes and ends with an ellipsis character.
        const QString expected = QStringLiteral("Moving \u201c%1\u201d to the Trash\u2026").arg(m_moved.name);
        if (!note || note->isHidden() || note->text() != expected)
            return QStringLiteral("the page does not show the move: ") + (note ? note->text() : QString());
        // The moved row's menu reads Moving to Trash…, and every other row's menu asks to wait;
        // both must be disabled.
        for (const SearchResult &result : SearchService::shared().results()) {
            std::unique_ptr<QMenu> menu(view->resultContextMenu(result));
            const QString problem =
                menuItemState(menu.get(),
                              result.path == m_moved.path ? QStringLiteral("Moving to Trash\u2026")
                                                          : QStringLiteral("Move to Trash (wait for move)"));
            if (!problem.isEmpty())
                return result.name + QStringLiteral(": ") + problem;
        }
        return {};
    }

    void tryStartAgain(MainWindow &window) override
    {
        // The rebuilt page lists nothing until the user searches again; its rows then offer no second move.
        if (!search(window).isEmpty())
            return;
        SearchResultsListView *list = resultsList(window);
        list->setFocus(Qt::TabFocusReason);
        // Each row is reached with Down, then its menu is opened by the Menu key and by a right
        // click, each followed by picking the Trash item.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Menu);
            chooseTrashItem(shownPopup());
            requestMenu(list->viewport(), QContextMenuEvent::Mouse,
                        list->visualRect(list->model()->index(row, 0)).center());
            chooseTrashItem(shownPopup());
        }
    }

    QString checkShowsOutcome(MainWindow &window) override
    {
        SearchView *view = shown(window);
        // Only the moved result's path reached the Trash.
        if (m_trash.requestedPaths() != QStringList{m_moved.path})
            return QStringLiteral("the Trash was asked for ") + m_trash.requestedPaths().join(u',');
        QStringList names;
        for (const SearchResult &result : view->filteredResults())
            names.append(result.name);
        // One result remains, and it is not the moved one.
        if (names.size() != 1 || names.contains(m_moved.name))
            return QStringLiteral("the results hold ") + names.join(u',');
        const auto *count = view->findChild<QLabel *>(QStringLiteral("resultCount"));
        // The count label must read 1 results, as the page writes it.
        if (!count || count->isHidden() || count->text() != QStringLiteral("1 results"))
            return QStringLiteral("the title row says ") + (count ? count->text() : QString());
        const auto *note = view->findChild<ElidedLabel *>(QStringLiteral("trashNote"));
        // The note must exist and be hidden again.
        if (!note || !note->isHidden())
            return QStringLiteral("the page still shows a move");
        return {};
    }

private:
    static SearchView *shown(const MainWindow &window) { return qobject_cast<SearchView *>(shownPage(window)); }
    static SearchResultsListView *resultsList(const MainWindow &window)
    {
        return shown(window)->findChild<SearchResultsListView *>(QStringLiteral("resultsList"));
    }
    static QString search(MainWindow &window)
    {
        auto *field = shown(window)->findChild<QLineEdit *>(QStringLiteral("searchField"));
        field->setFocus(Qt::OtherFocusReason);
        // The field is cleared first so a second search types report afresh.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("report"));
        QTest::keyClick(field, Qt::Key_Return);
        if (!QTest::qWaitFor([] { return !SearchService::shared().isSearching(); }, Timeout))
            return QStringLiteral("the search did not end");
        // Of the three files, two names contain report.
        if (SearchService::shared().results().size() != 2)
            return QStringLiteral("the search found %1 items").arg(SearchService::shared().results().size());
        return {};
    }

    SearchResult m_moved;
};

// The folder analyzed is chosen with Change Folder; its largest file is rewritten after the scan, so its move fails
// the check right before the Trash. Ctrl+R during the move asks for a scan that waits for the move's end.
class DiskAnalyzerTrashCase : public TrashCase
{
public:
    // The fake picker answers Change Folder with the analyzed folder.
    DiskAnalyzerTrashCase()
        : m_picker(m_tree.folder(QStringLiteral("analyzed")))
    {
        // By size big.bin comes first: 200000 bytes against 50000.
        m_tree.file(QStringLiteral("analyzed/big.bin"), 200000);
        m_tree.file(QStringLiteral("analyzed/small.bin"), 50000);
    }

    SidebarItem page() const override { return SidebarItem::DiskAnalyzer; }
    bool isRunning() const override { return DiskService::shared().isTrashingAnalyzerItem(); }

    QString prepare(MainWindow &window) override
    {
        DiskAnalyzerView *view = shown(window);
        DiskService &disk = DiskService::shared();
        // Change Folder shows once the scan the page started on appearing has ended.
        if (!QTest::qWaitFor([&] { return !disk.isScanningAnalyzer(); }, Timeout))
            return QStringLiteral("the page's first scan did not end");
        // Change Folder asks the picker, and its answer starts a scan of the analyzed folder.
        view->findChild<PillButton *>(QStringLiteral("changeFolder"))->click();
        const QString folder = m_tree.path(QStringLiteral("analyzed"));
        if (!QTest::qWaitFor(
                [&] {
                    // A scan of another root ending does not count: the root must be the chosen
                    // folder.
                    return !disk.isScanningAnalyzer() && disk.analyzerRoot() && disk.analyzerRoot()->path == folder;
                },
                Timeout))
            return QStringLiteral("the scan of the chosen folder did not end");
        if (rowNames(view) != QStringList{QStringLiteral("big.bin"), QStringLiteral("small.bin")})
            return QStringLiteral("the page lists ") + rowNames(view).join(u',');
        // Rewritten to 100 bytes after the scan, so the file no longer matches what the scan
        // recorded.
        m_tree.file(QStringLiteral("analyzed/big.bin"), 100);
        return {};
    }

    QString start(MainWindow &window) override
    {
        DiskAnalyzerView *view = shown(window);
        view->selectFirst();
        // A keyboard-reason event with no point stands for the Menu key on the selected row,
        // big.bin.
        requestMenu(view->entriesList(), QContextMenuEvent::Keyboard);
        QMenu *menu = shownPopup();
        if (!menu)
            return QStringLiteral("the Menu key opened no menu");
        chooseTrashItem(menu);
        // The scan generation is taken once the move has begun; checkShowsRun expects it unchanged
        // and checkShowsOutcome expects exactly one more.
        m_generation = DiskService::shared().analyzerScanGeneration();
        return {};
    }

    QString checkShowsRun(MainWindow &window) override
    {
        DiskAnalyzerView *view = shown(window);
        if (!view->isTrashing())
            return QStringLiteral("the page does not know of the move");
        const auto *note = view->findChild<ElidedLabel *>(QStringLiteral("trashNote"));
        if (!note || note->isHidden()
            || note->text() != QStringLiteral("Moving \u201cbig.bin\u201d to the Trash\u2026"))
            return QStringLiteral("the header does not show the move: ") + (note ? note->text() : QString());
        for (const FileEntry &entry : view->sortedChildren()) {
            std::unique_ptr<QMenu> menu(view->entryContextMenu(entry));
            const QString problem = menuItemState(menu.get(),
                                                  entry.name == QStringLiteral("big.bin")
                                                      ? QStringLiteral("Moving to Trash\u2026")
                                                      : QStringLiteral("Move to Trash (wait for move)"));
            if (!problem.isEmpty())
                return entry.name + QStringLiteral(": ") + problem;
        }
        // A changed generation means a scan started while the move ran.
        if (DiskService::shared().analyzerScanGeneration() != m_generation)
            return QStringLiteral("a scan started during the move");
        return {};
    }

    void tryStartAgain(MainWindow &window) override
    {
        activate(window);
        DiskAnalyzerView *view = shown(window);
        AnalyzerEntriesList *list = view->entriesList();
        view->selectFirst();
        // For every row both menus are asked for and the Trash item picked, then Down moves to the
        // next row.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            requestMenu(list, QContextMenuEvent::Keyboard);
            chooseTrashItem(shownPopup());
            requestMenu(list, QContextMenuEvent::Mouse, list->visualRect(list->model()->index(row, 0)).center());
            chooseTrashItem(shownPopup());
            QTest::keyClick(list, Qt::Key_Down);
        }
        // Ctrl+R during the move asks for a scan.
        QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
    }

    QString checkShowsOutcome(MainWindow &window) override
    {
        DiskService &disk = DiskService::shared();
        // No path at all reached the Trash: the check before it refused the changed file.
        if (!m_trash.requestedPaths().isEmpty())
            return QStringLiteral("the changed item reached the Trash");
        // The scan Ctrl+R asked for ran once, after the move.
        if (!QTest::qWaitFor([&] { return !disk.isScanningAnalyzer(); }, Timeout))
            return QStringLiteral("the scan asked for during the move did not end");
        // Exactly one full scan after the move; a second scan started during the move would make
        // the count two.
        if (disk.analyzerScanGeneration() != m_generation + 1 || disk.isAnalyzerResultPartial())
            return QStringLiteral("%1 scans ran after the move").arg(disk.analyzerScanGeneration() - m_generation);
        DiskAnalyzerView *view = shown(window);
        if (!QTest::qWaitFor([view] { return view->alert() && view->alert()->isVisible(); }, Timeout))
            return QStringLiteral("no alert");
        if (view->alert()->text() != QStringLiteral("Couldn't move to trash: it changed since the scan"))
            return QStringLiteral("the alert says ") + view->alert()->text();
        // The failure is not left pending, so the page shown has taken it.
        if (disk.analyzerTrash().failure().isPending())
            return QStringLiteral("the failure stays for the next page");
        // The new scan sorts by the new sizes: small.bin at 50000 bytes now comes before big.bin
        // at 100.
        if (rowNames(view) != QStringList{QStringLiteral("small.bin"), QStringLiteral("big.bin")})
            return QStringLiteral("the page lists ") + rowNames(view).join(u',');
        view->alert()->accept();
        return {};
    }

private:
    static DiskAnalyzerView *shown(const MainWindow &window)
    {
        return qobject_cast<DiskAnalyzerView *>(shownPage(window));
    }
    static QStringList rowNames(const DiskAnalyzerView *view)
    {
        QStringList names;
        // Row names in the page's sorted order.
        for (const FileEntry &entry : view->sortedChildren())
            names.append(entry.name);
        return names;
    }

    FakeFolderPicker m_picker;
    // Set in start; zero until then.
    int m_generation = 0;
};

} // namespace

QUILLMERE_RUN_CASE(fileBrowserTrash, "file browser trash", FileBrowserTrashCase)
QUILLMERE_RUN_CASE(searchTrash, "search trash", SearchTrashCase)
QUILLMERE_RUN_CASE(diskAnalyzerTrash, "disk analyzer trash", DiskAnalyzerTrashCase)
