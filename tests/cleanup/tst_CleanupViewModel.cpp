/*
 * Drives CleanupViewModel over a CleanupHome fixture whose size service reports set sizes or
 * blocks a folder's probe, under a clock the test moves by hand. The Scanned helper builds the
 * home; its scan and loadPreview wait on the model's own flags. The cases cover how long a scan
 * stays fresh, stopped and superseded scans, the rules for safe and review-locked selection, and
 * preview paging. They also cover one clean followed by a rescan, a scan asked for during a clean,
 * and quits or signals that cut a clean short. cleanup() runs after every case and clears the exit
 * function and resumes the shared run tracker, so a quit in one case does not reach the next.
 */
#include "CleanupHome.h"
#include "FixtureTree.h"
#include "HistoryMark.h"
#include "RunGate.h"
#include "TestRegistry.h"

#include "cleanup/CleanupViewModel.h"
#include "foundation/DiskService.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "platform/FileStatus.h"
#include "platform/ProcessRegistry.h"
#include "shell/QuillmereAppDelegate.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <thread>

class CleanupViewModelTest : public QObject
{
    Q_OBJECT

private:
    // A home with a safe category ("npm-cache", files of distinct sizes) and an unsafe one ("trash").
    struct Scanned {
        CleanupHome home;
        CleanupViewModel model;
        // The instant the model's clock returns; cases move it to age the scan.
        QDateTime now = QDateTime::currentDateTimeUtc();

        // By default there are three cache files of 1, 2 and 3 bytes and two Trash files of 100
        // and 101 bytes.
        explicit Scanned(int cacheFiles = 3, int trashFiles = 2)
        {
            for (int i = 0; i < cacheFiles; ++i)
                home.tree.file(QStringLiteral(".cache/yarn/f%1").arg(i, 3, 10, QChar(u'0')), i + 1);
            for (int i = 0; i < trashFiles; ++i)
                home.tree.file(QStringLiteral(".local/share/Trash/files/t%1").arg(i), 100 + i);
            // Category sizes come from these set values, not from the files: npm-cache reports 1
            // MiB (1 << 20) and trash 512 KiB.
            home.sizes.setSize(home.path(".cache/yarn"), 1 << 20);
            home.sizes.setSize(home.trashFiles(), 1 << 19);
            home.tree.file("Downloads/recent", 1);
            // Downloads/recent keeps the current time, while Downloads/old is dated 40 days back;
            // only the old one is expected in old-downloads.
            CleanupHome::setModified(home.tree.file("Downloads/old", 1), now.addDays(-40));
            // The lambda captures this, so the model reads now as cases change it.
            model.setClock([this] { return now; });
        }
        bool scan()
        {
            model.scan();
            // Returns false if a scan still runs after 10 s, so callers wrap the call in QVERIFY.
            return QTest::qWaitFor([this] { return !model.isScanning(); }, 10000);
        }
        bool loadPreview(const QString &id)
        {
            model.loadPreview(id);
            // A listing counts as arrived when its id is a key of previewFiles, even if the list
            // under it is empty.
            return QTest::qWaitFor([this, id] { return model.previewFiles().contains(id); }, 5000);
        }
        // category(id) is dereferenced unchecked, so the id must be one that the last scan listed.
        bool checked(const QString &id) const { return model.category(id)->checked; }
    };

    // The blocks the files at these paths hold, each file once.
    static qint64 allocated(const QStringList &paths)
    {
        qint64 total = 0;
        for (const QString &path : paths)
            total += FileStatus::of(path).allocated;
        return total;
    }
    static QStringList cacheFiles(const CleanupHome &home, int count)
    {
        QStringList paths;
        // Rebuilds the first count cache paths with the names the Scanned constructor gave them.
        for (int i = 0; i < count; ++i)
            paths.append(home.path(QStringLiteral(".cache/yarn/f%1").arg(i, 3, 10, QChar(u'0'))));
        return paths;
    }

private Q_SLOTS:
    void cleanup()
    {
        // Drops any exit function a quit case installed, so later cases do not run it.
        QuillmereAppDelegate::setExitFunction({});
        // Resumes the shared run tracker, which a quit or signal case may have left paused.
        RunTracker::shared().resume();
    }

