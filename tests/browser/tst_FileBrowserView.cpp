#include "DesktopFonts.h"
#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeTerminalLauncher.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/BookmarkRow.h"
#include "browser/BookmarksSidebar.h"
#include "browser/BreadcrumbBar.h"
#include "browser/BrowserStatusBar.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/FileBrowserView.h"
#include "browser/FileGridView.h"
#include "browser/FileListHeader.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "browser/FilterBar.h"
#include "browser/ImagePreviewLoader.h"
#include "browser/PathEditorBox.h"
#include "browser/PathErrorBanner.h"
#include "browser/PreviewPanel.h"
#include "browser/SymbolButton.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/AppCommands.h"
#include "shell/ContentView.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// A page over a temporary HOME holding a folder and five text files, with every outside effect faked: folders measure 4
// KB at once (or wait at a gate), the Trash moves into a folder of its own, and the file viewer and terminal only
// record.
struct Fixture {
    TestSettings settings;
    FixtureTree tree;
    TempFolder trashFolder;
    ScopedEnvironment environment;
    FakeSizeProbe du;
    std::shared_ptr<QSemaphore> gate;
    FakeTrash trash;
    FakeTerminalLauncher terminal;
    FakeFileViewer viewer;
    std::unique_ptr<FileBrowserView> page;

    Fixture()
    {
        du.setHandler([this](const QString &) {
            if (const std::shared_ptr<QSemaphore> held = gate)
                held->acquire();
            return qint64(4096);
        });
        trash.setTrashFolder(trashFolder.path());
        FileViewer::setInstance(&viewer);
        environment.set("HOME", FileName::encode(tree.root()));
        tree.folder("Docs");
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            tree.file(QString::fromLatin1(name), QByteArray("text of ") + name);
    }
    ~Fixture()
    {
        if (gate)
            gate->release(1000);
        page.reset();
        JobPools::blocking().waitForDone(5000);
        FileViewer::setInstance(nullptr);
    }
    // Shows a new page on the home folder, active so that its keys work.
    bool open(const QSize &size = QSize(1100, 700))
    {
        page = std::make_unique<FileBrowserView>();
        page->resize(size);
        page->show();
        page->activateWindow();
        return QTest::qWaitForWindowActive(page.get());
    }
    FileBrowserModel *model() const { return page->model(); }
    QString path(const QString &relative) const { return tree.path(relative); }
    FileItem item(const QString &relative) const
    {
        const FileBrowserModel *browser = model();
        return browser->items().value(browser->indexOfPath(path(relative)));
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const FileItem &item : model()->filteredItems())
            names.append(item.name);
        return names;
    }
};

