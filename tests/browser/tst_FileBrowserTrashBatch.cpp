#include "FakeSizeProbe.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "PoolJobs.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/BrowserStatusBar.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserView.h"
#include "foundation/RunTracker.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/PageFactory.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <memory>

namespace {

// The main window over a temporary HOME holding a.txt, b.txt and c.txt, with a File Browser page and plain stand-ins
// for the other pages. The Trash really moves items into a folder of its own and holds every move at a gate until the
// test lets it through.
struct TrashBatchWindow
{
    TestSettings settings;
    FixtureTree tree;
    TempFolder trashFolder;
    ScopedEnvironment environment;
    FakeSizeProbe du;
    FakeTrash trash;
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::unique_ptr<MainWindow> window;

    TrashBatchWindow()
    {
        settings.store().setBool("onboarding.completed", true);
        environment.set("HOME", FileName::encode(tree.root()));
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            tree.file(QString::fromLatin1(name), QByteArray("text of ") + name);
        trash.setTrashFolder(trashFolder.path());
        trash.setBeforeMove([gate = gate](const QString &) { gate->acquire(); });
        PageFactory::setBuilderForTesting([](SidebarItem item, const PageFactory::Context &, QWidget *parent) {
            if (item == SidebarItem::FileBrowser)
                return static_cast<QWidget *>(new FileBrowserView(parent));
            return new QWidget(parent);
        });
        window = std::make_unique<MainWindow>();
        window->show();
        window->activateWindow();
    }
    ~TrashBatchWindow()
    {
        gate->release(1000);
        PoolJobs::waitForAll();
        window.reset();
        PageFactory::setBuilderForTesting({});
    }
    // Selects the File Browser afresh (from another page) and returns its new page, listed.
    FileBrowserView *showBrowser()
    {
        window->selectPage(SidebarItem::Dashboard);
        window->selectPage(SidebarItem::FileBrowser);
        auto *page = qobject_cast<FileBrowserView *>(window->contentView()->mainContent()->pageView());
        if (page)
            PageListing::settled(page->model());
        return page;
    }
    QString path(const QString &relative) const { return tree.path(relative); }
    static QStringList shownNames(const FileBrowserView *page)
    {
        QStringList names;
        for (const FileItem &item : page->model()->filteredItems())
            names.append(item.name);
        return names;
    }
};

QAction *trashBatchMenuAction(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Move to Trash"))
            return action;
    }
    return nullptr;
}

} // namespace

class FileBrowserTrashBatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pages are built afresh each time they are selected: the batch, its progress and a failure it ended with while
    // the user was elsewhere belong to no page.
    void batchOutlivesThePageThatStartedIt_data()
    {
        QTest::addColumn<QStringList>("moved"); // the selection, or the one item of the item menu
        QTest::addColumn<bool>("singleItem");
        QTest::addColumn<bool>("bFails");
        QTest::addColumn<QString>("alert"); // the start of the alert shown on return; empty: none
        QTest::addColumn<QStringList>("listed"); // what the page lists on return
        QTest::newRow("selection, one fails")
            << QStringList{"a.txt", "b.txt", "c.txt"} << false << true
            << "Couldn't move 1 item(s) to Trash: Permission denied.\nb.txt: " << QStringList{"b.txt"};
        QTest::newRow("selection, all move")
            << QStringList{"a.txt", "b.txt", "c.txt"} << false << false << QString() << QStringList();
        QTest::newRow("single item fails") << QStringList{"b.txt"} << true << true
                                           << "Couldn't move to trash: " << QStringList{"a.txt", "b.txt", "c.txt"};
    }
    void batchOutlivesThePageThatStartedIt()
    {
        QFETCH(QStringList, moved);
        QFETCH(bool, singleItem);
        QFETCH(bool, bFails);
        QFETCH(QString, alert);
        QFETCH(QStringList, listed);
        TrashBatchWindow fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        if (bFails)
            fixture.trash.setFailingPaths({fixture.path("b.txt")});
        QPointer<FileBrowserView> page = fixture.showBrowser();
        QVERIFY(page);
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"a.txt", "b.txt", "c.txt"}));

        QSet<QString> selection;
        for (const QString &name : moved)
            selection.insert(fixture.path(name));
        page->model()->setSelected(selection);
        if (singleItem) {
            std::unique_ptr<QMenu> menu(page->itemContextMenu(page->model()->itemAt(1), nullptr));
            trashBatchMenuAction(menu.get())->trigger();
        } else {
            QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);
        }
        QVERIFY(page->model()->isTrashing());
        if (!singleItem) {
            // a.txt moves; b.txt waits at the gate.
            fixture.gate->release(1);
            QTRY_COMPARE(page->statusBar()->shownTexts().constLast(), QStringLiteral("Moving to Trash\u2026 1 of 3"));
        }

        // The page goes while the batch runs; the File Browser shown again says it still runs and starts no other.
        fixture.window->selectPage(SidebarItem::Dashboard);
        QTRY_VERIFY(!page);
        page = fixture.showBrowser();
        QVERIFY(page);
        QVERIFY(page->model()->isTrashing());
        QVERIFY(page->statusBar()->isSpinnerShown());
        QVERIFY(page->statusBar()->shownTexts().constLast().startsWith(QStringLiteral("Moving to Trash\u2026")));
        std::unique_ptr<QMenu> busyMenu(page->itemContextMenu(page->model()->itemAt(0), nullptr));
        QVERIFY(!trashBatchMenuAction(busyMenu.get())->isEnabled());
        page->model()->setSelected({page->model()->itemAt(0).path});
        QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);

        // It ends while the user is on another page.
        fixture.window->selectPage(SidebarItem::Dashboard);
        QTRY_VERIFY(!page);
        fixture.gate->release(1000);
        JobPools::blocking().waitForDone(5000);
        QCoreApplication::processEvents();
        // One batch ran: the refused second start asked the Trash for nothing.
        QCOMPARE(fixture.trash.requestedPaths().size(), moved.size());

        // Back on the File Browser: the folder as the batch left it, and its failure, once.
        page = fixture.showBrowser();
        QVERIFY(page);
        QVERIFY(!page->model()->isTrashing());
        QCOMPARE(TrashBatchWindow::shownNames(page), listed);
        if (alert.isEmpty()) {
            QCoreApplication::processEvents();
            QVERIFY(!page->errorAlert());
            return;
        }
        QTRY_VERIFY(page->errorAlert());
        QVERIFY(page->errorAlert()->isVisible());
        QVERIFY2(page->errorAlert()->text().startsWith(alert), qPrintable(page->errorAlert()->text()));
        page->errorAlert()->accept();
        QTRY_VERIFY(!page->errorAlert());
        page = fixture.showBrowser();
        QCoreApplication::processEvents();
        QVERIFY(!page->errorAlert());
        QVERIFY(!page->model()->alertMessage());
    }

    // A quit asks the batch to stop: the item in progress ends whole, and the items after it stay where they are
    // and count as no failure.
    void aStoppedBatchEndsItsItemAndLeavesTheRest()
    {
        TrashBatchWindow fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        QPointer<FileBrowserView> page = fixture.showBrowser();
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"a.txt", "b.txt", "c.txt"}));
        page->model()->setSelected({fixture.path("a.txt"), fixture.path("b.txt"), fixture.path("c.txt")});
        QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);
        // a.txt waits at the gate, in the middle of its move.
        QTRY_COMPARE(fixture.trash.requestedPaths().size(), 1);
        struct Resume
        {
            ~Resume() { RunTracker::shared().resume(); }
        } resume;
        RunTracker::shared().stopAll();
        fixture.gate->release(1);
        QTRY_VERIFY(!page->model()->isTrashing());
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{fixture.path("a.txt")});
        QCOMPARE(fixture.trash.trashedPaths().size(), 1);
        // The process ends next: the folder is not listed again, and no alert opens, on the way out.
        QCoreApplication::processEvents();
        QCOMPARE(TrashBatchWindow::shownNames(page), QStringList({"a.txt", "b.txt", "c.txt"}));
        QVERIFY(!page->errorAlert());
    }

    // Each item moves only while it is the item the page listed: one put in its place since stays, with an alert.
    void anItemReplacedSinceTheListingStays()
    {
        TrashBatchWindow fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        fixture.gate->release(1000);
        QPointer<FileBrowserView> page = fixture.showBrowser();
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"a.txt", "b.txt", "c.txt"}));
        const QString replaced = fixture.path("b.txt");
        QVERIFY(QFile::remove(replaced));
        QVERIFY(!fixture.tree.file("b.txt", QByteArray("another file")).isEmpty());
        page->model()->setSelected({fixture.path("a.txt"), replaced});
        QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_VERIFY(page->errorAlert());
        QVERIFY2(page->errorAlert()->text().startsWith(QStringLiteral("Couldn't move 1 item(s) to Trash:\nb.txt: ")),
                 qPrintable(page->errorAlert()->text()));
        QCOMPARE(fixture.trash.trashedPaths().size(), 1);
        QVERIFY(QFile::exists(replaced));
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"b.txt", "c.txt"}));
        page->errorAlert()->accept();
        QTRY_VERIFY(!page->errorAlert());
    }

    // An item gone from its path before its turn counts as moved: no alert, and its row goes. Only an item another
    // one has replaced since the listing stays and is reported.
    void anItemGoneBeforeItsTurnCountsAsMoved_data()
    {
        QTest::addColumn<bool>("singleItem"); // the item menu's move of b.txt, else a selection of all three
        QTest::addColumn<bool>("replaceC");
        QTest::addColumn<QString>("alert"); // empty: none
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("single item gone") << true << false << QString() << QStringList({"a.txt", "c.txt"});
        QTest::newRow("selection, one gone") << false << false << QString() << QStringList();
        QTest::newRow("selection, one gone beside one replaced")
            << false << true << "Couldn't move 1 item(s) to Trash:\nc.txt: " << QStringList{"c.txt"};
    }
    void anItemGoneBeforeItsTurnCountsAsMoved()
    {
        QFETCH(bool, singleItem);
        QFETCH(bool, replaceC);
        QFETCH(QString, alert);
        QFETCH(QStringList, listed);
        TrashBatchWindow fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        fixture.gate->release(1000);
        QPointer<FileBrowserView> page = fixture.showBrowser();
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"a.txt", "b.txt", "c.txt"}));
        // Another program removes b.txt, and puts another file where c.txt was.
        QVERIFY(QFile::remove(fixture.path("b.txt")));
        if (replaceC) {
            QVERIFY(QFile::remove(fixture.path("c.txt")));
            QVERIFY(!fixture.tree.file("c.txt", QByteArray("another file")).isEmpty());
        }
        if (singleItem) {
            std::unique_ptr<QMenu> menu(page->itemContextMenu(page->model()->itemAt(1), nullptr));
            QCOMPARE(page->model()->itemAt(1).name, "b.txt");
            trashBatchMenuAction(menu.get())->trigger();
        } else {
            page->model()->setSelected({fixture.path("a.txt"), fixture.path("b.txt"), fixture.path("c.txt")});
            QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);
        }
        QTRY_VERIFY(!page->model()->isTrashing());
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), listed);
        QCOMPARE(fixture.trash.trashedPaths().size(), singleItem ? 0 : replaceC ? 1 : 2);
        QCOMPARE(QFile::exists(fixture.path("c.txt")), singleItem || replaceC);
        if (alert.isEmpty()) {
            QCoreApplication::processEvents();
            QVERIFY(!page->errorAlert());
            QVERIFY(!page->model()->alertMessage());
            return;
        }
        QTRY_VERIFY(page->errorAlert());
        QCOMPARE(page->errorAlert()->text().count(u'\n'), 1); // only the replaced item is named
        QVERIFY2(page->errorAlert()->text().startsWith(alert), qPrintable(page->errorAlert()->text()));
        page->errorAlert()->accept();
        QTRY_VERIFY(!page->errorAlert());
    }

    // A batch that ends while its page is on screen alerts there, and the alert once dismissed is not shown again.
    void failureSeenOnThePageIsNotShownAgain()
    {
        TrashBatchWindow fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        fixture.trash.setFailingPaths({fixture.path("b.txt")});
        fixture.gate->release(1000);
        QPointer<FileBrowserView> page = fixture.showBrowser();
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"a.txt", "b.txt", "c.txt"}));
        page->model()->setSelected({fixture.path("a.txt"), fixture.path("b.txt")});
        QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_VERIFY(page->errorAlert());
        QVERIFY(!page->model()->isTrashing());
        QTRY_COMPARE(TrashBatchWindow::shownNames(page), QStringList({"b.txt", "c.txt"}));
        page->errorAlert()->accept();
        QTRY_VERIFY(!page->errorAlert());

        page = fixture.showBrowser();
        QCoreApplication::processEvents();
        QVERIFY(!page->errorAlert());
    }
};

QUILLMERE_TEST(FileBrowserTrashBatchTest)
#include "tst_FileBrowserTrashBatch.moc"