    void freshnessFollowsTheLifetime()
    {
        Scanned scanned;
        scanned.home.settings.store().setInt64(DiskService::CacheLifetimeKey, 0); // counts as 5 minutes
        QVERIFY(!scanned.model.hasFreshScan());
        QVERIFY(scanned.scan());
        QCOMPARE(CleanupHome::idsOf(scanned.model.categories()), QStringList({"npm-cache", "trash", "old-downloads"}));
        QCOMPARE(scanned.model.lastScanTime(), scanned.now);
        // 299 s after the scan is still inside the five-minute lifetime, so scanIfNeeded must
        // start nothing and no scanningChanged is emitted.
        scanned.now = scanned.now.addSecs(299);
        QVERIFY(scanned.model.hasFreshScan());
        QSignalSpy scanning(&scanned.model, &CleanupViewModel::scanningChanged);
        scanned.model.scanIfNeeded();
        QVERIFY(scanning.isEmpty());
        // One more second reaches 300 s, the full lifetime, and the scan is stale.
        scanned.now = scanned.now.addSecs(1);
        QVERIFY(!scanned.model.hasFreshScan());
    }

    void anEmptyResultIsNeverFresh()
    {
        CleanupHome home;
        CleanupViewModel model;
        model.scan();
        QVERIFY(QTest::qWaitFor([&model] { return !model.isScanning(); }, 10000));
        QVERIFY(model.categories().isEmpty());
        // A time is recorded, yet an empty list is not fresh, so scanIfNeeded starts a new scan at
        // once.
        QVERIFY(model.lastScanTime().has_value());
        QVERIFY(!model.hasFreshScan());
        model.scanIfNeeded();
        QVERIFY(model.isScanning());
        // Waits for that scan to end before home and model go out of scope.
        QVERIFY(QTest::qWaitFor([&model] { return !model.isScanning(); }, 10000));
    }

    void stopEndsOnlyThisScansProbesAndKeepsTheOldList()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        const QDateTime firstScan = *scanned.model.lastScanTime();
        const QList<CleanupCategory> before = scanned.model.categories();

        // Another page's probe of the same kind, under a job of its own.
        const QString otherFolder = scanned.home.tree.folder("Music");
        // Gives the other folder some content to probe.
        scanned.home.tree.file("Music/song", 1);
        // With the folder blocked, this probe stays running until it is terminated, so it is still
        // live when the scan is stopped.
        scanned.home.sizes.setBlocking(otherFolder);
        const quint64 otherJob = ProcessRegistry::newJobToken();
        // Starts at -1, so a later 0 shows the probe returned.
        qint64 otherSize = -1;
        // duSize blocks, so it runs on its own thread.
        std::thread other([&] {
            otherSize = DiskService::shared().duSize(otherFolder, DiskService::ProbeContext::Generic, otherJob);
        });

        // Blocking the cache folder holds the new scan in its probe, so it can be stopped midway.
        scanned.home.sizes.setBlocking(scanned.home.path(".cache/yarn"));
        // A minute later, so a rescan that published would change lastScanTime, and the check
        // below would catch it.
        scanned.now = scanned.now.addSecs(60);
        scanned.model.scan();
        const QString context = DiskService::probeContextName(DiskService::ProbeContext::Generic);
        // Two Generic probes running means the other page's probe and the scan's blocked one.
        QVERIFY(QTest::qWaitFor([&] { return ProcessRegistry::instance().runningCount(context) >= 2; }, 5000));
        // Stopping must end only the scan's own probe; the first scan time, the old list and its
        // sizes stay.
        scanned.model.cancelScan();
        QVERIFY(QTest::qWaitFor([&] { return !scanned.model.isScanning(); }, 10000));
        QCOMPARE(scanned.model.lastScanTime(), firstScan);
        QCOMPARE(CleanupHome::idsOf(scanned.model.categories()), CleanupHome::idsOf(before));
        QCOMPARE(scanned.model.categories().first().size, before.first().size);
        QCOMPARE(ProcessRegistry::instance().runningCount(context), 1); // the other page's probe runs on

