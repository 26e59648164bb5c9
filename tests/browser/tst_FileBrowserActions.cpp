/*
 * Tests FileBrowserModel's actions without a view: creating a folder from a typed name, renaming,
 * cancelling a rename, and moving items to the Trash. Each test makes its own settings and
 * temporary tree, opens a folder, waits for the listing, runs the action and waits again. Rejected
 * input is checked three ways: the alert text, a byte snapshot of the tree that must not change,
 * and a listingChanged spy that must stay at zero. Expected reasons come from
 * FileSystemService::checkName, so the tests follow whatever wording that check produces. Trash
 * tests use FakeTrash failures or a FailingHome folder to force refusals.
 */
#include "FailingHome.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "RawFiles.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/BrowserTrashService.h"
#include "browser/FileBrowserModel.h"
#include "browser/SearchService.h"
#include "foundation/FileSystemService.h"
#include "platform/FileName.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Sorting makes the comparisons independent of listing order.
QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &item : items)
        result.append(item.name);
    result.sort();
    return result;
}

// Snapshots the tree's raw files under the root's encoded bytes; equal snapshots before and after
// show an action changed nothing on disk.
QMap<QByteArray, QByteArray> snapshot(const FixtureTree &tree)
{
    return RawFiles::snapshot(FileName::encode(tree.root()));
}

} // namespace

class FileBrowserActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFolderTrimsSpacesAndTabs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("created");
        // An empty created value means no folder is expected at all.
        QTest::newRow("spaces around") << "  Reports  "
                                       << "Reports";
        QTest::newRow("tabs around") << "\tTabbed\t"
                                     << "Tabbed";
        // A no-break space is trimmed as well, so trimming covers more than ASCII spaces and tabs.
        QTest::newRow("no-break space around") << "\u00a0Wide\u00a0"
                                               << "Wide";
        QTest::newRow("inner spaces kept") << " Q1 Reports "
                                           << "Q1 Reports";
        QTest::newRow("only spaces") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void newFolderTrimsSpacesAndTabs()
    {
        QFETCH(QString, typed);
        QFETCH(QString, created);
        TestSettings settings;
        FixtureTree tree;
        tree.file("existing.txt", 1);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        // A selection is set first, so the test can check that a successful create clears it.
        model.setSelected({tree.path("existing.txt")});
        QSignalSpy listing(&model, &FileBrowserModel::listingChanged);

        // The prompt has to be open before a name is set and createFolder is called.
        model.showNewFolderPrompt();
        QVERIFY(model.showNewFolder());
        model.setNewFolderName(typed);
        model.createFolder();
        QVERIFY(PageListing::settled(model));

        // The prompt closes and its name resets even when nothing is created, and blank input
        // raises no alert.
        QVERIFY(!model.showNewFolder());
        QCOMPARE(model.newFolderName(), "");
        QVERIFY(!model.alertMessage());
        if (created.isEmpty()) {
            QCOMPARE(names(model.items()), QStringList{"existing.txt"});
            // A blank name does not relist the folder either.
            QCOMPARE(listing.count(), 0);
            return;
        }
        QVERIFY(QFileInfo(tree.path(created)).isDir());
        // Exactly one relisting for the new folder.
        QCOMPARE(listing.count(), 1);
        QCOMPARE(names(model.items()), QStringList({created, "existing.txt"}));
        QVERIFY(model.selected().isEmpty());
    }

    void newFolderFailureShowsTheAlert_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("existing item") << "taken"
                                       << "An item named \u201ctaken\u201d already exists.";
        // Expected reasons come from checkName itself, so the rows do not copy its wording.
        QTest::newRow("slash") << "a/b" << FileSystemService::checkName("a/b")->message;
        QTest::newRow("dot dot") << ".." << FileSystemService::checkName("..")->message;
        // Spaces around the dot are trimmed first, so the reason is the same as for ".".
        QTest::newRow("dot") << " . " << FileSystemService::checkName(".")->message;
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                             << FileSystemService::checkName(QString("a") + QChar(0) + "b")->message;
        QTest::newRow("256 bytes") << QString(256, u'x') << FileSystemService::checkName(QString(256, u'x'))->message;
    }
    void newFolderFailureShowsTheAlert()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        TestSettings settings;
        FixtureTree tree;
        // An existing file, not only a folder, blocks a folder of the same name.
        tree.file("taken", 1);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        model.setSelected({tree.path("taken")});
        const auto before = snapshot(tree);
        QSignalSpy listing(&model, &FileBrowserModel::listingChanged);

        model.showNewFolderPrompt();
        model.setNewFolderName(typed);
        model.createFolder();
        QVERIFY(PageListing::settled(model));

        // Failures are prefixed "Couldn't create folder: " and shown under the title "Error".
        QCOMPARE(model.alertMessage().value_or(QString()), "Couldn't create folder: " + reason);
        QCOMPARE(model.shownAlertTitle(), "Error");
        QCOMPARE(snapshot(tree), before);
        QCOMPARE(listing.count(), 0);
        // A failed create keeps the selection, unlike a successful one.
        QCOMPARE(model.selected(), QSet<QString>{tree.path("taken")});

        // Dismissing clears both the message and the title.
        model.dismissAlert();
        QVERIFY(!model.alertMessage());
        QVERIFY(!model.alertTitle());
    }

    void renameMovesWithinTheFolder()
    {
        TestSettings settings;
        FixtureTree tree;
        // The name is given as raw bytes rather than text, and the path returned is what the
        // listing holds.
        const QString raw = tree.file(FixtureTree::rawName("caf\xe9.txt"), QByteArray("data"));
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        model.beginRename(model.items().value(model.indexOfPath(raw)));
        QVERIFY(model.showRename());
        QCOMPARE(model.renameFrom(), raw);
        // The rename box starts with the current raw name.
        QCOMPARE(model.renameTo(), FixtureTree::rawName("caf\xe9.txt"));

        // The typed name is trimmed of its spaces and tab, like a new folder name.
        model.setRenameTo("  cafe.txt\t");
        model.performRename();
        QVERIFY(PageListing::settled(model));
        QVERIFY(!model.showRename());
        QVERIFY(!model.alertMessage());
        // The old name is gone and the content moved with the file.
        QCOMPARE(names(model.items()), QStringList{"cafe.txt"});
        QCOMPARE(FixtureTree::contents(tree.path("cafe.txt")), QByteArray("data"));
    }

    void renameFailureChangesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("alert"); // empty: silently closed
        QTest::newRow("a sibling's name") << "sibling.txt"
                                          << "Couldn't rename: An item named \u201csibling.txt\u201d already exists.";
        QTest::newRow("a sibling folder's name") << "folder"
                                                 << "Couldn't rename: An item named \u201cfolder\u201d already exists.";
        QTest::newRow("slash") << "a/b"
                               << "Couldn't rename: " + FileSystemService::checkName("a/b")->message;
        QTest::newRow("dot dot") << ".."
                                 << "Couldn't rename: " + FileSystemService::checkName("..")->message;
        // A blank name closes the rename with no alert and no change.
        QTest::newRow("blank") << " \t "
                               << "";
    }
    void renameFailureChangesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, alert);
        TestSettings settings;
        FixtureTree tree;
        const QString file = tree.file("file.txt", QByteArray("mine"));
        tree.file("sibling.txt", QByteArray("theirs"));
        tree.folder("folder");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        // The selection must survive every failed rename.
        model.setSelected({file});
        const auto before = snapshot(tree);
        QSignalSpy listing(&model, &FileBrowserModel::listingChanged);

        model.beginRename(model.items().value(model.indexOfPath(file)));
        model.setRenameTo(typed);
        model.performRename();
        QVERIFY(PageListing::settled(model));

        QCOMPARE(model.alertMessage().value_or(QString()), alert);
        QCOMPARE(snapshot(tree), before);
        QCOMPARE(listing.count(), 0);
        QCOMPARE(model.selected(), QSet<QString>{file});
    }

    void renameCancelKeepsTheTexts()
    {
        TestSettings settings;
        FixtureTree tree;
        const QString file = tree.file("file.txt", 1);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        model.beginRename(model.items().value(0));
        model.setRenameTo("other.txt");
        // Cancel only closes the box; renameFrom and renameTo keep their texts and the file is
        // untouched.
        model.cancelRename();
        QVERIFY(!model.showRename());
        QCOMPARE(model.renameFrom(), file);
        QCOMPARE(model.renameTo(), "other.txt");
        QVERIFY(FixtureTree::exists(file));
    }

    // Every item stays for one cause, on the program's own Trash: the File Browser's alert and Search's note name it.
    void aFailedMoveNamesItsCause_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cause");
        // Every cause is tried from each of the three places that can start a move to the Trash.
        for (const char *kind : {"selection", "item menu", "search"}) {
            for (FailingFolder::Cause cause : FailingFolder::causes())
                QTest::newRow(qPrintable(QLatin1String(kind) + QStringLiteral(", ") + FailingFolder::name(cause)))
                    << QString::fromLatin1(kind) << int(cause);
        }
    }
    void aFailedMoveNamesItsCause()
    {
        QFETCH(QString, kind);
        QFETCH(int, cause);
        FailingHome home{FailingFolder::Cause(cause)};
        FailingFolder &failing = home.failing;
        // Causes this system cannot produce are skipped, both before and after apply().
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        const QString a = home.item(QStringLiteral("a.txt"), 10);
        const QString b = home.item(QStringLiteral("b.txt"), 10);
        FileBrowserModel model;
        model.navigate(failing.folder(), true);
        QVERIFY(PageListing::settled(model));
        // The search result is made before the folder starts failing, so it can still be built
        // from the file.
        const std::optional<SearchResult> found = SearchService::makeResult(a);
        QVERIFY(found);
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));

        const QString said = FailingFolder::sentence(FailingFolder::Cause(cause), true);
        QString shown;
        // Search moves through the shared SearchService, reports through trashFinished and keeps
        // its note in trashFailure.
        if (kind == "search") {
            QSignalSpy finished(&SearchService::shared(), &SearchService::trashFinished);
            QVERIFY(SearchService::shared().moveToTrash(*found));
            QVERIFY(finished.wait(5000));
            shown = SearchService::shared().trashFailure().value_or(QString());
        } else {
            QSignalSpy trashing(&model, &FileBrowserModel::trashingChanged);
            if (kind == "selection") {
                model.setSelected({a, b});
                model.trashSelected();
            } else {
                model.trashItem(model.items().constFirst());
            }
            QVERIFY(trashing.wait(5000));
            QTRY_VERIFY(!model.isTrashing());
            // Only the first line is compared; any lines after it list the names.
            shown = model.alertMessage().value_or(QString()).section(u'\n', 0, 0);
            model.dismissAlert();
        }
        // Releasing before the comparison restores the folder even when the comparison fails.
        failing.release();
        // Search quotes the item's name, a selection gives the count, and the item menu gives
        // neither.
        QCOMPARE(shown,
                 kind == "search"          ? QStringLiteral("Couldn't move \u201ca.txt\u201d to the Trash: ") + said
                     : kind == "selection" ? QStringLiteral("Couldn't move 2 item(s) to Trash: ") + said
                                           : QStringLiteral("Couldn't move to trash: ") + said);
        QVERIFY(FixtureTree::exists(a) && FixtureTree::exists(b));
    }

    void trashReportsAtMostFiveFailures_data()
    {
        QTest::addColumn<int>("selectedCount");
        QTest::addColumn<int>("failing");
        // Seven with six failing goes past the limit of five listed names; zero failing must raise
        // no alert.
        QTest::newRow("seven, six fail") << 7 << 6;
        QTest::newRow("five fail") << 6 << 5;
        QTest::newRow("one fails") << 2 << 1;
        QTest::newRow("none fails") << 3 << 0;
    }
    void trashReportsAtMostFiveFailures()
    {
        QFETCH(int, selectedCount);
        QFETCH(int, failing);
        TestSettings settings;
        FixtureTree tree;
        FakeTrash trash;
        // The fake Trash moves items into a folder inside the tree.
        trash.setTrashFolder(tree.path("Trash"));
        tree.folder("shown");
        QSet<QString> selection;
        QStringList failingPaths;
        for (int i = 0; i < selectedCount; ++i) {
            const QString path = tree.file(QString("shown/f%1.txt").arg(i), 1);
            selection.insert(path);
            // The first failing files, f0 upward, are the ones refused.
            if (i < failing)
                failingPaths.append(path);
        }
        trash.setFailingPaths(failingPaths);
        FileBrowserModel model;
        model.navigate(tree.path("shown"), true);
        QVERIFY(PageListing::settled(model));
        model.setSelected(selection);

        QSignalSpy trashing(&model, &FileBrowserModel::trashingChanged);
        model.trashSelected();
        // Trashing is already flagged when trashSelected returns; the end comes through
        // trashingChanged.
        QVERIFY(model.isTrashing());
        QVERIFY(trashing.wait(5000));
        QVERIFY(!model.isTrashing());
        QVERIFY(PageListing::settled(model));

        // Every selected path is requested, even after earlier refusals.
        QCOMPARE(trash.requestedPaths().size(), selectedCount);
        QVERIFY(model.selected().isEmpty());
        // Only the refused files stay in the listing, and the selection is cleared.
        QCOMPARE(model.items().size(), failing);
        if (failing == 0) {
            QVERIFY(!model.alertMessage());
            return;
        }
        const QString message = model.alertMessage().value_or(QString());
        const QStringList lines = message.split(u'\n');
        // Every one was refused for the same cause, which heads the list.
        QCOMPARE(lines.first(), QString("Couldn't move %1 item(s) to Trash: Permission denied.").arg(failing));
        // For example, six failing lists five names and then "…and 1 more", giving 1 + 5 + 1 = 7
        // lines.
        const int listed = qMin(failing, 5);
        for (int i = 0; i < listed; ++i) {
            // Processed in display order: f0, f1, ...
            QVERIFY2(lines.value(1 + i).startsWith(QString("f%1.txt: ").arg(i)), qPrintable(message));
            // Each name is followed by a non-empty reason.
            QVERIFY(lines.value(1 + i).size() > QString("f0.txt: ").size());
        }
        if (failing > 5) {
            QCOMPARE(lines.size(), 1 + listed + 1);
            QCOMPARE(lines.last(), QString("\u2026and %1 more").arg(failing - 5));
        } else {
            QCOMPARE(lines.size(), 1 + listed);
        }
        // Until it is dismissed the failure waits for the next page too.
        QCOMPARE(BrowserTrashService::shared().unseenFailure().value()->failure, model.alertMessage());
        model.dismissAlert();
        // Dismissing on the page also clears the pending failure in the shared service.
        QVERIFY(!BrowserTrashService::shared().unseenFailure().isPending());
    }

    // With no selection, nothing starts: no trashing flag, no Trash request and no relisting.
    void trashWithNothingSelectedDoesNothing()
    {
        TestSettings settings;
        FixtureTree tree;
        FakeTrash trash;
        tree.file("file.txt", 1);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        QSignalSpy listing(&model, &FileBrowserModel::listingChanged);
        model.trashSelected();
        QVERIFY(!model.isTrashing());
        QVERIFY(trash.requestedPaths().isEmpty());
        QCOMPARE(listing.count(), 0);
    }
};

QUILLMERE_TEST(FileBrowserActionsTest)
#include "tst_FileBrowserActions.moc"