void click(FileItemView *view, const QString &path, Qt::KeyboardModifiers modifiers = {})
{
    const QRect rect = view->itemRect(path);
    QVERIFY2(!rect.isEmpty(), qPrintable(path));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void doubleClick(FileItemView *view, const QString &path)
{
    const QRect rect = view->itemRect(path);
    QVERIFY2(!rect.isEmpty(), qPrintable(path));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

void rightClick(FileItemView *view, const QPoint &at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *action(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QSet<QString> paths(const Fixture &fixture, const QStringList &relatives)
{
    QSet<QString> result;
    for (const QString &relative : relatives)
        result.insert(fixture.path(relative));
    return result;
}

// A PNG of the given size, one colour, compressed small.
QString writeImage(FixtureTree &tree, const QString &relative, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString full = tree.file(relative, QByteArray());
    return image.save(full, "PNG") ? full : QString();
}

} // namespace

class FileBrowserViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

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
        QTest::addColumn<QString>("family");
        for (const QString &family : DesktopFonts::families())
            QTest::newRow(qPrintable(family)) << family;
    }
    void toolbarShowsHiddenWhereTheFullRowFits()
    {
        QFETCH(QString, family);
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
        hidden->click();
        QVERIFY(page->model()->showHidden());

        const auto rowFits = [toolbar] {
            return toolbar->width() >= toolbar->minimumSizeHint().width()
                && toolbar->previewButton()->geometry().right() < toolbar->width();
        };
        QTRY_COMPARE(window.size(), QSize(1280, 800));
        QVERIFY(rowFits());
        QVERIFY(!toolbar->isCompact());
        QCOMPARE(hidden->label(), QStringLiteral("Hidden"));
        QVERIFY(hidden->isChecked());
        QCOMPARE(hidden->accessibleName(), QStringLiteral("Show Hidden Files"));

        window.resize(1100, 700);
        QTRY_COMPARE(window.contentView()->size(), QSize(1100, 700));
        QCoreApplication::processEvents();
        QVERIFY(page->minimumSizeHint().width() <= page->width());
        QVERIFY(rowFits());
        QCOMPARE(hidden->label().isEmpty(), toolbar->isCompact());
        QVERIFY(hidden->isChecked());
        QVERIFY(QAccessible::queryAccessibleInterface(hidden)->state().checked);
        QCOMPARE(hidden->accessibleName(), QStringLiteral("Show Hidden Files"));
        window.close();
        JobPools::blocking().waitForDone(5000);
    }

    void listsTheHomeFolderAndSwitchesBetweenListAndGrid()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserView *page = fixture.page.get();
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
        QCOMPARE(fixture.model()->history(), QStringList{fixture.tree.root()});
        QCOMPARE(fixture.shownNames(), QStringList({"Docs", "a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
        QCOMPARE(page->listModel()->rowCount(), 6);
        QCOMPARE(page->currentView(), static_cast<FileItemView *>(page->listView()));
        QVERIFY(page->listView()->isVisible());
        QVERIFY(!page->listView()->itemRect(fixture.path("e.txt")).isEmpty());
        QCOMPARE(page->sidebar()->width(), BookmarksSidebar::Width);
        QCOMPARE(page->previewPanel()->width(), PreviewPanel::Width);
        // The folder on screen is measured; files never are.
        QTRY_COMPARE(page->listModel()->indexOfPath(fixture.path("Docs")).data(FileListModel::SizeTextRole).toString(),
                     QStringLiteral("4.0 KB"));
        QCOMPARE(fixture.du.calls().size(), 1);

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
        page->toolbar()->gridButton()->click();
        QCOMPARE(fixture.model()->viewMode(), FileBrowserModel::ViewMode::Grid);
        page->toolbar()->listButton()->click();
        QVERIFY(page->listView()->isVisible());
        QCOMPARE(fixture.du.calls().size(), 1);
    }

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
        QTRY_VERIFY(!grid->itemRect(shown.first().path).isEmpty());
        const int firstTop = grid->itemRect(shown.first().path).top();
        int onFirstLine = 0;
        int previousRight = -1;
        for (const FileItem &item : shown) {
            const QRect rect = grid->itemRect(item.path);
            if (rect.top() != firstTop)
                break;
            ++onFirstLine;
            QVERIFY(rect.left() > previousRight);
            QVERIFY(rect.right() < grid->viewport()->width());
            if (columns > 1)
                QVERIFY2(rect.width() >= FileGridView::MinimumCellWidth, qPrintable(QString::number(rect.width())));
            previousRight = rect.right();
        }
        QCOMPARE(onFirstLine, std::min<int>(columns, int(shown.size())));
        // One more column of 100 points would not fit between the 16-point paddings.
        const int padded = grid->viewport()->width() + 2 * (FileGridView::Padding - FileGridView::CellSpacing / 2);
        QVERIFY((columns + 1) * FileGridView::MinimumCellWidth + columns * FileGridView::CellSpacing
                >= padded - 2 * FileGridView::Padding);
        if (width <= 200)
            QCOMPARE(columns, 1);
    }

    void headerSortsByItsColumns()
    {
        Fixture fixture;
        fixture.tree.file("big.log", 5000);
        fixture.tree.file("small.log", 10);
        QVERIFY(fixture.open());
        FileListHeader *header = fixture.page->listView()->header();
        SymbolButton *size = header->button(FileBrowserModel::SortKey::Size);
        QCOMPARE(size->label(), QStringLiteral("SIZE"));
        QCOMPARE(header->button(FileBrowserModel::SortKey::Name)->symbol(), QStringLiteral("chevron.up"));
        QVERIFY(size->symbol().isEmpty());

        size->click();
        QCOMPARE(fixture.model()->sortBy(), FileBrowserModel::SortKey::Size);
        QVERIFY(!fixture.model()->sortAscending());
        QCOMPARE(size->symbol(), QStringLiteral("chevron.down"));
        QVERIFY(header->button(FileBrowserModel::SortKey::Name)->symbol().isEmpty());
        QCOMPARE(fixture.shownNames().mid(0, 2), QStringList({"Docs", "big.log"}));
        QCOMPARE(fixture.shownNames().constLast(), QStringLiteral("small.log"));
        QCOMPARE(fixture.page->listModel()->index(1, 0).data().toString(), QStringLiteral("big.log"));

        size->click();
        QVERIFY(fixture.model()->sortAscending());
        QCOMPARE(size->symbol(), QStringLiteral("chevron.up"));
        QCOMPARE(fixture.shownNames().mid(0, 2), QStringList({"Docs", "small.log"}));
        QCOMPARE(fixture.shownNames().constLast(), QStringLiteral("big.log"));

        header->button(FileBrowserModel::SortKey::Modified)->click();
        QCOMPARE(fixture.model()->sortBy(), FileBrowserModel::SortKey::Modified);
        QVERIFY(!fixture.model()->sortAscending());
    }

    void filterNarrowsTheListingAsTyped()
    {
        Fixture fixture;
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
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("2 of 7"));
        QVERIFY(bar->clearButton()->isVisible());

        QTest::keyClicks(bar->field(), "zz");
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("0 of 7"));
        QCOMPARE(fixture.page->listView()->emptyMessage(), QStringLiteral("No items match filter"));
        QCOMPARE(fixture.page->listView()->emptySymbol(), QStringLiteral("magnifyingglass"));
        // The status bar counts the whole folder.
        QCOMPARE(fixture.page->statusBar()->shownTexts().first(), QStringLiteral("7 items"));

        bar->clearButton()->click();
        QCOMPARE(bar->field()->text(), QString());
        QVERIFY(bar->countLabel()->isHidden());
        QCOMPARE(fixture.page->listModel()->rowCount(), 7);

        // The filter outlives a move to another folder.
        QTest::keyClicks(bar->field(), "x");
        fixture.model()->navigate(fixture.path("Docs"), true);
        QCOMPARE(bar->field()->text(), QStringLiteral("x"));
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("0 of 0"));
    }

    void selectsByClickShiftAndCtrl_data()
    {
        // Clicks in order: a name, with "+" for Shift and "^" for Ctrl in front.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("plain") << QStringList{"a.txt", "c.txt"} << QStringList{"c.txt"} << "c.txt";
        QTest::newRow("shift range down") << QStringList{"a.txt", "+d.txt"}
                                          << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"} << "a.txt";
        QTest::newRow("shift inside keeps the rest") << QStringList{"a.txt", "+d.txt", "+b.txt"}
                                                     << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"} << "a.txt";
        QTest::newRow("shift range up") << QStringList{"d.txt", "+b.txt"} << QStringList{"b.txt", "c.txt", "d.txt"}
                                        << "d.txt";
        QTest::newRow("ctrl deselects and anchors") << QStringList{"a.txt", "^c.txt", "^a.txt", "+e.txt"}
                                                    << QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}
                                                    << "a.txt";
        QTest::newRow("ctrl shift acts as ctrl") << QStringList{"a.txt", "^+c.txt"} << QStringList{"a.txt", "c.txt"}
                                                 << "c.txt";
        QTest::newRow("shift without anchor") << QStringList{"+c.txt"} << QStringList{"c.txt"} << "c.txt";
        QTest::newRow("folder and files") << QStringList{"Docs", "+b.txt"} << QStringList{"Docs", "a.txt", "b.txt"}
                                          << "Docs";
    }
    void selectsByClickShiftAndCtrl()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        QFETCH(QString, anchor);
        Fixture fixture;
        QVERIFY(fixture.open());
        for (FileItemView *view : {static_cast<FileItemView *>(fixture.page->listView()),
                                   static_cast<FileItemView *>(fixture.page->gridView())}) {
            fixture.model()->refresh();
            fixture.model()->setViewMode(view == fixture.page->listView() ? FileBrowserModel::ViewMode::List
                                                                          : FileBrowserModel::ViewMode::Grid);
            QTRY_VERIFY(!view->itemRect(fixture.path("e.txt")).isEmpty());
            for (QString name : clicks) {
                Qt::KeyboardModifiers modifiers;
                while (name.startsWith(u'^') || name.startsWith(u'+')) {
                    modifiers |= name.startsWith(u'^') ? Qt::ControlModifier : Qt::ShiftModifier;
                    name.remove(0, 1);
                }
                click(view, fixture.path(name), modifiers);
            }
            QCOMPARE(fixture.model()->selected(), paths(fixture, selected));
            QCOMPARE(fixture.model()->lastSelected().value_or(QString()), fixture.path(anchor));
            for (const QString &name : selected)
                QVERIFY(fixture.page->listModel()->indexOfPath(fixture.path(name)).data(FileListModel::IsSelectedRole).toBool());
        }
    }

    void shiftRangeFollowsTheShownOrder()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("b.txt"));
        fixture.page->listView()->header()->button(FileBrowserModel::SortKey::Name)->click();
        QCOMPARE(fixture.shownNames(), QStringList({"Docs", "e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}));
        click(list, fixture.path("Docs"), Qt::ShiftModifier);
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"Docs", "e.txt", "d.txt", "c.txt", "b.txt"}));

        // An anchor the filter hides makes the Shift-click a plain click.
        click(list, fixture.path("a.txt"));
        QTest::keyClicks(fixture.page->filterBar()->field(), "c");
        click(list, fixture.path("c.txt"), Qt::ShiftModifier);
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"c.txt"}));
    }

    void doubleClickOpensFoldersAndFiles()
    {
        Fixture fixture;
        fixture.tree.file("Docs/inside.txt", 1);
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("a.txt"));
        doubleClick(list, fixture.path("c.txt"));
        QCOMPARE(fixture.viewer.openedPaths(), QStringList{fixture.path("c.txt")});
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
        QCOMPARE(fixture.model()->lastSelected().value_or(QString()), fixture.path("a.txt"));

        doubleClick(list, fixture.path("Docs"));
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QCOMPARE(fixture.model()->history(), QStringList({fixture.tree.root(), fixture.path("Docs")}));
        QVERIFY(fixture.model()->selected().isEmpty());
        QCOMPARE(fixture.shownNames(), QStringList{"inside.txt"});

        // No application for the file: nothing is reported.
        fixture.viewer.setOpenResult(false);
        doubleClick(list, fixture.path("Docs/inside.txt"));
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

        QSignalSpy trashing(fixture.model(), &FileBrowserModel::trashingChanged);
        QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        // The batch runs on a worker: the page says so, and offers no second move meanwhile.
        QVERIFY(fixture.model()->isTrashing());
        QCOMPARE(fixture.page->statusBar()->shownTexts().last(), QStringLiteral("Moving to Trash\u2026 0 of 2"));
        QVERIFY(fixture.page->statusBar()->isSpinnerShown());
        std::unique_ptr<QMenu> busyMenu(fixture.page->itemContextMenu(fixture.item("a.txt"), nullptr));
        QVERIFY(!action(busyMenu.get(), "Move to Trash")->isEnabled());
        QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QVERIFY(trashing.wait(5000));
        QVERIFY(!fixture.model()->isTrashing());
        // The reloaded listing may measure Docs for a moment under the same spinner.
        QTRY_VERIFY(!fixture.page->statusBar()->isSpinnerShown());
        QCOMPARE(QSet<QString>(fixture.trash.requestedPaths().cbegin(), fixture.trash.requestedPaths().cend()),
                 paths(fixture, {"b.txt", "c.txt"}));
        QCOMPARE(fixture.shownNames(), QStringList({"Docs", "a.txt", "d.txt", "e.txt"}));
        QVERIFY(fixture.model()->selected().isEmpty());
        QVERIFY(!fixture.page->errorAlert());

        // Nothing selected: nothing happens.
        QTest::keyClick(fixture.page.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(fixture.trash.requestedPaths().size(), 2);
    }

    void ctrlBackspaceInTheFilterFieldOnlyEditsIt()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        click(fixture.page->listView(), fixture.path("a.txt"));
        QLineEdit *field = fixture.page->filterBar()->field();
        QTest::keyClick(fixture.page.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "one two");
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("one "));
        QCOMPARE(fixture.model()->filterText(), QStringLiteral("one "));
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
    }

    void itemMenuActsOnTheClickedEntryAlone()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        click(list, fixture.path("a.txt"));
        click(list, fixture.path("b.txt"), Qt::ShiftModifier);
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
        action(menu, "Move to Trash")->trigger();
        QTRY_VERIFY(!fixture.model()->isTrashing());
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{fixture.path("b.txt")});
        QVERIFY(!FixtureTree::exists(fixture.path("b.txt")));
        QVERIFY(FixtureTree::exists(fixture.path("a.txt")));
        QCOMPARE(fixture.shownNames(), QStringList({"Docs", "a.txt", "c.txt", "d.txt", "e.txt"}));
        QVERIFY(fixture.model()->selected().isEmpty());
    }

    void itemMenuEntriesReachTheirActions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("texts");
        const QString reveal = QStringLiteral("Reveal in File Manager");
        QTest::newRow("file") << "a.txt"
                              << QStringList{"Open with Default App", reveal, "Copy Path", "-", "Rename…", "Move to Trash"};
        QTest::newRow("folder") << "Docs"
                                << QStringList{"Open", reveal, "Copy Path", "-", "Rename…", "Move to Trash", "-",
                                               "Open in Terminal"};
    }
    void itemMenuEntriesReachTheirActions()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, texts);
        Fixture fixture;
        QVERIFY(fixture.open());
        const FileItem item = fixture.item(entry);
        const QString path = fixture.path(entry);
        const auto menuFor = [&] {
            std::unique_ptr<QMenu> menu(fixture.page->itemContextMenu(item, nullptr));
            return menu;
        };
        QCOMPARE(actionTexts(menuFor().get()), texts);

        action(menuFor().get(), "Reveal in File Manager")->trigger();
        QCOMPARE(fixture.viewer.revealedPaths(), QList<QStringList>{{path}});

        QGuiApplication::clipboard()->setText("held before");
        action(menuFor().get(), "Copy Path")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), path);

        action(menuFor().get(), "Rename…")->trigger();
        QVERIFY(fixture.page->renamePrompt());
        QCOMPARE(fixture.page->renamePrompt()->field()->text(), entry);
        fixture.page->renamePrompt()->cancelButton()->click();
        QTRY_VERIFY(!fixture.page->renamePrompt());
        QVERIFY(FixtureTree::exists(path));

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
        fixture.tree.file("report.final.pdf", 5);
        QVERIFY(fixture.open());
        fixture.model()->beginRename(fixture.item("report.final.pdf"));
        NamePrompt *prompt = fixture.page->renamePrompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->field()->text(), QStringLiteral("report.final.pdf"));
        prompt->field()->clear();
        QTest::keyClicks(prompt->field(), "a.txt");
        prompt->acceptButton()->click();
        QTRY_VERIFY(fixture.page->errorAlert());
        QMessageBox *alert = fixture.page->errorAlert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("Error"));
        QVERIFY2(alert->text().startsWith("Couldn't rename: "), qPrintable(alert->text()));
        QVERIFY(FixtureTree::exists(fixture.path("report.final.pdf")));
        alert->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!fixture.page->errorAlert());
        QVERIFY(!fixture.model()->alertMessage());

        fixture.model()->beginRename(fixture.item("report.final.pdf"));
        QVERIFY(fixture.page->renamePrompt());
        fixture.page->renamePrompt()->field()->clear();
        QTest::keyClicks(fixture.page->renamePrompt()->field(), "report.pdf");
        QTest::keyClick(fixture.page->renamePrompt()->field(), Qt::Key_Return);
        QTRY_VERIFY(FixtureTree::exists(fixture.path("report.pdf")));
        QVERIFY(fixture.shownNames().contains("report.pdf"));
    }

    void backgroundMenuOpensTheNewFolderPrompt()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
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
        QTest::keyClicks(prompt->field(), "  Reports ");
        prompt->acceptButton()->click();
        QTRY_VERIFY(!fixture.page->newFolderPrompt());
        QVERIFY(QFileInfo(fixture.path("Reports")).isDir());
        QVERIFY(fixture.shownNames().contains("Reports"));

        // In an empty folder the empty-state area carries the same menu.
        fixture.model()->navigate(fixture.path("Reports"), true);
        QCOMPARE(list->emptyMessage(), QStringLiteral("Folder is empty"));
        QCOMPARE(list->emptySymbol(), QStringLiteral("folder"));
        rightClick(list, QPoint(20, 60));
        QCOMPARE(actionTexts(fixture.page->shownMenu()), QStringList{"New Folder"});
    }

    void pathEditorOpensWhatTheTextNames_data()
    {
        // "%r" stands for the fixture's root, "%h" for the home folder (the root as well).
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");   // relative to the root; empty: not found
        QTest::addColumn<QString>("selected"); // relative to the root
        QTest::addColumn<QString>("error");    // the banner's path when not found
        QTest::newRow("spaces around") << "  %r/Docs  " << "Docs" << "" << "";
        QTest::newRow("tilde alone") << "~" << "." << "" << "";
        QTest::newRow("tilde and path") << "~/Docs" << "Docs" << "" << "";
        QTest::newRow("file URL with escapes") << "file://%r/with%20space" << "with space" << "" << "";
        QTest::newRow("double quotes") << "\"%r/Docs\"" << "Docs" << "" << "";
        QTest::newRow("single quotes") << "'%r/Docs'" << "Docs" << "" << "";
        QTest::newRow("one-sided quote") << "\"%r/Docs" << "" << "" << "\"%r/Docs";
        QTest::newRow("quoted tilde") << "\"~/Docs\"" << "" << "" << "~/Docs";
        QTest::newRow("file opens its folder") << "%r/Docs/inside.txt" << "Docs" << "Docs/inside.txt" << "";
        QTest::newRow("relative text") << "Docs" << "" << "" << "Docs";
        QTest::newRow("missing") << "%r/nothing/here" << "" << "" << "%r/nothing/here";
        QTest::newRow("empty") << "   " << "" << "" << "";
    }
    void pathEditorOpensWhatTheTextNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, selected);
        QFETCH(QString, error);
        Fixture fixture;
        fixture.tree.folder("with space");
        fixture.tree.file("Docs/inside.txt", 1);
        QVERIFY(fixture.open());
        fixture.model()->navigate(fixture.path("Docs"), true);
        fixture.model()->navigate(fixture.tree.root(), true);
        const QString root = fixture.tree.root();
        typed.replace("%r", root);
        error.replace("%r", root);
        FileBrowserToolbar *toolbar = fixture.page->toolbar();

        QTest::keyClick(fixture.page.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(fixture.model()->editingPath());
        QCOMPARE(toolbar->locationArea(), static_cast<QWidget *>(toolbar->pathEditor()));
        QCOMPARE(toolbar->editPathButton()->symbol(), QStringLiteral("chevron.right"));
        QCOMPARE(toolbar->editPathButton()->toolTip(), QStringLiteral("Exit path editor"));
        QLineEdit *field = toolbar->pathEditor()->field();
        QCOMPARE(field->text(), root);
        QTRY_VERIFY(field->hasFocus());
        field->clear();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);

        if (opened.isEmpty()) {
            QVERIFY(fixture.model()->editingPath());
            QCOMPARE(fixture.model()->currentPath(), root);
            QVERIFY(fixture.page->pathErrorBanner()->isVisible());
            QCOMPARE(fixture.page->pathErrorBanner()->message(), QStringLiteral("Path not found: ") + error);
            QCOMPARE(toolbar->pathEditor()->borderColor().rgb(), QColor("#da3633").rgb());
            return;
        }
        const QString folder = opened == "." ? root : fixture.path(opened);
        QVERIFY(!fixture.model()->editingPath());
        QCOMPARE(toolbar->locationArea(), static_cast<QWidget *>(toolbar->breadcrumb()));
        QVERIFY(fixture.page->pathErrorBanner()->isHidden());
        QCOMPARE(fixture.model()->currentPath(), folder);
        QCOMPARE(fixture.model()->history().constLast(), folder);
        const QSet<QString> expected = selected.isEmpty() ? QSet<QString>() : paths(fixture, {selected});
        QCOMPARE(fixture.model()->selected(), expected);
        if (!selected.isEmpty())
            QCOMPARE(fixture.model()->lastSelected().value_or(QString()), fixture.path(selected));
    }

    void pathErrorClearsOnEditAndEscape()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserToolbar *toolbar = fixture.page->toolbar();
        PathErrorBanner *banner = fixture.page->pathErrorBanner();
        QLineEdit *field = toolbar->pathEditor()->field();
        const auto submitMissing = [&] {
            if (!fixture.model()->editingPath())
                toolbar->editPathButton()->click();
            field->clear();
            QTest::keyClicks(field, "/no/such/place");
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(banner->isVisible());
        };

        submitMissing();
        QTest::keyClick(field, Qt::Key_X);
        QVERIFY(banner->isHidden());
        QCOMPARE(toolbar->pathEditor()->borderColor().rgb(), QColor("#58a6ff").rgb());

        // Ctrl+L closes the editor and leaves the banner until it is dismissed.
        submitMissing();
        QTest::keyClick(fixture.page.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!fixture.model()->editingPath());
        QVERIFY(banner->isVisible());
        banner->dismissButton()->click();
        QVERIFY(banner->isHidden());

        submitMissing();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!fixture.model()->editingPath());
        QVERIFY(banner->isHidden());
        QCOMPARE(fixture.model()->pathInput(), fixture.tree.root());

        // Reopening fills the field with the folder shown, whatever was typed before.
        toolbar->editPathButton()->click();
        QCOMPARE(field->text(), fixture.tree.root());
        toolbar->pathEditor()->cancelButton()->click();
        QVERIFY(!fixture.model()->editingPath());
    }

    void breadcrumbStepsOpenTheirFolders()
    {
        Fixture fixture;
        fixture.tree.folder("Docs/Deep Näme");
        QVERIFY(fixture.open());
        fixture.model()->navigate(fixture.path("Docs/Deep Näme"), true);
        BreadcrumbBar *bar = fixture.page->toolbar()->breadcrumb();
        const QList<FileBrowserModel::PathComponent> components = fixture.model()->pathComponents();
        QCOMPARE(bar->segments().size(), components.size());
        QCOMPARE(bar->segments().constLast()->label(), QStringLiteral("Deep Näme"));
        QCOMPARE(bar->segments().constLast()->currentColor().rgb(), QColor("#e6edf3").rgb());
        QCOMPARE(bar->segments().first()->currentColor().rgb(), QColor("#8b949e").rgb());

        bar->segments().at(components.size() - 2)->click();
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QVERIFY(fixture.page->toolbar()->backButton()->isEnabled());
        QTRY_COMPARE(bar->segments().size(), components.size() - 1);

        bar->rootButton()->click();
        QCOMPARE(fixture.model()->currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(bar->segments().isEmpty());
        QVERIFY(fixture.page->toolbar()->upButton()->isEnabled());
        fixture.page->toolbar()->upButton()->click();
        QCOMPARE(fixture.model()->currentPath(), QStringLiteral("/"));

        // A click beside the steps opens the path editor on the folder shown.
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, QPoint(bar->viewport()->width() - 3, 5));
        QVERIFY(fixture.model()->editingPath());
        QCOMPARE(fixture.page->toolbar()->pathEditor()->field()->text(), QStringLiteral("/"));
    }

    // A long path starts at the root end, and the bar moves only when the user moves it: never by itself when the
    // folder or the width changes.
    void breadcrumbStartsAtTheRootAndScrollsOnlyWhenTold()
    {
        Fixture fixture;
        const QString deep = "a rather long folder name/another long folder name/the folder shown now";
        fixture.tree.folder(deep + "/inner");
        QVERIFY(fixture.open(QSize(900, 700)));
        BreadcrumbBar *bar = fixture.page->toolbar()->breadcrumb();
        QScrollBar *scroll = bar->horizontalScrollBar();
        fixture.model()->navigate(fixture.path(deep), true);
        QTRY_VERIFY(scroll->maximum() > 0);
        QCoreApplication::processEvents();
        QCOMPARE(scroll->value(), 0);
        // The root button is the first step in view; the current folder's name lies beyond the right edge.
        QCOMPARE(bar->rootButton()->mapTo(bar->viewport(), QPoint(0, 0)).x(), 0);
        const SymbolButton *last = bar->segments().constLast();
        QCOMPARE(last->label(), QStringLiteral("the folder shown now"));
        QVERIFY(last->mapTo(bar->viewport(), QPoint(last->width(), 0)).x() > bar->viewport()->width());

        // A narrower window leaves the start where it is.
        fixture.page->resize(fixture.page->width() - 20, fixture.page->height());
        QCoreApplication::processEvents();
        QCOMPARE(scroll->value(), 0);

        // The wheel reaches the end; neither a resize nor the next folder moves the bar from where the user left it.
        QWheelEvent wheel(QPointF(5, 5), bar->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -4000),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar->viewport(), &wheel);
        QCOMPARE(scroll->value(), scroll->maximum());
        const int scrolled = scroll->value();
        fixture.page->resize(fixture.page->width() - 20, fixture.page->height());
        QCoreApplication::processEvents();
        QCOMPARE(scroll->value(), scrolled);
        fixture.model()->navigate(fixture.path(deep + "/inner"), true);
        QTRY_VERIFY(scroll->maximum() > scrolled);
        QCOMPARE(scroll->value(), scrolled);
    }

    void toolbarFollowsTheHistory()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserToolbar *toolbar = fixture.page->toolbar();
        QVERIFY(!toolbar->backButton()->isEnabled());
        QVERIFY(!toolbar->forwardButton()->isEnabled());
        QCOMPARE(toolbar->backButton()->currentColor().rgb(), QColor("#484f58").rgb());
        QVERIFY(toolbar->upButton()->isEnabled());

        fixture.model()->navigate(fixture.path("Docs"), true);
        QVERIFY(toolbar->backButton()->isEnabled());
        toolbar->backButton()->click();
        QCOMPARE(fixture.model()->currentPath(), fixture.tree.root());
        QVERIFY(toolbar->forwardButton()->isEnabled());
        toolbar->forwardButton()->click();
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QVERIFY(!toolbar->forwardButton()->isEnabled());

        toolbar->terminalButton()->click();
        QCOMPARE(fixture.terminal.openedFolders(), QStringList{fixture.path("Docs")});
        // No terminal to start: nothing is reported.
        fixture.terminal.setSucceeds(false);
        toolbar->terminalButton()->click();
        QVERIFY(!fixture.page->errorAlert());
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
        fixture.tree.file(".env", QByteArray("KEY=1\n"));
        QVERIFY(fixture.open());
        SymbolButton *hidden = fixture.page->toolbar()->hiddenButton();
        QCOMPARE(hidden->symbol(), QStringLiteral("eye.slash"));
        QVERIFY(!fixture.shownNames().contains(".env"));
        click(fixture.page->listView(), fixture.path("a.txt"));

        hidden->click();
        QVERIFY(fixture.settings.store().boolValue(FileBrowserModel::ShowHiddenSetting));
        QCOMPARE(hidden->symbol(), QStringLiteral("eye.fill"));
        QVERIFY(hidden->isHighlighted());
        QVERIFY(fixture.shownNames().contains(".env"));
        QVERIFY(fixture.model()->selected().isEmpty());
        QCOMPARE(fixture.model()->history().size(), 1);

        // A new page starts with the stored choice.
        fixture.page.reset();
        QVERIFY(fixture.open());
        QVERIFY(fixture.model()->showHidden());
        QVERIFY(fixture.shownNames().contains(".env"));

        // Settings' switch reloads the open page.
        fixture.settings.store().setBool(FileBrowserModel::ShowHiddenSetting, false);
        QVERIFY(!fixture.shownNames().contains(".env"));
        QCOMPARE(fixture.page->toolbar()->hiddenButton()->symbol(), QStringLiteral("eye.slash"));
    }

    void previewShowsTheSelectedItem_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<PreviewPanel::Content>("content");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("visibility");
        QTest::newRow("text file") << "a.txt" << PreviewPanel::Content::Text << "" << "Text File" << "Visible";
        QTest::newRow("FIFO named like text") << "pipe.txt" << PreviewPanel::Content::Symbol << "doc.text.fill"
                                              << "Text File" << "Visible";
        QTest::newRow("Latin-1 text") << "latin.txt" << PreviewPanel::Content::Symbol << "doc.text.fill"
                                      << "Text File" << "Visible";
        QTest::newRow("dot env") << ".env" << PreviewPanel::Content::Text << "" << "ENV File" << "Hidden";
        QTest::newRow("folder") << "Docs" << PreviewPanel::Content::Symbol << "folder.fill" << "Folder" << "Visible";
        QTest::newRow("folder named like an image") << "Photos.png" << PreviewPanel::Content::Symbol << "folder.fill"
                                                    << "Folder" << "Visible";
        QTest::newRow("pdf") << "report.pdf" << PreviewPanel::Content::Symbol << "doc.richtext.fill"
                             << "PDF Document" << "Visible";
        QTest::newRow("upper-case image") << "IMAGE.PNG" << PreviewPanel::Content::Image << "" << "PNG Image"
                                          << "Visible";
        QTest::newRow("png holding no image") << "broken.png" << PreviewPanel::Content::Symbol << "photo.fill"
                                              << "PNG Image" << "Visible";
    }
    void previewShowsTheSelectedItem()
    {
        QFETCH(QString, entry);
        QFETCH(PreviewPanel::Content, content);
        QFETCH(QString, symbol);
        QFETCH(QString, kind);
        QFETCH(QString, visibility);
        Fixture fixture;
        fixture.settings.store().setBool(FileBrowserModel::ShowHiddenSetting, true);
        fixture.tree.fifo("pipe.txt");
        fixture.tree.file("latin.txt", QByteArray("caf\xe9"));
        fixture.tree.file(".env", QByteArray("KEY=1\n"));
        fixture.tree.folder("Photos.png");
        fixture.tree.file("report.pdf", 1536);
        fixture.tree.file("broken.png", QByteArray("not a picture"));
        QVERIFY(!writeImage(fixture.tree, "IMAGE.PNG", QSize(64, 32)).isEmpty());
        QVERIFY(fixture.open());
        PreviewPanel *preview = fixture.page->previewPanel();
        QCOMPARE(preview->content(), PreviewPanel::Content::Placeholder);
        QCOMPARE(preview->title(), QStringLiteral("Select a file to preview"));

        fixture.model()->setSelected(paths(fixture, {entry}));
        QTRY_COMPARE(preview->content(), content);
        QCOMPARE(preview->title(), entry);
        QCOMPARE(preview->symbol(), symbol);
        QCOMPARE(preview->infoValue("Kind"), kind);
        QCOMPARE(preview->infoValue("Visibility"), visibility);
        QVERIFY(preview->revealButton());
        if (content == PreviewPanel::Content::Text)
            QCOMPARE(preview->previewText(), QString::fromUtf8(FixtureTree::contents(fixture.path(entry))));
        if (content == PreviewPanel::Content::Image)
            QCOMPARE(preview->previewImage().size(), QSize(64, 32));
        if (entry == "report.pdf")
            QCOMPARE(preview->infoValue("Size"), QStringLiteral("1.5 KB  (1,536 bytes)"));
        if (entry == "Docs")
            QTRY_COMPARE(preview->infoValue("Size"), QStringLiteral("4.0 KB"));
        if (entry == ".env")
            QCOMPARE(preview->infoValue("Extension"), QStringLiteral(".env"));

        preview->revealButton()->click();
        QCOMPARE(fixture.viewer.revealedPaths(), QList<QStringList>{{fixture.path(entry)}});
    }

    void previewOfLargeTextAndImagesIsBounded()
    {
        Fixture fixture;
        QByteArray text;
        while (text.size() < 40 * 1024)
            text += "0123456789abcdef\n";
        fixture.tree.file("long.log", text);
        QVERIFY(!writeImage(fixture.tree, "huge.png", QSize(4000, 3000)).isEmpty());
        QVERIFY(fixture.open());
        PreviewPanel *preview = fixture.page->previewPanel();

        fixture.model()->setSelected(paths(fixture, {"long.log"}));
        QCOMPARE(preview->content(), PreviewPanel::Content::Text);
        QCOMPARE(preview->previewText(), QString::fromLatin1(text.left(PreviewPanel::TextPreviewBytes)));

        QSignalSpy changed(preview, &PreviewPanel::contentChanged);
        fixture.model()->setSelected(paths(fixture, {"huge.png"}));
        QCOMPARE(preview->content(), PreviewPanel::Content::LoadingImage);
        QTRY_COMPARE_WITH_TIMEOUT(preview->content(), PreviewPanel::Content::Image, 10000);
        const QSize bound = preview->imageBox() * preview->devicePixelRatioF();
        const QSize shown = preview->previewImage().size();
        QVERIFY2(shown.width() <= bound.width() && shown.height() <= bound.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        QCOMPARE(shown, QSize(4000, 3000).scaled(bound, Qt::KeepAspectRatio));

        // The decoder itself never enlarges, and never opens what is not a regular file.
        QCOMPARE(ImagePreviewLoader::decode(fixture.path("huge.png"), QSize(8000, 8000)).size(), QSize(4000, 3000));
        QVERIFY(ImagePreviewLoader::decode(fixture.tree.fifo("pipe.png"), QSize(100, 100)).isNull());
    }

    void previewSummarisesSeveralItems()
    {
        Fixture fixture;
        fixture.tree.file("hundred.bin", 100);
        QVERIFY(fixture.open());
        PreviewPanel *preview = fixture.page->previewPanel();
        fixture.model()->setSelected(paths(fixture, {"hundred.bin", "Docs"}));
        QCOMPARE(preview->content(), PreviewPanel::Content::Summary);
        QCOMPARE(preview->title(), QStringLiteral("2 items selected"));
        QTRY_COMPARE(preview->subtitle(), QStringLiteral("Total size: 4.1 KB"));

        // One path that is not listed: the placeholder.
        fixture.model()->setSelected({fixture.path("gone.txt")});
        QCOMPARE(preview->content(), PreviewPanel::Content::Placeholder);

        // Ctrl+I hides and shows the panel.
        QTest::keyClick(fixture.page.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(preview->isHidden());
        QVERIFY(!fixture.page->toolbar()->previewButton()->isHighlighted());
        QTest::keyClick(fixture.page.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->width(), PreviewPanel::Width);
    }

    void statusBarCountsItemsSelectionAndMeasurements()
    {
        Fixture fixture;
        fixture.gate = std::make_shared<QSemaphore>();
        fixture.tree.folder("Docs/Empty");
        fixture.tree.file("Docs/one.txt", 1);
        fixture.tree.folder("More");
        fixture.tree.folder("Other");
        QVERIFY(fixture.open());
        BrowserStatusBar *bar = fixture.page->statusBar();
        QCOMPARE(bar->pathText(), fixture.tree.root());
        QTRY_COMPARE(bar->shownTexts(), QStringList({"8 items", "·", "Calculating 3 folder sizes"}));
        QVERIFY(bar->isSpinnerShown());
        QCOMPARE(fixture.page->listModel()->indexOfPath(fixture.path("More")).data(FileListModel::SizeTextRole).toString(),
                 QStringLiteral("\u2026"));

        fixture.model()->setSelected(paths(fixture, {"a.txt"}));
        QCOMPARE(bar->shownTexts(), QStringList({"8 items", "·", "1 selected", "·", "Calculating 3 folder sizes"}));
        fixture.gate->release(3);
        QTRY_VERIFY(!bar->isSpinnerShown());
        QCOMPARE(bar->shownTexts(), QStringList({"8 items", "·", "1 selected"}));
        fixture.model()->setSelected(paths(fixture, {"a.txt", "More"}));
        QCOMPARE(bar->shownTexts(), QStringList({"8 items", "·", "2 selected", "(4.0 KB)"}));

        fixture.model()->navigate(fixture.path("Docs"), true);
        QCOMPARE(bar->pathText(), fixture.path("Docs"));
        QTRY_COMPARE(bar->shownTexts().first(), QStringLiteral("2 items"));
        fixture.gate->release(10);
        fixture.model()->navigate(fixture.path("Docs/Empty"), true);
        QCOMPARE(bar->shownTexts(), QStringList{"0 items"});
        fixture.tree.file("Docs/Empty/only.txt", 1);
        fixture.page->rescan();
        QCOMPARE(bar->shownTexts(), QStringList{"1 items"});
    }

    void pageShortcutsAndTheMenusNewFolder()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserView *page = fixture.page.get();

        QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(page->newFolderPrompt());
        QCOMPARE(page->newFolderPrompt()->field()->text(), QString());
        page->newFolderPrompt()->cancelButton()->click();
        QTRY_VERIFY(!page->newFolderPrompt());
        QVERIFY(!fixture.model()->showNewFolder());

        // The menu's Ctrl+N arrives as the notification.
        NotificationCenter::instance().post(QString(NotificationNames::NewFolder));
        QTRY_VERIFY(page->newFolderPrompt());
        page->newFolderPrompt()->reject();
        QTRY_VERIFY(!page->newFolderPrompt());

        QTest::keyClick(page, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(fixture.model()->editingPath());
        QTest::keyClick(page, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!fixture.model()->editingPath());

        // Ctrl+R reaches the page only through the menu's one action: rescan() reloads.
        QSignalSpy listing(fixture.model(), &FileBrowserModel::listingChanged);
        fixture.tree.file("new.txt", 1);
        page->rescan();
        QCOMPARE(listing.count(), 1);
        QVERIFY(fixture.shownNames().contains("new.txt"));
        QCOMPARE(fixture.model()->history().size(), 1);
    }

    void trashFailureShowsTheAlert()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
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
        QCOMPARE(fixture.model()->selected(), paths(fixture, {"a.txt"}));
        alert->reject();
        QTRY_VERIFY(!fixture.page->errorAlert());
        QVERIFY(!fixture.model()->alertMessage());
    }

    void sidebarOpensPlacesAndBookmarksTheFolderShown()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        BookmarksSidebar *sidebar = fixture.page->sidebar();
        QCOMPARE(sidebar->rows().size(), 7); // no applications folder on this system
        QVERIFY(!sidebar->hasDivider());
        QCOMPARE(sidebar->rows().first()->name(), QStringLiteral("Home"));
        QVERIFY(sidebar->rows().first()->isCurrent());
        QVERIFY(sidebar->addCurrentButton()->isEnabled());

        sidebar->addCurrentButton()->click();
        QTRY_COMPARE(sidebar->rows().size(), 8);
        QVERIFY(sidebar->hasDivider());
        QVERIFY(!sidebar->addCurrentButton()->isEnabled());
        BookmarkRow *bookmark = sidebar->rows().constLast();
        QVERIFY(bookmark->isUserBookmark());
        QVERIFY(bookmark->isCurrent());

        sidebar->rows().at(2)->click(); // Documents, which does not exist: an empty listing
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Documents"));
        QTRY_VERIFY(sidebar->addCurrentButton()->isEnabled());

        std::unique_ptr<QMenu> menu(sidebar->rowMenu(sidebar->rows().constLast(), nullptr));
        QCOMPARE(actionTexts(menu.get()), QStringList({"Remove Bookmark", "Reveal in File Manager"}));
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
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        window.commands()->action("Refresh Current View")->trigger();
        QCOMPARE(listing.count(), 1);
        QVERIFY(posted.isEmpty());
        window.close();
        JobPools::blocking().waitForDone(5000);
    }
};

QUILLMERE_TEST(FileBrowserViewTest)
#include "tst_FileBrowserView.moc"
