/*
 * Tests CleaningRun, which cleans the ticked categories of a snapshot, against a CleanupHome whose
 * Trash is a FakeTrash. Each test makes a Run, fills the tree and puts categories in the snapshot.
 * choose() can add chosen paths from a fresh listing. The test then calls CleaningRun::run and
 * checks the counts, the bytes freed and what is left on disk. Many tests change the tree between
 * listing and running, by swapping, removing, linking or mounting, to check that changed items
 * stay and are reported as failed or no longer there. Some also call CleaningRun::record and wait
 * for the new entry in the shared HistoryService.
 */
#include "CleanupHome.h"
#include "DuReference.h"
#include "FakeMountTable.h"
#include "HistoryMark.h"
#include "MemoryLogSink.h"
#include "TestRegistry.h"

#include "cleanup/CleaningRun.h"
#include "cleanup/CleanupCategoryScan.h"
#include "cleanup/CleanupCategoryTable.h"
#include "cleanup/CleanupFileLister.h"
#include "cleanup/CleanupTexts.h"
#include "cleanup/EmptyFolderSearch.h"
#include "cleanup/TrashEntryRemover.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// A checked category over paths, safe unless told otherwise, with its id also used as its name.
CleanupCategory categoryOf(const QString &id, const QStringList &paths, bool safe = true)
{
    CleanupCategory category;
    category.id = id;
    category.name = id;
    category.paths = paths;
    category.safe = safe;
    category.checked = true;
    // Empty folders as the search records them.
    if (category.isEmptyFolders()) {
        // Each path's identity is taken now, so a folder swapped afterwards no longer matches it.
        for (const QString &path : paths)
            category.scannedFolders.insert(path, ItemIdentity::of(path));
    }
    QList<CleanupCategory> scanned{category};
    // recordFolders works on a list, so the single category is wrapped in one and its only element
    // returned.
    CleanupCategoryScan::recordFolders(scanned);
    return scanned.constFirst();
}

