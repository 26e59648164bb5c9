/*
 * Tests the Disk Analyzer's row context menu and its move-to-trash path against the Fixture's fake
 * viewer, terminal and trash. The cases cover the menu items for files and folders, where each
 * action goes, and how a move is refused while a scan or another move runs. They also cover an
 * item that changed, vanished or was replaced between the scan and the move. Every move is awaited
 * through trashFinished, whose second argument is the success flag. The checks then look at the
 * alert, the files on disk and the sizes kept up the tree, and one case checks where keyboard
 * focus lands once a folder is emptied.
 */
#include "AccessibleEvents.h"
#include "AnalyzerFixture.h"
#include "FixtureTree.h"
#include "KeyboardPlace.h"
#include "PageWindow.h"
#include "TestRegistry.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/TreemapView.h"
#include "platform/FileName.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

using AnalyzerFixture::child;
using AnalyzerFixture::childNamed;
using AnalyzerFixture::drill;
using AnalyzerFixture::Fixture;
using AnalyzerFixture::names;
using AnalyzerFixture::Timeout;

// Lists the action texts, with "-" for each separator, so a menu's whole layout can be compared as
// one list.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Returns the first action whose text starts with the prefix, so "Reveal" matches "Reveal in File
// Manager". Returns nullptr when none matches.
QAction *menuAction(QMenu *menu, const QString &prefix)
{
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(prefix))
            return action;
    }
    return nullptr;
}

} // namespace

class DiskAnalyzerViewTrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file's menu opens it, while a folder's menu drills into it and adds Open in Terminal. Both
    // end with Move to Trash.
    void rowMenusOfferTheRowActions()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        const FileEntry file = childNamed(view, "big.iso");
        const FileEntry folder = childNamed(view, "media");

        // The menu is held in a unique_ptr so that it is deleted when the test ends.
        std::unique_ptr<QMenu> fileMenu(view.entryContextMenu(file));
        QCOMPARE(menuTexts(fileMenu.get()),
                 QStringList({"Open", "Reveal in File Manager", "Copy Path", "-", "Move to Trash"}));
        // While nothing runs, Move to Trash is the last action and is enabled.
        QVERIFY(fileMenu->actions().constLast()->isEnabled());
        std::unique_ptr<QMenu> folderMenu(view.entryContextMenu(folder));
        QCOMPARE(menuTexts(folderMenu.get()),
                 QStringList({"Drill Into", "Reveal in File Manager", "Copy Path", "-", "Open in Terminal", "-",
                              "Move to Trash"}));

        // The clipboard is given other text first, so the check below proves that Copy Path wrote
        // to it.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        menuAction(fileMenu.get(), "Copy Path")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), file.path);
        menuAction(fileMenu.get(), "Open")->trigger();
        QCOMPARE(f.viewer.openedPaths(), QStringList{file.path});
        menuAction(folderMenu.get(), "Reveal")->trigger();
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{folder.path}});
        menuAction(folderMenu.get(), "Open in Terminal")->trigger();
        QCOMPARE(f.terminal.openedFolders(), QStringList{folder.path});
        menuAction(folderMenu.get(), "Drill Into")->trigger();
        QCOMPARE(names(view.breadcrumb()), QStringList{"media"});

        // While the page scan runs the move waits.
        f.probe.setBlocking(f.path("docs/old"));
        // The rescan stays running because docs/old is blocked, which disables the move.
        view.rescan();
        std::unique_ptr<QMenu> scanning(view.entryContextMenu(file));
        QCOMPARE(scanning->actions().constLast()->text(), QStringLiteral("Move to Trash (wait for scan)"));
        QVERIFY(!scanning->actions().constLast()->isEnabled());
        // Triggering the disabled action must not start a move.
        scanning->actions().constLast()->trigger();
        QVERIFY(!view.isTrashing());
    }

    void aFailedMoveAlertsAndChangesNothing()
    {
        Fixture f;
        f.scan();
        // The fake trash fails with EACCES, and its message has to appear in the alert after the
        // fixed prefix.
        f.trash.setFailure(EACCES, QStringLiteral("Permission denied"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, "big.iso"));
        QVERIFY(finished.wait(Timeout));
        // The second argument of trashFinished is the success flag.
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(view.alert());
        QVERIFY(view.alert()->text().startsWith(QStringLiteral("Couldn't move to trash: ")));
        QVERIFY(view.alert()->text().contains(QStringLiteral("Permission denied")));
        // A failed move leaves the rows, the root size and the file itself as they were.
        QCOMPARE(names(view.sortedChildren()), QStringList({"big.iso", "media", "docs"}));
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize());
        QVERIFY(FixtureTree::exists(f.path("big.iso")));
        // The alert is closed so it does not outlive the case.
        view.alert()->close();
    }

    // Each row changes the scanned item in a different way after the scan. Every one must be
    // refused with the same alert, and nothing may reach the trash.
    void anItemChangedSinceTheScanStays_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten shorter") << "big.iso"
                                           << "rewritten";
        QTest::newRow("replaced by a folder") << "big.iso"
                                              << "folder";
        QTest::newRow("saved anew at the same length") << "big.iso"
                                                       << "saved anew";
        QTest::newRow("rewritten in place at the same length") << "big.iso"
                                                               << "in place";
        QTest::newRow("folder renamed away and made anew") << "media"
                                                           << "made anew";
    }
    void anItemChangedSinceTheScanStays()
    {
        QFETCH(QString, item);
        QFETCH(QString, change);
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        const FileEntry scanned = childNamed(view, item);
        const QString path = f.path(item);
        const qint64 scannedSize = f.rootSize();
        // The new file has the same length as the scanned one, so only the replacement itself can
        // show that the file changed.
        if (change == "saved anew") {
            // Written beside and renamed over, as editors save: another file of the same length.
            const QString fresh = f.tree.file("root/big.iso.new", 400000);
            QVERIFY(::rename(FileName::encode(fresh).constData(), FileName::encode(path).constData()) == 0);
        } else if (change == "in place") {
            // Rewrites the same length in place and moves the modification time a minute ahead, so
            // the time is the only mark of the change.
            f.tree.file("root/big.iso", QByteArray(400000, 'z'));
            QVERIFY(FixtureTree::setModified(path, QDateTime::currentDateTimeUtc().addSecs(60)));
        } else if (change == "made anew") {
            // The scanned folder is renamed aside and a new one made at its path, holding one
            // file.
            QVERIFY(QDir().rename(path, path + "-before"));
            f.tree.file("root/media/other.mp4", 3500);
        } else {
            // Either removes big.iso and makes a shorter file or a folder in its place, depending
            // on the row.
            QVERIFY(QFile::remove(path));
            if (change == "rewritten")
                f.tree.file("root/big.iso", 10);
            else if (change == "folder")
                f.tree.folder("root/big.iso");
        }
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(scanned);
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(view.alert());
        QVERIFY(view.alert()->text().startsWith(QStringLiteral("Couldn't move to trash: ")));
        QCOMPARE(view.alert()->text(), QStringLiteral("Couldn't move to trash: it changed since the scan"));
        // The change is caught before anything is asked of the trash, so it got no request at all.
        QVERIFY(f.trash.requestedPaths().isEmpty());
        QCOMPARE(f.disk.analyzerRoot()->size, scannedSize);
        QVERIFY(FixtureTree::exists(path));
        view.alert()->close();
    }

    // An item another program removed since the scan is what the user asked for: no alert, and it leaves the map.
    void anItemGoneSinceTheScanLeavesWithoutAnAlert()
    {
        // A gone item counts as a success: no alert, no trash request, and its row is removed.
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        const FileEntry scanned = childNamed(view, "big.iso");
        QVERIFY(QFile::remove(f.path("big.iso")));
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(scanned);
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(!view.alert());
        QVERIFY(f.trash.requestedPaths().isEmpty());
        QCOMPARE(names(view.sortedChildren()), QStringList({"media", "docs"}));
    }

    void anItemReplacedWhileItMovesStays()
    {
        // Replaced after the page's own check, right before the Trash's rename.
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        const QString path = f.path("big.iso");
        const qint64 scannedSize = f.rootSize();
        // The hook runs inside the trash just before its move. It renames the file aside and
        // writes a new one of the same length, so the change comes after the page's own check.
        f.trash.setBeforeMove([](const QString &moving) {
            ::rename(FileName::encode(moving).constData(), FileName::encode(moving + "-before").constData());
            QFile file(moving);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(400000, 'n'));
        });
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, "big.iso"));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(view.alert());
        QVERIFY(view.alert()->text().startsWith(QStringLiteral("Couldn't move to trash: ")));
        // The request reached the trash but nothing was trashed, and both files still exist.
        QVERIFY(f.trash.trashedPaths().isEmpty());
        QCOMPARE(f.disk.analyzerRoot()->size, scannedSize);
        QVERIFY(FixtureTree::exists(path) && FixtureTree::exists(path + "-before"));
        view.alert()->close();
    }

    void aGoodMoveTakesTheItemOutEverywhere()
    {
        Fixture f;
        f.scan();
        const QDateTime scanned = *f.disk.lastAnalyzerScan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "docs"));
        QVERIFY(drill(view, childNamed(view, "old")));
        // The case starts two levels down, in docs/old, so the size change has to travel up
        // through every ancestor.
        QCOMPARE(view.currentEntry()->size, f.oldScanned());

        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, "inner"));
        // The move runs in the background, so the view reports it as running right after the call,
        // and the menus disable Move to Trash.
        QVERIFY(view.isTrashing());
        std::unique_ptr<QMenu> menu(view.entryContextMenu(childNamed(view, "x")));
        QVERIFY(!menu->actions().constLast()->isEnabled());
        view.moveToTrash(childNamed(view, "x")); // refused while one runs
        QVERIFY(finished.wait(Timeout));
        // The second call made while the first move ran produced no second finish.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(!FixtureTree::exists(f.path("docs/old/inner")));

        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "old"}));
        QCOMPARE(names(view.sortedChildren()), QStringList{"x"});
        // The inner folder's size is taken off the current folder, docs and the root alike.
        QCOMPARE(view.currentEntry()->size, f.oldScanned() - Fixture::InnerSize);
        QCOMPARE(view.breadcrumb().first().size, f.docsSize() - Fixture::InnerSize);
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize() - Fixture::InnerSize);
        // Updating the tree after a move does not count as a new scan, so the scan time stays the
        // same.
        QCOMPARE(f.disk.lastAnalyzerScan(), scanned);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (1 items)"));
        QCOMPARE(view.treemap()->categories().size(), 1);

        // One level up the rows, blocks and shares follow.
        view.goBack();
        // After going back up, the row for old shows its reduced size, and the shares are worked
        // out against the reduced docs total.
        QCOMPARE(childNamed(view, "old").size, Fixture::OldSize - Fixture::InnerSize);
        QCOMPARE(names(view.sortedChildren()), QStringList({"a.txt", "new", "old"}));
        QCOMPARE(view.entriesModel()->index(0, 0).data(AnalyzerEntriesModel::PercentRole).toDouble(),
                 double(f.own("docs/a.txt")) / double(f.docsSize() - Fixture::InnerSize) * 100);
    }

    // The last items of a folder trashed with the keyboard on their rows: the rows give way to "Empty directory",
    // and the keyboard goes to the named row up to the parent folder, at the root to the header's Open in File
    // Manager over the card, heard by their names alone; never to the unnamed empty state.
    void aFolderEmptiedLeavesTheKeyboardOnANamedControl_data()
    {
        // Below the root, focus goes to the parent row. At the root, it goes to the header's Open
        // in File Manager.
        QTest::addColumn<bool>("belowTheRoot");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("a folder below the root") << true << QStringLiteral("parentRow");
        QTest::newRow("the root") << false << QStringLiteral("openInFileManager");
    }
    void aFolderEmptiedLeavesTheKeyboardOnANamedControl()
    {
        QFETCH(bool, belowTheRoot);
        QFETCH(QString, landsOn);
        Fixture f;
        f.scan();
        auto *shown = new DiskAnalyzerView(f.disk, f.fda);
        // Shown inside a PageWindow so that the view can become the active window and take real
        // keyboard focus.
        PageWindow window(shown);
        DiskAnalyzerView &view = *shown;
        // Focus events are only delivered once the window is active.
        QTRY_COMPARE(QApplication::activeWindow(), view.window());
        if (belowTheRoot) {
            view.drillInto(childNamed(view, "docs"));
            QVERIFY(drill(view, childNamed(view, "old")));
        }
        view.selectFirst();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view.entriesList()));

        // Records accessibility focus events from here on, so only moves from the first one onward
        // are heard.
        const AccessibleEvents heard;
        // The range-for keeps the list returned before the loop starts, so rows removed by each
        // move do not disturb it.
        for (const FileEntry &item : view.sortedChildren()) {
            QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
            view.moveToTrash(item);
            QVERIFY(finished.wait(Timeout));
            QCOMPARE(finished.first().at(1).toBool(), true);
        }
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Empty);
        const QStringList told = heard.heardIn(QAccessible::Focus, view.window());
        // KeyboardPlace checks the focus names that were heard and returns an empty string when it
        // finds no problem.
        const QString problem = KeyboardPlace::problem(&view, told);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Focus must never jump out of the page to the sidebar.
        QCOMPARE(heard.count(QAccessible::Focus, window.sidebar()), 0);
        QCOMPARE(QApplication::focusWidget()->objectName(), landsOn);
        // Below the root, the last focus heard is the parent row, whose name ends with docs.
        if (belowTheRoot)
            QVERIFY(told.constLast().endsWith(u"docs"));
    }
};

QUILLMERE_TEST(DiskAnalyzerViewTrashTest)
#include "tst_DiskAnalyzerViewTrash.moc"