        // Terminating the other job ends its blocked probe, which is expected to report 0, and
        // lets the thread be joined.
        ProcessRegistry::instance().terminate(context, otherJob);
        other.join();
        QCOMPARE(otherSize, 0);
    }

    void onlyTheNewestScanPublishes()
    {
        Scanned scanned;
        // The first scan blocks on the cache folder and is stopped before it can publish.
        scanned.home.sizes.setBlocking(scanned.home.path(".cache/yarn"));
        scanned.model.scan();
        scanned.model.cancelScan();
        // Unblocked, the second scan runs through and alone publishes the full list with the set 1
        // MiB cache size.
        scanned.home.sizes.setBlocking(scanned.home.path(".cache/yarn"), false);
        QVERIFY(scanned.scan());
        QCOMPARE(CleanupHome::idsOf(scanned.model.categories()), QStringList({"npm-cache", "trash", "old-downloads"}));
        QCOMPARE(scanned.model.categories().first().size, 1 << 20);
        QVERIFY(scanned.model.lastScanTime().has_value());
    }

    void selectionFollowsSafetyAndReview()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        // selectAll leaves trash and old-downloads unchecked, so only npm / yarn Cache is named.
        model.selectAll();
        QCOMPARE(model.selectedCategoryNames(), QStringList({"npm / yarn Cache"}));
        QVERIFY(model.isLockedForReview("trash"));
        // Toggling a locked category is refused.
        model.toggleCategory("trash");
        QVERIFY(!scanned.checked("trash"));

        // A file chosen in a locked category neither checks it nor counts.
        QVERIFY(scanned.loadPreview("trash"));
        const QString t0 = scanned.home.path(".local/share/Trash/files/t0");
        model.toggleFile("trash", t0);
        QVERIFY(!scanned.checked("trash"));
        // 1 << 20 is npm-cache's set size alone.
        QCOMPARE(model.totalSelectedBytes(), 1 << 20);

        // Once reviewed, trash is checked with its already chosen file, whose allocated blocks
        // join the total.
        model.setReviewed("trash", true);
        QVERIFY(scanned.checked("trash"));
        QCOMPARE(model.selectedBytes("trash"), allocated({t0}));
        QCOMPARE(model.totalSelectedBytes(), (1 << 20) + allocated({t0}));
        // Taking the review back unchecks trash but keeps the chosen file for a later review.
        model.setReviewed("trash", false);
        QVERIFY(!scanned.checked("trash"));
        QCOMPARE(model.selectedFilePaths().value("trash"), QSet<QString>{t0});

        model.setReviewed("trash", true);
        model.toggleFile("trash", t0); // the last chosen file unchecks
        QVERIFY(!scanned.checked("trash"));

        // deselectAll unchecks every category yet keeps trash's chosen paths.
        model.deselectAll();
        QCOMPARE(model.selectedCategoryCount(), 0);
        QVERIFY(model.selectedFilePaths().contains("trash"));
    }

    void oldDownloadsWithoutChosenFilesCountsNothing()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        // Reviewed and ticked before any listing is loaded, old-downloads is checked with no
        // chosen files, so it adds 0 bytes while still being one selected category.
        scanned.model.setReviewed("old-downloads", true);
        scanned.model.toggleCategory("old-downloads");
        QVERIFY(scanned.checked("old-downloads"));
        QCOMPARE(scanned.model.totalSelectedBytes(), 0);
        QCOMPARE(scanned.model.selectedCategoryCount(), 1);
    }

    void checkingChoosesEveryListedFile()
    {
        // 120 cache files, more than the 50-row first page.
        Scanned scanned(120);
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        // Checked before its listing arrives: the listing chooses all.
        model.toggleCategory("npm-cache");
        // All 120 become chosen although only 50 rows are shown.
        QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value("npm-cache").size() == 120; }, 5000));
        QCOMPARE(model.visibleRowCount("npm-cache"), 50);
        // Unticking clears the chosen files, and ticking again chooses all 120 from the loaded
        // listing.
        model.toggleCategory("npm-cache");
        QVERIFY(model.selectedFilePaths().value("npm-cache").isEmpty());
        model.toggleCategory("npm-cache");
        QCOMPARE(model.selectedFilePaths().value("npm-cache").size(), 120);
        // The chosen files give what they hold, all of them chosen or not.
        const QStringList files = cacheFiles(scanned.home, 120);
        // selectedBytes sums the allocated blocks of the chosen files, not the set 1 MiB category
        // size.
        QCOMPARE(model.selectedBytes("npm-cache"), allocated(files));
        model.toggleFile("npm-cache", files.first());
        QCOMPARE(model.selectedBytes("npm-cache"), allocated(files.mid(1)));

        // An unchecked category's listing chooses nothing.
        model.setReviewed("trash", true);
        QVERIFY(scanned.loadPreview("trash"));
        QVERIFY(!model.selectedFilePaths().contains("trash"));
    }

    void previewPaging_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QList<int>>("shownAfterEachMore");
        // 51 files: a first page of 50, then one more press shows the last file.
        QTest::newRow("51") << 51 << QList<int>{50, 51};
        // 320 files: 50, then 100 more per press to 150 and 250, and the last press shows the
        // remaining 70.
        QTest::newRow("320") << 320 << QList<int>{50, 150, 250, 320};
    }

    void previewPaging()
    {
        QFETCH(int, files);
        QFETCH(QList<int>, shownAfterEachMore);
        Scanned scanned(files, 0);
        QVERIFY(scanned.scan());
        QVERIFY(scanned.loadPreview("npm-cache"));
        for (int shown : shownAfterEachMore) {
            QCOMPARE(scanned.model.visibleRowCount("npm-cache"), shown);
            scanned.model.showMorePreviewRows("npm-cache");
        }
        // Cache file i holds i + 1 bytes, so a first entry whose apparentSize equals the file
        // count means the list is sorted largest first.
        QCOMPARE(scanned.model.previewFiles().value("npm-cache").first().apparentSize, files);
    }

    void aListingFromBeforeTheScanIsDropped()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        // Opens the preview, whose listing is still on its way when the rescan starts.
        scanned.model.togglePreview("npm-cache");
        scanned.model.scan();
        QVERIFY(QTest::qWaitFor([&] { return !scanned.model.isScanning(); }, 10000));
        // A short wait gives a late listing time to arrive; it must be dropped, and the open
        // preview must be closed.
        QTest::qWait(50);
        QVERIFY(scanned.model.previewFiles().isEmpty());
        QVERIFY(scanned.model.expandedPreviews().isEmpty());
    }

    void unknownIdsChangeNothing()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        QSignalSpy selection(&scanned.model, &CleanupViewModel::selectionChanged);
        scanned.model.toggleCategory("gone");
        scanned.model.toggleFile("gone", "/x");
        scanned.model.setReviewed("gone", true);
        // An unknown id is ignored without any signal.
        QVERIFY(selection.isEmpty());
        QVERIFY(scanned.model.selectedFilePaths().isEmpty());
    }

    void aCancelledRescanNeverWidensAChoice_data()
    {
        QTest::addColumn<bool>("singleFiles");
        QTest::newRow("single Trash files chosen") << true;
        QTest::newRow("Trash ticked whole after its review") << false;
    }

    void aCancelledRescanNeverWidensAChoice()
    {
        // Two ways trash ends up checked: a single chosen Trash file, or a whole tick after
        // review.
        QFETCH(bool, singleFiles);
        Scanned scanned;
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        model.setReviewed("trash", true);
        if (singleFiles) {
            QVERIFY(scanned.loadPreview("trash"));
            model.toggleFile("trash", scanned.home.path(".local/share/Trash/files/t0"));
        }
        // With trash reviewed, selectAll checks it as well as npm-cache.
        model.selectAll();
        QVERIFY(scanned.checked("trash"));
        QVERIFY(scanned.checked("npm-cache"));

        // A rescan stopped at once sets trash back to unchecked and locked, leaving only npm /
        // yarn Cache selected.
        model.scan();
        model.cancelScan();
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        QVERIFY(!scanned.checked("trash"));
        QVERIFY(model.isLockedForReview("trash"));
        QCOMPARE(model.selectedCategoryNames(), QStringList{"npm / yarn Cache"});

        // The clean that follows works from that narrowed choice, so both Trash files must remain.
        QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
        model.clean();
        QVERIFY(finished.wait(10000));
        QVERIFY(QFile::exists(scanned.home.path(".local/share/Trash/files/t0")));
        QVERIFY(QFile::exists(scanned.home.path(".local/share/Trash/files/t1")));
        // A clean is followed by a rescan, which is waited out here.
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
    }

    void aSparseDownloadCountsWhatItHoldsEverywhere()
    {
        Scanned scanned(0, 0);
        CleanupHome &home = scanned.home;
        // A stalled 20 MB download holding a single block, and a second name of an old file.
        const QString stalled = home.tree.sparseFile("Downloads/stalled.iso.part", 20 << 20);
        CleanupHome::setModified(stalled, scanned.now.addDays(-40));
        home.tree.hardLink("Downloads/old again", home.path("Downloads/old"));
        const qint64 held = allocated({stalled, home.path("Downloads/old")});
        // Under 1 MiB shows that the sparse file counts by held blocks, not by its 20 MB length.
        QVERIFY(held < 1 << 20);
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        // The category size equals held, so the second name of old is not counted twice.
        QCOMPARE(model.category("old-downloads")->size, held);

        model.setReviewed("old-downloads", true);
        model.toggleCategory("old-downloads");
        // Three listed paths: the stalled download, old, and its second name.
        QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value("old-downloads").size() == 3; }, 5000));
        const QList<CleanupPreviewEntry> listed = model.previewFiles().value("old-downloads");
        for (const CleanupPreviewEntry &entry : listed)
            QCOMPARE(entry.bytes, FileStatus::of(entry.path).allocated);
        // Both names of old list its blocks, yet the selection counts them once, giving held.
        QCOMPARE(model.selectedBytes("old-downloads"), held);
        QCOMPARE(model.totalSelectedBytes(), held);

        // Marks the history's current head, so only entries added later are looked at.
        const HistoryMark mark;
        QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
        model.clean();
        QVERIFY(finished.wait(10000));
        // All three names are removed, freeing exactly held bytes, and the history entry records
        // the same figure.
        QCOMPARE(model.lastCleanResult()->removedCount, 3);
        QCOMPARE(model.lastCleanResult()->bytesRemoved, held);
        QVERIFY(QTest::qWaitFor([&] { return !mark.newer().isEmpty(); }, 5000));
        QCOMPARE(HistoryService::shared().entries().first().bytesAffected, held);
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
    }

    void cleanRunsOnceClearsAndRescans()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        model.toggleCategory("npm-cache");
        model.togglePreview("npm-cache");
        QVERIFY(QTest::qWaitFor([&] { return model.previewFiles().contains("npm-cache"); }, 5000));

        // Refused while a scan runs. The rescan took the tick with the chosen files; ticked again meanwhile,
        // the category keeps it through the stop.
        scanned.home.sizes.setBlocking(scanned.home.path(".cache/yarn"));
        model.scan();
        QVERIFY(!scanned.checked("npm-cache"));
        model.toggleCategory("npm-cache");
        model.clean();
        QVERIFY(!model.isCleaning());
        model.cancelScan();
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        scanned.home.sizes.setBlocking(scanned.home.path(".cache/yarn"), false);

        // Waits until npm-cache has chosen files again before cleaning.
        QVERIFY(QTest::qWaitFor([&] { return !model.selectedFilePaths().value("npm-cache").isEmpty(); }, 5000));
        // The shared history may drop entries whose file a finished test removed, so wait for a new first entry.
        const HistoryMark mark;
        // Expected bytes are the blocks of the three cache files, not the set 1 MiB.
        const qint64 moved = allocated(cacheFiles(scanned.home, 3));
        QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
        model.clean();
        QVERIFY(model.isCleaning());
        model.clean(); // a second start while one runs does nothing
        QVERIFY(finished.wait(10000));
        // Only one cleanFinished, despite the second call.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!model.isCleaning());
        // The clean ends by starting a rescan and clearing the chosen files and loaded listings.
        QVERIFY(model.isScanning());
        QVERIFY(model.selectedFilePaths().isEmpty());
        QVERIFY(model.previewFiles().isEmpty());
        QCOMPARE(model.lastCleanResult()->removedCount, 3);
        QCOMPARE(model.lastCleanResult()->bytesRemoved, moved);
        // The cleaned files go to the fixture's trash.
        QCOMPARE(scanned.home.trash.trashedPaths().size(), 3);
        QVERIFY(QTest::qWaitFor([&] { return !mark.newer().isEmpty(); }, 5000));
        QCOMPARE(HistoryService::shared().entries().first().title, "Cleaned 1 category");
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
    }

    // Ctrl+R, the page's Rescan and a Dashboard shown once the list has aged all ask for a scan during a clean:
    // it waits, the list and the choices the run works from stay, and one scan runs once the clean has ended.
    void aScanAskedForDuringACleanWaitsForIt()
    {
        Scanned scanned;
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        model.toggleCategory("npm-cache");
        QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value("npm-cache").size() == 3; }, 5000));
        const QStringList listed = CleanupHome::idsOf(model.categories());
        // RunGate(0) holds the clean at its first item until it is released.
        RunGate gate(0);
        model.clean();
        QVERIFY(model.isCleaning());
        QVERIFY(gate.waitUntilReached());

        QSignalSpy scanning(&model, &CleanupViewModel::scanningChanged);
        // Three asks, the middle one after the list has aged an hour, make one waiting scan, one
        // scanningChanged and no job yet, so scanJob stays 0.
        model.scan();
        scanned.now = scanned.now.addSecs(3600);
        model.scanIfNeeded();
        model.scan();
        QVERIFY(model.isScanning());
        QVERIFY(model.isScanWaiting());
        QCOMPARE(scanning.size(), 1);
        QCOMPARE(model.scanJob(), quint64(0));
        QCOMPARE(CleanupHome::idsOf(model.categories()), listed);
        QVERIFY(scanned.checked("npm-cache"));
        QCOMPARE(model.selectedFilePaths().value("npm-cache").size(), 3);
        QVERIFY(model.previewFiles().contains("npm-cache"));
        // Stopped while it waits, it is dropped; asked again, it waits again.
        model.cancelScan();
        QVERIFY(!model.isScanning());
        QVERIFY(!model.isScanWaiting());
        model.scan();
        QVERIFY(model.isScanWaiting());

        QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
        // Releasing the gate lets the clean end; the waiting scan then starts with a job of its
        // own.
        gate.release();
        QVERIFY(finished.wait(10000));
        QVERIFY(!model.isCleaning());
        QVERIFY(model.isScanning());
        QVERIFY(!model.isScanWaiting());
        QVERIFY(model.scanJob() != 0);
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        // The scan that ran was asked for after the hour moved, so its time is the moved now.
        QCOMPARE(model.lastScanTime(), scanned.now);
        QCOMPARE(model.lastCleanResult()->removedCount, 3);
    }

    // A quit during a clean: the entry in progress is removed whole, the next ones are not touched (each Trash
    // entry is gone with its record or there with it), and the history holds what was done before the process ends.
    void aQuitMidCleanEndsTheItemAndRecordsWhatWasDone()
    {
        // No Trash files come from the helper; four Trash entries are made here, each with its
        // .trashinfo record.
        Scanned scanned(3, 0);
        for (int i = 0; i < 4; ++i) {
            scanned.home.tree.file(QStringLiteral(".local/share/Trash/files/t%1").arg(i), 100);
            scanned.home.tree.file(QStringLiteral(".local/share/Trash/info/t%1.trashinfo").arg(i),
                                   QByteArray("[Trash Info]\n"));
        }
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        model.setReviewed("trash", true);
        // Trash first, then npm-cache, each waited on until its listing chooses files.
        for (const QString id : {"trash", "npm-cache"}) {
            model.toggleCategory(id);
            QVERIFY(QTest::qWaitFor([&] { return !model.selectedFilePaths().value(id).isEmpty(); }, 5000));
        }
        const HistoryMark mark;
        QList<HistoryEntry> recordedAtExit;
        // Replaces the process exit with a hook that records the history entries added since mark.
        QuillmereAppDelegate::setExitFunction([&recordedAtExit, mark](int) { recordedAtExit += mark.newer(); });
        QuillmereAppDelegate delegate;
        RunGate gate(1); // before the second Trash entry
        // The scan job before the clean, kept to show later that no rescan started.
        const auto scanBefore = model.scanJob();
        model.clean();
        QVERIFY(gate.waitUntilReached());
        // The quit is requested while the clean is held at the second Trash entry.
        delegate.requestTermination();
        QVERIFY(delegate.isFinishing());
        gate.release();
        // The exit function runs once the clean has stopped, recording one history entry.
        QTRY_COMPARE_WITH_TIMEOUT(recordedAtExit.size(), 1, 10000);
        QVERIFY(!model.isCleaning());

        const HistoryEntry entry = recordedAtExit.constFirst();
        QCOMPARE(entry.title, "Cleaned 2 categories");
        QVERIFY(!entry.success);
        // Seven items were chosen; the entry in progress is finished on the quit, so two are
        // removed and 5 are named as left.
        QVERIFY2(entry.detail && entry.detail->endsWith(FileRun::stoppedDetail(5)), qPrintable(*entry.detail));
        QCOMPARE(model.lastCleanResult()->removedCount, 2);
        int gone = 0;
        for (int i = 0; i < 4; ++i) {
            const bool item = QFile::exists(scanned.home.path(QStringLiteral(".local/share/Trash/files/t%1").arg(i)));
            const bool record =
                QFile::exists(scanned.home.path(QStringLiteral(".local/share/Trash/info/t%1.trashinfo").arg(i)));
            QCOMPARE(record, item);
            gone += item ? 0 : 1;
        }
        QCOMPARE(gone, 2);
        // npm-cache comes after trash, and none of its files is touched.
        for (const QString &path : cacheFiles(scanned.home, 3))
            QVERIFY(QFile::exists(path));
        // The process ends next: the rescan that follows a clean is not started on the way out.
        QTest::qWait(50);
        QCOMPARE(model.scanJob(), scanBefore);
    }

    // A closed terminal, or a logout's SIGTERM and SIGHUP, while the Trash's big trashed folder is emptied: the
    // process ends between two of its files, the rest stays in the Trash with its record, no size line claims the
    // old size, and the history says the clean was cut short.
    void aSignalWhileATrashedFolderIsEmptiedLeavesTheRestInTheTrash_data()
    {
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::newRow("closed terminal") << QList<int>{SIGHUP};
        QTest::newRow("logout") << QList<int>{SIGTERM, SIGHUP};
    }
    void aSignalWhileATrashedFolderIsEmptiedLeavesTheRestInTheTrash()
    {
        QFETCH(QList<int>, signalNumbers);
        Scanned scanned(0, 0);
        // One trashed folder Big of 40 files, f00 to f39, each 100 bytes.
        for (int i = 0; i < 40; ++i)
            scanned.home.tree.file(QStringLiteral(".local/share/Trash/files/Big/f%1").arg(i, 2, 10, QChar(u'0')), 100);
        const QString record =
            scanned.home.tree.file(".local/share/Trash/info/Big.trashinfo", QByteArray("[Trash Info]\n"));
        // directorysizes holds a line for Big, which is expected to be gone after the cut.
        const QString sizes =
            scanned.home.tree.file(".local/share/Trash/directorysizes", QByteArray("163840 1 Big\n"));
        QVERIFY(scanned.scan());
        CleanupViewModel &model = scanned.model;
        model.setReviewed("trash", true);
        model.toggleCategory("trash");
        // The 40 files inside Big are chosen one by one.
        QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value("trash").size() == 40; }, 5000));

        const HistoryMark mark;
        QList<HistoryEntry> recordedAtExit;
        QuillmereAppDelegate::setExitFunction([&recordedAtExit, mark](int) { recordedAtExit += mark.newer(); });
        QuillmereAppDelegate delegate;
        // Lets the delegate take the raised signals; it is installed as an application event
        // filter, which is removed again below.
        delegate.applicationWillFinishLaunching();
        // Holds the clean before file index 5, after five files have gone.
        RunGate gate(5);
        model.clean();
        QVERIFY(gate.waitUntilReached());
        // ::raise delivers each signal to this process; the logout row sends SIGTERM before
        // SIGHUP.
        for (const int signalNumber : signalNumbers)
            ::raise(signalNumber);
        QTRY_VERIFY(delegate.isFinishing());
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(recordedAtExit.size(), 1, 10000);
        qApp->removeEventFilter(&delegate);

        const QString big = scanned.home.path(".local/share/Trash/files/Big");
        // The files the gate let go, and the one in progress when the quit came.
        const qsizetype left = QDir(big).entryList(QDir::Files).size();
        // 40 files, minus five let through and the sixth in progress, leaves 34.
        QCOMPARE(left, 34);
        QVERIFY(QFile::exists(record));
        QVERIFY(!FixtureTree::contents(sizes).contains(" Big\n"));
        const HistoryEntry entry = recordedAtExit.constFirst();
        QVERIFY(!entry.success);
        // The stopped detail counts the 34 files still left.
        QVERIFY2(entry.detail && entry.detail->endsWith(FileRun::stoppedDetail(left)), qPrintable(*entry.detail));
    }
};

QUILLMERE_TEST(CleanupViewModelTest)
#include "tst_CleanupViewModel.moc"