// Bare names, not full paths, hidden ones included, sorted by name; an absent folder gives an
// empty list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class CleaningRunTest : public QObject
{
    Q_OBJECT

private:
    // A fresh home per test, with a snapshot naming that home's Trash files and info folders.
    struct Run {
        CleanupHome home;
        CleaningRun::Snapshot snapshot;

        Run()
        {
            // Emptying the Trash also removes the matching .trashinfo entries, which is why the
            // info folder is set as well.
            snapshot.trashFiles = home.trashFiles();
            snapshot.trashInfo = home.path(".local/share/Trash/info");
        }
        // Checks a category with its preview listed now and the given files chosen.
        void choose(const CleanupCategory &category, const QStringList &names)
        {
            // Entries are matched by name, not path, against a listing taken at this moment; every
            // listed entry still goes into previews, chosen or not.
            const QList<CleanupPreviewEntry> entries = CleanupFileLister::list(category, QDateTime::currentDateTimeUtc());
            snapshot.previews.insert(category.id, entries);
            for (const CleanupPreviewEntry &entry : entries) {
                if (names.contains(entry.name))
                    snapshot.chosenPaths[category.id].insert(entry.path);
            }
        }
        CleaningRun::Result run() { return CleaningRun::run(snapshot); }
    };

private Q_SLOTS:
    void trashIsEmptiedBeforeCachesMoveThere()
    {
        Run run;
        run.home.tree.file(".local/share/Trash/files/old.txt", 100);
        run.home.tree.file(".local/share/Trash/info/old.txt.trashinfo", QByteArray("[Trash Info]\n"));
        run.home.tree.file(".local/share/Trash/directorysizes", QByteArray("4096 1 keep%20me\n8192 2 old.txt\n"));
        run.home.tree.file(".cache/google-chrome/Cache/data_1", 3000);
        run.home.tree.file(".cache/google-chrome/Local State", 10);
        // Larger first, as the list orders it: the caches come before the Trash, yet the Trash goes first.
        run.snapshot.categories = {categoryOf("browser-cache", {run.home.path(".cache/google-chrome")}),
                                   categoryOf("trash", {run.home.trashFiles()}, false)};

        // Three removed: the old Trash file and the two cache entries. Had the Trash been emptied
        // after the caches moved into it, those two entries would have been deleted too and
        // trashFiles would be empty.
        const CleaningRun::Result result = run.run();
        QVERIFY(result.success());
        QCOMPARE(result.removedCount, 3);
        QVERIFY(result.bytesRemoved >= 3000 + 4096);
        QCOMPARE(entriesOf(run.home.trashFiles()).size(), 2); // the two cache entries, under fresh names
        QCOMPARE(entriesOf(run.home.path(".cache/google-chrome")), QStringList());
        QVERIFY(!QFile::exists(run.home.path(".local/share/Trash/info/old.txt.trashinfo")));
        // Only the line for the removed entry old.txt goes; the line for keep%20me, which names no
        // entry here, stays.
        QCOMPARE(FixtureTree::contents(run.home.path(".local/share/Trash/directorysizes")), "4096 1 keep%20me\n");
    }

    // Emptying many entries reads and writes directorysizes once, not once per entry; a line another
    // program adds meanwhile stays.
    void directorySizesIsRewrittenOnceForAllEntries()
    {
        Run run;
        for (const char *name : {"a", "b", "c"}) {
            run.home.tree.file(QStringLiteral(".local/share/Trash/files/%1/inside").arg(QLatin1String(name)), 10);
            run.home.tree.file(QStringLiteral(".local/share/Trash/info/%1.trashinfo").arg(QLatin1String(name)),
                               QByteArray("[Trash Info]\n"));
        }
        const QString sizes = run.home.path(".local/share/Trash/directorysizes");
        // Lines for the three entries to remove plus one for an entry that stays.
        const QByteArray before("4096 1 a\n4096 2 b\n4096 3 c\n4096 4 keep%20me\n");
        run.home.tree.file(".local/share/Trash/directorysizes", before);

        // The remover works on the folder's descriptor and an entry name, with the device and
        // inode read just before, besides the full path.
        const FolderHandle files = FolderHandle::open(run.home.trashFiles());
        QVERIFY(files.isOpen());
        {
            TrashEntryRemover remover(run.home.trashFiles(), run.snapshot.trashInfo);
            for (const QByteArray &name : {QByteArray("a"), QByteArray("b")}) {
                const FileStatus status = files.entryStatus(name);
                const TreeRemover::Outcome outcome = remover.remove(files.descriptor(), name,
                                                                    run.home.trashFiles() + u'/' + QLatin1String(name),
                                                                    status.device, status.inode);
                QVERIFY2(outcome.ok, qPrintable(outcome.message));
                // Still unchanged after each removal: the rewrite waits for finish().
                QCOMPARE(FixtureTree::contents(sizes), before);
            }
            QFile added(sizes);
            QVERIFY(added.open(QIODevice::Append));
            // Appended after the removals and before finish(): it survives only if finish() works
            // from the file as it is then.
            added.write("4096 5 added\n");
            added.close();
            remover.finish();
            // The lines for a and b are gone; c, not yet removed, and the others stay.
            QCOMPARE(FixtureTree::contents(sizes), "4096 3 c\n4096 4 keep%20me\n4096 5 added\n");

            // What is removed after finish() goes when the remover goes.
            const FileStatus status = files.entryStatus("c");
            // Removing c after finish() leaves its line in place until the remover is destroyed at
            // the closing brace.
            QVERIFY(remover.remove(files.descriptor(), "c", run.home.trashFiles() + QLatin1String("/c"), status.device,
                                   status.inode)
                            .ok);
        }
        // c's line went when the remover left scope; the added line is still there.
        QCOMPARE(FixtureTree::contents(sizes), "4096 4 keep%20me\n4096 5 added\n");
        // Each .trashinfo went with its entry.
        QCOMPARE(entriesOf(run.home.path(".local/share/Trash/info")), QStringList());
    }

    void chosenTrashFilesOnlyAndLinksNeverFollowed()
    {
        Run run;
        const QString target = run.home.tree.file("Documents/precious.txt", 10);
        run.home.tree.link(".local/share/Trash/files/link", target);
        const QString a = run.home.tree.file(".local/share/Trash/files/a", 5);
        const QString b = run.home.tree.file(".local/share/Trash/files/b", 6);
        // Blocks allocated, taken before the run because the files are gone after it.
        const qint64 freed = FileStatus::of(a).allocated + FileStatus::of(b).allocated;
        run.home.tree.file(".local/share/Trash/files/keep", 7);
        const QString folderTarget = run.home.tree.file("Documents/kept/inside", 1);
        run.home.tree.link(".local/share/Trash/files/folder-link", run.home.path("Documents/kept"));
        CleanupCategory trash = categoryOf("trash", {run.home.trashFiles()}, false);
        run.snapshot.categories = {trash};
        // Only a and b are chosen; keep and both links are listed but not chosen.
        run.choose(trash, {"a", "b"});

        CleaningRun::Result result = run.run();
        QCOMPARE(result.removedCount, 2);
        QCOMPARE(result.bytesRemoved, freed); // deleted for good: the blocks freed, not the bytes listed
        // Unchosen entries stay, links included, and no link was followed to its target.
        QCOMPARE(entriesOf(run.home.trashFiles()), QStringList({"folder-link", "keep", "link"}));

        // With no chosen paths the Trash is emptied whole, though its previews are still in the
        // snapshot.
        run.snapshot.chosenPaths.clear();
        result = run.run();
        QVERIFY(result.success());
        QCOMPARE(entriesOf(run.home.trashFiles()), QStringList());
        // The links are gone yet their targets, a file and a folder's contents, are untouched.
        QVERIFY(QFile::exists(target));
        QVERIFY(QFile::exists(folderTarget));
        QVERIFY(run.home.trash.requestedPaths().isEmpty()); // deleted for good, nothing moved
    }

    void deletingForGoodCountsWhatItFreed()
    {
        Run run;
        const QString kept = run.home.tree.file("Documents/kept", 9000);
        // A second name for Documents/kept: removing it from the Trash frees no blocks, since the
        // file keeps its other name.
        QVERIFY(!run.home.tree.hardLink(".local/share/Trash/files/another name", kept).isEmpty());
        const QString inside = run.home.tree.file(".local/share/Trash/files/folder/a", 5000);
        // Expected: the folder's own blocks plus those of a inside it.
        const qint64 freed =
                FileStatus::of(run.home.path(".local/share/Trash/files/folder")).allocated + FileStatus::of(inside).allocated;
        run.snapshot.categories = {categoryOf("trash", {run.home.trashFiles()}, false)};

        const CleaningRun::Result result = run.run();
        QVERIFY(result.success());
        // Two entries, the hard link and the folder.
        QCOMPARE(result.removedCount, 2);
        QCOMPARE(result.bytesRemoved, freed); // the file with another name freed nothing
        // All 9000 bytes of the first name survive.
        QCOMPARE(FixtureTree::contents(kept).size(), 9000);
    }

    void aWholeCategoryCountsWhatItsEntriesHold()
    {
        Run run;
        run.home.tree.file(".cache/google-chrome/Default/Cache/data_1", 3000);
        // du's size of the Default profile: its folders plus data_1's blocks.
        const qint64 profile = DuReference::size(run.home.path(".cache/google-chrome/Default"));
        // The folders a former clean left, holding no file at any depth, and a file holding a single block.
        run.home.tree.folder(".cache/google-chrome/Profile 1/Cache/Data");
        // Sparse, so its 20 MiB length far exceeds the blocks it holds.
        const QString stalled = run.home.tree.sparseFile(".cache/google-chrome/stalled", 20 << 20);
        run.snapshot.categories = {categoryOf("browser-cache", {run.home.path(".cache/google-chrome")})};

        // Expected: Default's size plus the sparse file's own blocks; the Profile 1 folders hold
        // no file and add nothing.
        const qint64 held = profile + DuReference::ownBlocks(stalled);
        const CleaningRun::Result result = run.run();
        QVERIFY(result.success());
        // Default, Profile 1 and stalled, the three entries of the cache folder.
        QCOMPARE(result.removedCount, 3);
        QCOMPARE(result.bytesRemoved, held);
        QCOMPARE(entriesOf(run.home.path(".cache/google-chrome")), QStringList());
    }

    void readOnlyFoldersInTheTrashAreRemoved()
    {
        Run run;
        run.home.tree.file(".local/share/Trash/files/pkg/lib/x.js", 3);
        // Both folders lose their write bit, and removing an entry needs write permission on the
        // folder holding it.
        QFile::setPermissions(run.home.path(".local/share/Trash/files/pkg/lib"), QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(run.home.path(".local/share/Trash/files/pkg"), QFile::ReadOwner | QFile::ExeOwner);
        run.snapshot.categories = {categoryOf("trash", {run.home.trashFiles()}, false)};
        QVERIFY(run.run().success());
        QCOMPARE(entriesOf(run.home.trashFiles()), QStringList());
    }

    void failuresStayUncountedAndAreReported()
    {
        Run run;
        run.home.tree.file(".cache/yarn/ok", 10);
        const QString locked = run.home.tree.file(".cache/yarn/locked", 20);
        // The fake Trash refuses to move locked.
        run.home.trash.setFailingPaths({locked});
        MemoryLogSink log;
        const qsizetype before = HistoryService::shared().entries().size();
        CleanupCategory yarn = categoryOf("npm-cache", {run.home.path(".cache/yarn")});
        yarn.name = "npm / yarn Cache";
        run.snapshot.categories = {yarn};
        run.choose(yarn, {"ok", "locked"});

        // Taken before the run, since ok is gone afterwards.
        const qint64 moved = DuReference::ownBlocks(run.home.path(".cache/yarn/ok"));
        const CleaningRun::Result result = run.run();
        CleaningRun::record(result);
        QVERIFY(!result.success());
        QCOMPARE(result.failedCount, 1);
        // Only the file that moved is counted; the failure adds nothing.
        QCOMPARE(result.bytesRemoved, moved);
        QVERIFY(QFile::exists(locked));
        // One category, and the bytes are those of ok alone.
        QVERIFY(log.contains(QStringLiteral("[Cleanup] Smart Cleanup: 1 categories, %1 bytes").arg(moved)));
        QVERIFY(log.contains("[Cleanup] Smart Cleanup: 1 items could not be removed"));
        // The history entry shows up later, so the test waits up to 5 s for the list to grow.
        QVERIFY(QTest::qWaitFor([before] { return HistoryService::shared().entries().size() > before; }, 5000));
        const HistoryEntry entry = HistoryService::shared().entries().first();
        QCOMPARE(entry.kind, HistoryEntry::Kind::Cleanup);
        QCOMPARE(entry.title, "Cleaned 1 category");
        QCOMPARE(entry.bytesAffected, moved);
        QVERIFY(!entry.success);
        QVERIFY(entry.paths.isEmpty());
        // The category's name, the failure count and a cause.
        QCOMPARE(entry.detail, std::optional<QString>("npm / yarn Cache. 1 could not be removed. Permission denied."));
    }

    // stopAt is the step during which a stop is asked for, and removed the items expected done.
    // Five items: three Trash entries, which go first, then two yarn files.
    void aStopEndsBetweenItemsAndRecordsWhatWasDone_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<int>("removed");
        // Stop asked before the first item: that item still finishes, so one is removed and four
        // are left.
        QTest::newRow("after the first Trash entry") << 1 << 1;
        // Stop asked before the third item: it finishes, so the Trash is empty and the yarn files
        // were never started.
        QTest::newRow("after the Trash's last entry") << 3 << 3;
    }
    void aStopEndsBetweenItemsAndRecordsWhatWasDone()
    {
        QFETCH(int, stopAt);
        QFETCH(int, removed);
        Run run;
        for (const char *name : {"a", "b", "c"})
            run.home.tree.file(QStringLiteral(".local/share/Trash/files/%1").arg(QLatin1String(name)), 10);
        run.home.tree.file(".cache/yarn/x", 10);
        run.home.tree.file(".cache/yarn/y", 10);
        run.snapshot.categories = {categoryOf("npm-cache", {run.home.path(".cache/yarn")}),
                                   categoryOf("trash", {run.home.trashFiles()}, false)};
        MemoryLogSink log;
        // The shared history may drop entries whose file an earlier test removed: wait for a new first entry.
        const HistoryMark mark;

        // The stop comes while the worker counts before an item: that item still ends whole, no later one starts.
        RunControl control;
        int steps = 0;
        // The hook runs once per step; it asks for the stop on step stopAt.
        RunControl::setStepHook([&] {
            if (++steps == stopAt)
                control.requestStop();
        });
        const CleaningRun::Result result = CleaningRun::run(run.snapshot, &control);
        RunControl::setStepHook({});
        // All five items were counted, however early the stop came.
        QCOMPARE(control.total(), 5);
        QCOMPARE(control.done(), removed);
        QCOMPARE(result.removedCount, removed);
        QCOMPARE(result.failedCount, 0);
        QCOMPARE(result.leftCount, 5 - removed);
        // Untouched in both rows, since the Trash comes first.
        QCOMPARE(entriesOf(run.home.path(".cache/yarn")), QStringList({"x", "y"}));
        QCOMPARE(entriesOf(run.home.trashFiles()).size(), 3 - removed);

        CleaningRun::record(result);
        QVERIFY(log.contains(
            QStringLiteral("[Cleanup] Smart Cleanup: stopped, %1 items left as they were").arg(5 - removed)));
        QVERIFY(QTest::qWaitFor([&] { return !mark.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = HistoryService::shared().entries().first();
        // Items the user chose are still there: no success, though nothing failed.
        QVERIFY(result.success());
        QVERIFY(!result.complete());
        QVERIFY(!entry.success);
        QCOMPARE(entry.bytesAffected, result.bytesRemoved);
        // The category ids in snapshot order, then FileRun's stopped text for the items left.
        QCOMPARE(entry.detail, std::optional<QString>("npm-cache, trash. " + FileRun::stoppedDetail(5 - removed)));
    }

    void oddNamesAreListedAndRemoved()
    {
        Run run;
        // A quote, a line break, a leading dash, a raw name from FixtureTree::rawName and an
        // ampersand.
        const QStringList names{"it's", "line\nbreak", "-leading", FixtureTree::rawName("caf\xe9"), "a & b"};
        for (const QString &name : names) {
            run.home.tree.file(".cache/yarn/" + name, 4);
            run.home.tree.file(".local/share/Trash/files/dir/" + name, 4);
        }
        CleanupCategory yarn = categoryOf("npm-cache", {run.home.path(".cache/yarn")});
        run.choose(yarn, names);
        // Every odd name must survive the listing to be chosen.
        QCOMPARE(run.snapshot.chosenPaths.value(yarn.id).size(), names.size());
        run.snapshot.categories = {yarn, categoryOf("trash", {run.home.trashFiles()}, false)};

        const CleaningRun::Result result = run.run();
        QVERIFY(result.success());
        // Each yarn file moved on its own, plus the Trash's single entry dir, deleted whole.
        QCOMPARE(result.removedCount, names.size() + 1);
        QCOMPARE(entriesOf(run.home.path(".cache/yarn")), QStringList());
        QCOMPARE(run.home.trash.trashedPaths().size(), names.size());
        for (const QString &path : run.home.trash.trashedPaths())
            QVERIFY(FixtureTree::exists(path));
        // The Trash entry was deleted for good along with its odd-named files.
        QVERIFY(!FixtureTree::exists(run.home.path(".local/share/Trash/files/dir")));
    }

    void historyTitleCountsCategories()
    {
        QCOMPARE(CleaningRun::historyTitle(1), "Cleaned 1 category");
        QCOMPARE(CleaningRun::historyTitle(2), "Cleaned 2 categories");
    }

    void itemsChangedSinceListingStay()
    {
        Run run;
        const QString grown = run.home.tree.file("Downloads/grown.iso", 10);
        const QString replaced = run.home.tree.file("Downloads/replaced.iso", 10);
        const QString gone = run.home.tree.file("Downloads/gone.iso", 10);
        const QString empty = run.home.tree.folder("Documents/was empty");
        const QString linked = run.home.tree.folder("Documents/became link");
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-40);
        for (const QString &path : {grown, replaced, gone})
            CleanupHome::setModified(path, old);
        CleanupCategory downloads = categoryOf("old-downloads", {run.home.path("Downloads")}, false);
        run.choose(downloads, {"grown.iso", "replaced.iso", "gone.iso"});
        run.snapshot.categories = {downloads, categoryOf("empty-folders", {empty, linked}, false)};

        // Rewritten one byte longer than at listing time.
        run.home.tree.file("Downloads/grown.iso", 11);
        // Another file of the same size and time now carries the name.
        const QString replacement = run.home.tree.file("Downloads/replacement", 10);
        // Another file, of the same size, is renamed over the name and then given the same time,
        // so only its identity differs.
        QVERIFY(std::rename(replacement.toUtf8().constData(), replaced.toUtf8().constData()) == 0);
        CleanupHome::setModified(replaced, old);
        QFile::remove(gone);
        // No longer empty.
        run.home.tree.file("Documents/was empty/new.txt", 1);
        QDir().rmdir(linked);
        // A link now stands where the empty folder was.
        run.home.tree.link("Documents/became link", run.home.path("Documents/was empty"));

        const CleaningRun::Result result = run.run();
        // The file another program removed is done, freeing nothing; the changed ones stay and are reported.
        QCOMPARE(result.removedCount, 0);
        // gone.iso, removed before the run, counts as gone, not as a failure.
        QCOMPARE(result.goneCount, 1);
        // Four failures: grown, replaced, was empty and became link.
        QCOMPARE(result.failedCount, 4);
        QCOMPARE(result.bytesRemoved, 0);
        for (const CleaningRun::ItemOutcome &outcome : result.outcomes)
            QCOMPARE(outcome.ok, outcome.path == gone);
        // Nothing reached the Trash.
        QVERIFY(run.home.trash.requestedPaths().isEmpty());
    }

    void itemReplacedWhileItMovesStays_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("chosen");
        // Rows: a chosen file, the same file as an entry of a category cleaned whole, and an empty
        // folder.
        QTest::newRow("chosen file") << "npm-cache" << ".cache/yarn/x" << true;
        QTest::newRow("entry of a whole category") << "npm-cache" << ".cache/yarn/x" << false;
        QTest::newRow("empty folder") << "empty-folders" << "Documents/empty" << false;
    }

    void itemReplacedWhileItMovesStays()
    {
        // After the run's own check, right before the Trash's rename, another item takes the name.
        QFETCH(QString, id);
        QFETCH(QString, item);
        QFETCH(bool, chosen);
        Run run;
        const bool folder = id == "empty-folders";
        const QString path = folder ? run.home.tree.folder(item) : run.home.tree.file(item, 10);
        const CleanupCategory category =
            categoryOf(id, {folder ? path : run.home.path(".cache/yarn")}, !folder);
        if (chosen)
            run.choose(category, {"x"});
        run.snapshot.categories = {category};
        // The hook runs when the fake Trash is about to move an item. It sets the original aside
        // and puts a new item of the same kind, a copy or a fresh folder, under its name.
        run.home.trash.setBeforeMove([folder](const QString &moving) {
            QDir().rename(moving, moving + ".aside");
            if (folder)
                QDir().mkdir(moving);
            else
                QFile::copy(moving + ".aside", moving);
        });

        const CleaningRun::Result result = run.run();
        QCOMPARE(result.removedCount, 0);
        // The newcomer is refused, so one failure and nothing counted.
        QCOMPARE(result.failedCount, 1);
        QCOMPARE(result.bytesRemoved, 0);
        QVERIFY(run.home.trash.trashedPaths().isEmpty());
        // Both the newcomer and the original set aside still exist.
        QVERIFY(FixtureTree::exists(path) && FixtureTree::exists(path + ".aside"));
    }

    // An item another program removed before its turn is done: no failure, nothing freed here, and the outcome and the
    // history say it was no longer there, never that it was removed.
    void itemGoneBeforeItsTurnIsDone_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("when"); // "before" the run, "moving" in the Trash's hands, "folder" with its folder
        QTest::newRow("chosen file, before the run") << "npm-cache" << true << "before";
        QTest::newRow("chosen file, while it moves") << "npm-cache" << true << "moving";
        QTest::newRow("chosen file, with its category folder") << "npm-cache" << true << "folder";
        QTest::newRow("entry of a whole category, while it moves") << "npm-cache" << false << "moving";
        QTest::newRow("empty folder, before the run") << "empty-folders" << false << "before";
        QTest::newRow("empty folder, while it moves") << "empty-folders" << false << "moving";
    }
    void itemGoneBeforeItsTurnIsDone()
    {
        QFETCH(QString, id);
        QFETCH(bool, chosen);
        QFETCH(QString, when);
        Run run;
        const bool folder = id == "empty-folders";
        const QString path =
            folder ? run.home.tree.folder("Documents/empty") : run.home.tree.file(".cache/yarn/x", 9000);
        const CleanupCategory category = categoryOf(id, {folder ? path : run.home.path(".cache/yarn")}, !folder);
        if (chosen)
            run.choose(category, {"x"});
        run.snapshot.categories = {category};
        // before: removed ahead of the run; folder: the whole yarn folder removed, taking the
        // category's folder with it; otherwise removed by the Trash's hook.
        if (when == "before")
            QVERIFY(folder ? QDir().rmdir(path) : QFile::remove(path));
        else if (when == "folder")
            QVERIFY(QDir(run.home.path(".cache/yarn")).removeRecursively());
        else
            run.home.trash.setBeforeMove([](const QString &moving) {
                // Only one of these succeeds, whichever fits the item's kind.
                QDir().rmdir(moving);
                QFile::remove(moving);
            });

        // Marked before the run, so only entries added after it count.
        const HistoryMark history;
        const CleaningRun::Result result = run.run();
        CleaningRun::record(result);
        QVERIFY(result.success());
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.goneCount, 1);
        QCOMPARE(result.bytesRemoved, 0);
        QVERIFY(run.home.trash.trashedPaths().isEmpty());
        // The text the page shows: nothing cleaned, nothing removed, one no longer there.
        QCOMPARE(CleanupTexts::cleanResultText(result.bytesRemoved, result.removedCount, result.failedCount,
                                               result.goneCount, result.causes),
                 QStringLiteral("Cleaned 0 B \u00b7 0 items removed \u00b7 1 was no longer there"));
        QVERIFY(QTest::qWaitFor([&history] { return !history.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = history.newer().constFirst();
        QVERIFY2(entry.detail.value_or(QString()).endsWith(". 1 was no longer there"), qPrintable(*entry.detail));
        // A success: the one item is gone, just not by this run.
        QVERIFY(entry.success);
    }

    void emptyFolderReplacedSinceTheSearchStays()
    {
        Run run;
        const QString kept = run.home.tree.folder("Documents/kept");
        const QString replaced = run.home.tree.folder("Documents/replaced");
        // The search finds both folders and records their identities.
        const EmptyFolderSearch::Found found = EmptyFolderSearch::search({run.home.path("Documents")});
        CleanupCategory empty = CleanupCategoryTable::emptyFoldersRow(found.paths, found.identities);
        empty.checked = true;
        run.snapshot.categories = {empty};
        // Made while the first still stands, so it is another folder.
        const QString other = run.home.tree.folder("Documents/other");
        // other was made while replaced still stood, so it is a distinct folder; renamed onto the
        // freed name, it carries the old path with a new identity.
        QVERIFY(QDir().rmdir(replaced) && QDir().rename(other, replaced));

        const CleaningRun::Result result = run.run();
        // kept goes; replaced fails and stays.
        QCOMPARE(result.removedCount, 1);
        QCOMPARE(result.failedCount, 1);
        const auto failed = std::find_if(result.outcomes.cbegin(), result.outcomes.cend(),
                                         [](const CleaningRun::ItemOutcome &outcome) { return !outcome.ok; });
        QCOMPARE(failed->path, replaced);
        QCOMPARE(failed->message, "changed since the scan");
        QVERIFY(!QFile::exists(kept));
        QVERIFY(QDir(replaced).exists());
    }

    void anIgnoredNameThatBecameAFolderKeepsItsFolder()
    {
        Run run;
        const QString thesis = run.home.tree.file("Documents/Thesis/.DS_Store", 10);
        const EmptyFolderSearch::Found found = EmptyFolderSearch::search({run.home.path("Documents")});
        // The folder holding only .DS_Store counts as empty.
        QCOMPARE(found.paths, QStringList{run.home.path("Documents/Thesis")});
        CleanupCategory empty = CleanupCategoryTable::emptyFoldersRow(found.paths, found.identities);
        empty.checked = true;
        run.snapshot.categories = {empty};
        // Since the search the name came to be a folder holding the user's work.
        QVERIFY(QFile::remove(thesis));
        // .DS_Store is now a folder holding a file.
        const QString chapter = run.home.tree.file("Documents/Thesis/.DS_Store/chapter1.tex", 10);

        const CleaningRun::Result result = run.run();
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.failedCount, 1);
        // Refused, and nothing went to the Trash.
        QCOMPARE(result.outcomes.constFirst().message, "no longer an empty folder");
        QVERIFY(QFile::exists(chapter));
        QVERIFY(run.home.trash.requestedPaths().isEmpty());
    }

    void swappedCategoryFolderIsLeftWhole_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("asLink");
        QTest::newRow("Trash files become a link") << "trash" << ".local/share/Trash/files" << true;
        QTest::newRow("Trash files become another folder") << "trash" << ".local/share/Trash/files" << false;
        QTest::newRow("cache becomes a link") << "browser-cache" << ".cache/google-chrome" << true;
        QTest::newRow("cache becomes another folder") << "browser-cache" << ".cache/google-chrome" << false;
    }

    void swappedCategoryFolderIsLeftWhole()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(bool, asLink);
        Run run;
        run.home.tree.file(folder + "/scanned", 10);
        const QString precious = run.home.tree.file("precious/one", 5);
        run.home.tree.file("precious/two", 5);
        // Trash unsafe, cache safe.
        run.snapshot.categories = {categoryOf(id, {run.home.path(folder)}, id != "trash")};

        // After the scan the folder goes aside and something else takes its name.
        const QString path = run.home.path(folder);
        // The scanned folder is set aside; then a link to precious, or a new folder holding new,
        // takes its name.
        QVERIFY(QDir().rename(path, path + ".aside"));
        if (asLink)
            QVERIFY(!run.home.tree.link(folder, run.home.path("precious")).isEmpty());
        else
            QVERIFY(!run.home.tree.file(folder + "/new", 5).isEmpty());

        const CleaningRun::Result result = run.run();
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.failedCount, 1);
        // The failure is reported for the category's folder itself, and nothing below it is
        // touched.
        QCOMPARE(result.outcomes.constFirst().path, path);
        QCOMPARE(result.outcomes.constFirst().message, "changed since the scan");
        QCOMPARE(entriesOf(run.home.path("precious")), QStringList({"one", "two"}));
        // What now stands at the name is left as it is.
        QCOMPARE(entriesOf(path), asLink ? QStringList({"one", "two"}) : QStringList({"new"}));
        // The folder set aside keeps the scanned file.
        QVERIFY(QFile::exists(path + ".aside/scanned"));
        QVERIFY(run.home.trash.requestedPaths().isEmpty());
        QVERIFY(QFile::exists(precious));
    }

    void chosenFileIsReachedWithoutLinks()
    {
        // A chosen file's folder inside the Trash is swapped for a link to a folder holding another name of
        // the very same file: following the link would delete that other name.
        Run run;
        const QString chosen = run.home.tree.file(".local/share/Trash/files/dir/a", 10);
        CleanupCategory trash = categoryOf("trash", {run.home.trashFiles()}, false);
        run.snapshot.categories = {trash};
        run.choose(trash, {"a"});
        const QString mine = run.home.path("precious/a");
        QVERIFY(!run.home.tree.folder("precious").isEmpty());
        // A hard link, so precious/a is the same file as the chosen one, with the same device and
        // inode.
        QVERIFY(::link(FileName::encode(chosen).constData(), FileName::encode(mine).constData()) == 0);
        // dir goes aside, and a link to precious takes its name, so the chosen path now leads
        // through the link to precious/a.
        QVERIFY(QDir().rename(run.home.path(".local/share/Trash/files/dir"),
                              run.home.path(".local/share/Trash/files/aside")));
        QVERIFY(!run.home.tree.link(".local/share/Trash/files/dir", run.home.path("precious")).isEmpty());

        const CleaningRun::Result result = run.run();
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.failedCount, 1);
        // The run did not reach the chosen path through the link: precious/a survives, and so does
        // the original under aside.
        QVERIFY(QFile::exists(mine));
        QVERIFY(QFile::exists(run.home.path(".local/share/Trash/files/aside/a")));
    }

    void trashEntryHoldingAMountStays()
    {
        Run run;
        const QString onDisk = run.home.tree.file(".local/share/Trash/files/project/backup-disk/data", 4000);
        const QString beside = run.home.tree.file(".local/share/Trash/files/project/notes", 10);
        run.home.tree.file(".local/share/Trash/files/other", 10);
        const QString disk = run.home.path(".local/share/Trash/files/project/backup-disk");
        // The canonical form of the folder's path is what the fake mount table lists, making
        // backup-disk a mount point inside project.
        const QByteArray mountPoint = LocalFiles::canonicalPath(FileName::encode(disk));
        const FakeMountTable table({mountPoint});
        run.snapshot.categories = {categoryOf("trash", {run.home.trashFiles()}, false)};

        const CleaningRun::Result result = run.run();
        // other is removed; project fails.
        QCOMPARE(result.removedCount, 1);
        QCOMPARE(result.failedCount, 1);
        const auto failed = std::find_if(result.outcomes.cbegin(), result.outcomes.cend(),
                                         [](const CleaningRun::ItemOutcome &outcome) { return !outcome.ok; });
        QCOMPARE(failed->path, run.home.path(".local/share/Trash/files/project"));
        QCOMPARE(failed->message, "it holds another file system");
        // Nothing on the mounted folder was touched.
        QCOMPARE(FixtureTree::contents(onDisk).size(), 4000);
        // The whole project entry stays, including notes, which lies beside the mount.
        QVERIFY(QFile::exists(beside));
        QCOMPARE(entriesOf(run.home.trashFiles()), QStringList({"project"}));
    }

    void onlyItemsInsideTheCategoryAreRemoved()
    {
        Run run;
        const QString outside = run.home.tree.file("Documents/mine.txt", 5);
        run.home.tree.file(".cache/yarn/x", 5);
        CleanupCategory yarn = categoryOf("npm-cache", {run.home.path(".cache/yarn")});
        run.choose(yarn, {"x"});
        // Starts with the yarn folder but climbs out through .. to Documents/mine.txt.
        const QString sneaky = run.home.path(".cache/yarn/../../Documents/mine.txt");
        run.snapshot.chosenPaths[yarn.id].insert(sneaky);
        // Added to previews too, so it looks listed.
        run.snapshot.previews[yarn.id].append({"mine.txt", 5, sneaky, 0, 0, 5, {}});
        // Documents chosen for empty-folders, though that category names only Documents/none.
        run.snapshot.chosenPaths["empty-folders"] = {run.home.path("Documents")};
        run.snapshot.categories = {yarn, categoryOf("empty-folders", {run.home.path("Documents/none")}, false)};

        const CleaningRun::Result result = run.run();
        // Only x goes; two failures.
        QCOMPARE(result.removedCount, 1);
        QCOMPARE(result.failedCount, 2);
        // Neither path outside its category was touched: the file and Documents both stay.
        QVERIFY(QFile::exists(outside));
        QVERIFY(QDir(run.home.path("Documents")).exists());
    }

    void oldDownloadsWithoutChosenFilesTouchesNothing()
    {
        Run run;
        run.home.tree.file("Downloads/file", 5);
        // Old Downloads, unlike the categories cleaned whole, removes nothing when nothing is
        // chosen.
        run.snapshot.categories = {categoryOf("old-downloads", {run.home.path("Downloads")}, false)};
        const CleaningRun::Result result = run.run();
        QVERIFY(result.success());
        QCOMPARE(result.bytesRemoved, 0);
        QCOMPARE(entriesOf(run.home.path("Downloads")), QStringList{"file"});
    }

    // What a clean names to the other runs: the folders holding what it moves, and the home Trash it empties.
    void changedFoldersAreTheParentsOfWhatMoves()
    {
        Run run;
        CleanupHome &home = run.home;
        home.tree.file(".cache/yarn/v1/a", 10);
        home.tree.file("Downloads/old", 10);
        home.tree.file("Downloads/sub/older", 10);
        home.tree.folder("Documents/empty");
        home.tree.file(".local/share/Trash/files/t", 10);
        const CleanupCategory whole = categoryOf("npm-cache", {home.path(".cache/yarn")});
        const CleanupCategory chosen = categoryOf("logs", {home.path(".cache/yarn")});
        const CleanupCategory downloads = categoryOf(CleanupCategory::OldDownloadsId, {home.path("Downloads")}, false);
        const CleanupCategory empty = categoryOf(CleanupCategory::EmptyFoldersId, {home.path("Documents/empty")}, false);
        const CleanupCategory trash = categoryOf(CleanupCategory::TrashId, {home.trashFiles()}, false);
        run.snapshot.categories = {whole, chosen, downloads, empty, trash};
        run.snapshot.chosenPaths["logs"] = {home.path(".cache/yarn/v1/a")};
        run.snapshot.chosenPaths[CleanupCategory::OldDownloadsId] = {home.path("Downloads/old"),
                                                                     home.path("Downloads/sub/older")};
        QStringList folders = CleaningRun::changedFolders(run.snapshot);
        folders.sort();
        // Whole npm-cache gives the folder holding its entries, .cache/yarn. The chosen file under
        // logs gives .cache/yarn/v1. The two downloads give Downloads and Downloads/sub, the empty
        // folder gives Documents, and the Trash gives .local/share/Trash.
        QStringList expected{home.path(".cache/yarn"),     home.path(".cache/yarn/v1"), home.path("Documents"),
                             home.path("Downloads"),       home.path("Downloads/sub"),  home.path(".local/share/Trash")};
        expected.sort();
        QCOMPARE(folders, expected);
        // Old Downloads with nothing chosen moves nothing: it names no folder.
        run.snapshot.categories = {downloads};
        run.snapshot.chosenPaths.clear();
        QCOMPARE(CleaningRun::changedFolders(run.snapshot), QStringList());
    }

    void liesInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        // Only paths strictly below the folder count; the folder is given with its trailing slash.
        QTest::newRow("child") << "/c/yarn/a" << true;
        QTest::newRow("deep") << "/c/yarn/a/b" << true;
        QTest::newRow("the folder itself") << "/c/yarn" << false;
        QTest::newRow("prefix only") << "/c/yarnish/a" << false;
        // Paths with . or .. segments are rejected rather than resolved.
        QTest::newRow("dot dot") << "/c/yarn/../x" << false;
        QTest::newRow("dot") << "/c/yarn/./a" << false;
    }

    void liesInside()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(CleaningRun::liesInside(path, "/c/yarn/"), inside);
    }
};

QUILLMERE_TEST(CleaningRunTest)
#include "tst_CleaningRun.moc"
