/*
 * Tests app uninstalls at three levels: the free functions AppRemoval::uninstall and retryAsAdmin,
 * the AppRemovalOutcomes builders that turn their reports into banner results, and
 * AppManagerController driving AppService. Each test builds its own RemovalFixture, a temporary
 * tree of app bundles and associated files with a trash whose moves can be made to fail or hooked
 * per path, an administrator runner with a settable exit code, a running-app list and a size
 * probe. A test loads the apps, sets up the failure it needs, runs one removal, then checks the
 * report, the banner, the log and the shared HistoryService. History entries arrive asynchronously
 * and the service outlives each test, so counts are taken before the removal and waited on after
 * it.
 */
#include "FakeFileViewer.h"
#include "HistoryMark.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "apps/AppRemoval.h"
#include "apps/AppRemovalOutcomes.h"
#include "foundation/FileRun.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

// Qt Test class: each private slot is one test case, and a slot with a _data twin runs once per
// row that twin adds.
class AppRemovalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Bundle-only uninstall: the report counts the whole bundle size as freed, and the log line
    // counts it as 1 item.
    void uninstallWithoutItemsMovesTheBundle()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Solo"), 50000);
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Solo"));
        // HistoryService::shared() keeps entries from earlier tests, so only the growth from this
        // count is checked.
        const qsizetype before = HistoryService::shared().entries().size();

        const AppRemoval::UninstallReport report =
            AppRemoval::uninstall(app, app.associatedFiles, fixture.service.locations());
        QVERIFY(report.appWasMoved);
        QVERIFY(!report.appError);
        QCOMPARE(report.freedSize, 50000);
        QVERIFY(!FixtureTree::exists(app.path));
        QVERIFY(fixture.log.contains(QStringLiteral("[AppManager] Uninstalled Solo: 1 items, 50000 bytes")));
        // The entry is written asynchronously, hence QTRY; the test then expects the newest entry
        // to be first().
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
        const HistoryEntry entry = HistoryService::shared().entries().first();
        QCOMPARE(entry.kind, HistoryEntry::Kind::Uninstall);
        QCOMPARE(entry.title, QStringLiteral("Uninstalled Solo"));
        QCOMPARE(entry.paths, QStringList{app.path});
        QCOMPARE(entry.bytesAffected, 50000);
        QVERIFY(entry.success);
        // A clean uninstall carries no detail text.
        QVERIFY(!entry.detail);
    }

    // Two of five items are refused by the trash; the others still move and are counted apart from
    // the failures.
    void failedItemsAreCountedApart()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Five"), 10000, {1000, 2000, 3000, 4000, 5000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Five"));
        QCOMPARE(app.associatedFiles.size(), 5);
        // Indexes 1 and 3 are the 2000 and 4000 byte items, so freed is 10000 + 1000 + 3000 + 5000
        // = 19000.
        fixture.trash.setFailingPaths({app.associatedFiles.at(1).path, app.associatedFiles.at(3).path});
        const qsizetype before = HistoryService::shared().entries().size();

        const AppRemoval::UninstallReport report =
            AppRemoval::uninstall(app, app.associatedFiles, fixture.service.locations());
        QVERIFY(report.appWasMoved);
        QCOMPARE(report.filesRemoved, 3);
        QCOMPARE(report.filesFailedCount, 2);
        QCOMPARE(report.freedSize, 10000 + 1000 + 3000 + 5000);
        // Failed paths keep the order of the item list, not the order of failure.
        QCOMPARE(report.failedPaths, (QStringList{app.associatedFiles.at(1).path, app.associatedFiles.at(3).path}));
        QVERIFY(fixture.log.contains(QStringLiteral("Uninstall Five partial: 2 files failed")));
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
        const HistoryEntry entry = HistoryService::shared().entries().first();
        QCOMPARE(entry.title, QStringLiteral("Uninstall failed: Five"));
        // The history detail names the failed count, 2, with the trash's error text.
        QCOMPARE(entry.detail, QStringLiteral("2 associated file(s) couldn't be moved. Permission denied."));
        QVERIFY(!entry.success);
        QCOMPARE(entry.bytesAffected, report.freedSize);
        // History lists the bundle and every requested item, moved or not.
        QCOMPARE(entry.paths, QStringList{app.path} + AppsFixture::paths(app.associatedFiles));
    }

    // The trash refuses the bundle, yet its items still go: freed is 1000 + 2000 = 3000, without
    // the bundle's 10000.
    void refusedBundleStillMovesItems()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Locked"), 10000, {1000, 2000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Locked"));
        fixture.trash.setFailingPaths({app.path});
        const AppRemoval::UninstallReport report =
            AppRemoval::uninstall(app, app.associatedFiles, fixture.service.locations());
        QVERIFY(!report.appWasMoved);
        QVERIFY(report.appError);
        QCOMPARE(report.filesRemoved, 2);
        QCOMPARE(report.freedSize, 3000);
        // The log line embeds the bundle's own error message.
        QVERIFY(fixture.log.contains(QStringLiteral("Uninstall Locked failed: ") + report.appError->message));
    }

    void itemsAreCheckedRightBeforeTheyMove()
    {
        // Four items cover four cases: index 0 replaced, index 1 deleted, index 2 unticked, index
        // 3 untouched.
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Check"), 10000, {1000, 2000, 3000, 4000});
        QVERIFY(fixture.load());
        RealInstalledApp app = *fixture.appNamed(QStringLiteral("Check"));
        const QList<AssociatedFile> files = app.associatedFiles;
        // Replaced since the scan, deleted since the scan, not ticked, untouched.
        QVERIFY(TempFolder::removeTree(FileName::encode(files.at(0).path)));
        // tree.file takes a path relative to the tree root, so the root and its separator are cut
        // off; this makes a new folder at the old path holding a 5-byte file.
        fixture.tree.file(files.at(0).path.mid(fixture.tree.root().size() + 1) + QStringLiteral("/other"), 5);
        QVERIFY(TempFolder::removeTree(FileName::encode(files.at(1).path)));
        // Unticking happens on the local copy of the app, which is what uninstall receives.
        app.associatedFiles[2].selected = false;
        const qsizetype before = HistoryService::shared().entries().size();

        const AppRemoval::UninstallReport report =
            AppRemoval::uninstall(app, app.associatedFiles, fixture.service.locations());
        // Only index 3 moves; index 0 fails as changed; index 1, already gone, is neither removed
        // nor failed.
        QCOMPARE(report.filesRemoved, 1);
        QCOMPARE(report.filesFailedCount, 1);
        QCOMPARE(report.failedPaths, QStringList{files.at(0).path});
        // Freed is bundle 10000 plus index 3's 4000; the replaced folder and the unticked item
        // stay on disk.
        QCOMPARE(report.freedSize, 10000 + 4000);
        QVERIFY(FixtureTree::exists(files.at(0).path));
        QVERIFY(FixtureTree::exists(files.at(2).path));
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
        // History lists the bundle and the ticked items (0, 1, 3), never the unticked index 2.
        QCOMPARE(HistoryService::shared().entries().first().paths,
                 (QStringList{app.path, files.at(0).path, files.at(1).path, files.at(3).path}));
    }

    void itemsChangedWhileTheyMoveAreNotCounted()
    {
        // After the service's own check, right before the Trash's rename: the bundle's own uninstaller
        // removes it, and an associated folder is replaced.
        RemovalFixture fixture;
        // The hook below acts after the service's own check but before the trash moves each path.
        fixture.addApp(QStringLiteral("Racing"), 10000, {1000, 2000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Racing"));
        const QString replaced = app.associatedFiles.at(0).path;
        // Captured by reference: uninstall runs synchronously here, so app and replaced outlive
        // every hook call.
        fixture.trash.setBeforeMove([&app, &replaced](const QString &path) {
            if (path == app.path) {
                TempFolder::removeTree(FileName::encode(path));
            } else if (path == replaced) {
                // Renaming away and recreating gives a different, empty folder at the same path;
                // the original survives as ".aside".
                QDir().rename(path, path + QStringLiteral(".aside"));
                QDir().mkpath(path);
            }
        });

        const AppRemoval::UninstallReport report =
            AppRemoval::uninstall(app, app.associatedFiles, fixture.service.locations());
        // A bundle removed mid-move still counts as moved with no error, but adds nothing to
        // freed.
        QVERIFY(report.appWasMoved);
        QVERIFY(!report.appError);
        QCOMPARE(report.filesRemoved, 1);
        QCOMPARE(report.filesFailedCount, 1);
        QCOMPARE(report.failedPaths, QStringList{replaced});
        // Freed is only item 1's 2000: the bundle vanished and item 0 was left in place as
        // changed.
        QCOMPARE(report.freedSize, 2000);
        QVERIFY(FixtureTree::exists(replaced));
        QVERIFY(FixtureTree::exists(replaced + QStringLiteral(".aside")));
    }

    // Done, freeing nothing, and never said to be moved to the Trash: the banner and the history say it was gone.
    void bundleGoneCountsAsMovedWithNothingFreed()
    {
        // The bundle is deleted before the uninstall starts.
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Gone"), 10000);
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Gone"));
        QVERIFY(TempFolder::removeTree(FileName::encode(app.path)));
        // Marked before the uninstall; the test expects newer() to return the entry this uninstall
        // records.
        const HistoryMark history;
        // An empty item list means only the bundle is handled.
        const AppRemoval::UninstallReport report = AppRemoval::uninstall(app, {}, fixture.service.locations());
        QVERIFY(report.appWasMoved);
        QCOMPARE(report.freedSize, 0);
        const std::optional<UninstallResult> result = AppRemovalOutcomes::afterUninstall(app, report);
        QVERIFY(result && result->success);
        QCOMPARE(result->detail(), QStringLiteral("0 items moved to Trash \u00b7 1 was no longer there \u00b7 0 B freed"));
        QVERIFY(QTest::qWaitFor([&history] { return !history.newer().isEmpty(); }, 5000));
        QCOMPARE(history.newer().constFirst().detail, QStringLiteral("1 was no longer there."));
        // A missing bundle is never handed to the trash.
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        // Retrying as administrator on a missing bundle succeeds with nothing freed and never runs
        // the administrator command.
        const AppRemoval::AdminRetry retry = AppRemoval::retryAsAdmin(app, fixture.service.locations());
        QVERIFY(retry.ok);
        QCOMPARE(retry.freedSize, 0);
        // afterAdminRetry with zero items and zero bytes gives the same detail as the plain
        // uninstall.
        QCOMPARE(AppRemovalOutcomes::afterAdminRetry(app, 0, 0, retry)->detail(), result->detail());
        QVERIFY(fixture.admin.calls().isEmpty());
    }

    void aBundleChangedSinceTheScanStaysWithoutAPrompt()
    {
        // An update stands in for another writer: the bundle at the scanned path is a new folder.
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Updated"), 10000, {1000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Updated"));
        // An update replaced the bundle: a new folder at the same path.
        QVERIFY(TempFolder::removeTree(FileName::encode(app.path)));
        QVERIFY(AppBundleFixture::make(app.path, QStringLiteral("Updated"), QStringLiteral("com.updated.app")));
        AppManagerController controller(fixture.service);
        // uninstallThroughSheet drives the controller and returns the banner the test inspects.
        const std::optional<UninstallResult> shown = fixture.uninstallThroughSheet(controller, app);
        QVERIFY(shown);
        const UninstallResult result = *shown;
        QVERIFY(!result.success);
        QCOMPARE(result.error, QStringLiteral("Couldn't remove the app bundle: \"Updated.app\" changed since it was "
                                              "scanned, so it was left in place."));
        // A changed bundle gets no administrator prompt and no retry, since retrying would remove
        // something never scanned.
        QVERIFY(!result.offersRetry());
        // removedCount 1 is the associated item, which still moved.
        QCOMPARE(result.removedCount, 1);
        QVERIFY(FixtureTree::exists(app.path));
        QVERIFY(fixture.admin.calls().isEmpty());
    }

    // With 250 requested items the history path list is capped at 200 entries.
    void historyListsAtMost200Paths()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Many"), 10000);
        QVERIFY(fixture.load());
        RealInstalledApp app = *fixture.appNamed(QStringLiteral("Many"));
        QList<AssociatedFile> files;
        for (int i = 0; i < 250; ++i)
            files.append(AssociatedFile::make(fixture.home + QStringLiteral("/missing%1").arg(i), QStringLiteral("Other"), 1, {}));
        const qsizetype before = HistoryService::shared().entries().size();
        AppRemoval::uninstall(app, files, fixture.service.locations());
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
        const QStringList paths = HistoryService::shared().entries().first().paths;
        QCOMPARE(paths.size(), 200);
        QCOMPARE(paths.first(), app.path);
        // The bundle takes one slot, leaving 199 items: indexes 0 to 198, so the last listed is
        // files.at(198).
        QCOMPARE(paths.last(), files.at(198).path);
    }

    // A running process whose bundle lies inside the app's folder makes the app count as running.
    void runningAppIsRefused()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Busy"), 10000, {1000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Busy"));
        fixture.running.setBundlePaths({app.path + QStringLiteral("/Contents/Library/Agent.app")});
        AppManagerController controller(fixture.service);
        controller.selectApp(app.id);
        controller.openUninstallSheet();
        const qsizetype before = HistoryService::shared().entries().size();
        // Refused synchronously: the sheet closes, nothing is busy and a banner is set at once.
        controller.uninstall();
        QVERIFY(!controller.showConfirmation());
        QVERIFY(!controller.isUninstalling());
        const UninstallResult result = *controller.uninstallResult();
        QCOMPARE(result.error, QStringLiteral("Busy is currently running. Quit it first, then try again."));
        QVERIFY(result.offersReveal() && !result.offersRetry());
        QCOMPARE(result.revealText(), QStringLiteral("Reveal in File Manager"));
        // No path reaches the trash.
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        FakeFileViewer viewer;
        // The global viewer is replaced only for the reveal and reset right after, since the local
        // viewer is destroyed at scope end.
        FileViewer::setInstance(&viewer);
        controller.revealFailedPath();
        FileViewer::setInstance(nullptr);
        // Revealing sends the app's path in a single call.
        QCOMPARE(viewer.revealedPaths(), QList<QStringList>{{app.path}});
        // Gives any asynchronous history write time to land before checking that none was added.
        QTest::qWait(50);
        QCOMPARE(HistoryService::shared().entries().size(), before);
        // A trailing "/./" on the path still matches the running process's bundle.
        RealInstalledApp dotted = app;
        dotted.path += QStringLiteral("/./");
        QVERIFY(AppService::isAppRunning(dotted));
    }

    // Every removal names the folders of what it moves, the app's and those of its ticked items: while another run
    // changes one of them it moves nothing, and the banner names that run, with its retry, until that run ends.
    void aRemovalOverAFolderAnotherRunChangesIsRefused_data()
    {
        // removal picks which kind of removal to start, held is the folder the other run claims,
        // relative to the fixture tree, and again is the verb the banner tells the user to retry
        // with.
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("again");
        QTest::newRow("uninstall, the app's folder") << "uninstall" << "Applications" << "uninstall";
        QTest::newRow("uninstall, an item's folder") << "uninstall" << "home/.cache" << "uninstall";
        QTest::newRow("administrator retry") << "retry" << "Applications" << "uninstall";
        QTest::newRow("bulk uninstall, an item's folder") << "bulk" << "home/.var/app" << "uninstall";
        QTest::newRow("ghost groups") << "ghosts" << "home/.var" << "remove";
        QTest::newRow("one ghost's files") << "ghost" << "home/.cache/com.gone.a" << "remove";
    }
    // Another FileRun claims one folder; each kind of removal must refuse to start, and the banner
    // names that run until it ends.
    void aRemovalOverAFolderAnotherRunChangesIsRefused()
    {
        QFETCH(QString, removal);
        QFETCH(QString, held);
        QFETCH(QString, again);
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Five"), 10000, {1000, 2000});
        fixture.addApp(QStringLiteral("Solo"), 5000);
        for (const char *leftover : {".cache/com.gone.a", ".var/app/com.gone.b"})
            fixture.probe.setSize(fixture.homeFolder(QLatin1String(leftover)), 4096);
        QVERIFY(fixture.load());
        QVERIFY(fixture.scanGhosts());
        // A banner not held by a run would be gone long before the checks below.
        fixture.service.setResultDelays(20, 20);
        const RealInstalledApp five = *fixture.appNamed(QStringLiteral("Five"));
        // Two items, so the ".cache" row holds a folder one of Five's items lies in.
        QCOMPARE(five.associatedFiles.size(), 2);
        AppManagerController controller(fixture.service);
        controller.selectApp(five.id);
        controller.openUninstallSheet();

        // The body blocks on release until the end of the test, keeping the run active, and so its
        // claim on the held folder, through every check.
        FileRun holder;
        QSemaphore release;
        QVERIFY(holder.start(1, QStringLiteral("Holding files"), 1,
                             [&release](RunControl &) -> FileRun::Finish {
                                 release.acquire();
                                 return {};
                             },
                             {fixture.tree.path(held)}));
        // Starts true so a branch that never set it would fail the check below.
        bool started = true;
        if (removal == u"uninstall") {
            controller.uninstall();
            started = controller.isBusy();
            // The sheet closes, as for a running app.
            QVERIFY(!controller.showConfirmation());
        } else if (removal == u"retry") {
            // The administrator retry is started on the service directly, with zero items and
            // bytes carried over.
            started = fixture.service.startAdminRetry(five, 0, 0);
        } else if (removal == u"bulk") {
            // The bulk row selects both apps; the held folder is one of Five's items.
            fixture.service.toggleAppSelection(fixture.appNamed(QStringLiteral("Solo"))->id);
            fixture.service.toggleAppSelection(five.id);
            started = fixture.service.startBulkUninstall();
        } else if (removal == u"ghosts") {
            QCOMPARE(fixture.service.removableGhosts().size(), 2);
            started = fixture.service.startGhostGroupRemoval();
        } else {
            started = fixture.service.startGhostFileRemoval(fixture.ghostFor(QStringLiteral("com.gone.a"))->id);
        }
        // Every kind must refuse without sending any path to the trash.
        QVERIFY(!started);
        QVERIFY(!fixture.service.isRemoving());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        const std::optional<UninstallResult> result = controller.uninstallResult();
        QVERIFY(result && !result->success);
        QCOMPARE(result->detail(), QStringLiteral("Holding files in %1 \u2014 %2 again when it ends")
                                       .arg(held.section(u'/', -1), again));
        // The retry stays on offer for when the other run has ended.
        QCOMPARE(result->offersRetry(), removal == u"retry");
        // Shown, the banner stays as long as the run it names goes on, and goes once it has ended.
        controller.resultShown();
        // 200 ms is ten times the 20 ms result delays, so a banner still shown is held by the run,
        // not by its timer.
        QTest::qWait(200);
        // value_or avoids dereferencing an empty result, and comparing ids shows it is the same
        // banner.
        QCOMPARE(controller.uninstallResult().value_or(UninstallResult()).id, result->id);
        release.release();
        QTRY_VERIFY(!holder.isRunning());
        // Once the holder ends the service reports no refusal, and the banner clears on its own.
        QCOMPARE(fixture.service.run().refusal(), QString());
        QTRY_VERIFY(!controller.uninstallResult());
    }

    // Full success through the controller: four items in all, the bundle and three associated
    // files.
    void uninstallSucceedsAndTheResultClears()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Neat"), 10000, {1000, 2000, 3000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Neat"));
        AppManagerController controller(fixture.service);
        controller.selectApp(app.id);
        controller.openUninstallSheet();
        controller.uninstall();
        QVERIFY(controller.isUninstalling());
        QVERIFY(QTest::qWaitFor([&] { return controller.uninstallResult().has_value(); }, 5000));
        const UninstallResult result = *controller.uninstallResult();
        QVERIFY(result.success);
        QCOMPARE(result.removedCount, 4);
        // Freed is 10000 + 1000 + 2000 + 3000 = 16000, shown as "16 KB" in the detail.
        QCOMPARE(result.freedSize, 16000);
        QCOMPARE(result.title(), QStringLiteral("Neat cleaned"));
        QCOMPARE(result.detail(), QStringLiteral("4 items moved to Trash \u00b7 16 KB freed"));
        // On success the selection, the sheet and the app's list entry are all gone.
        QVERIFY(!controller.selectedApp());
        QVERIFY(!controller.isUninstalling() && !controller.showConfirmation());
        QVERIFY(!fixture.service.app(app.id));
        // The result stays until a page has shown it; its delay counts from then.
        QTest::qWait(AppManagerController::SuccessClearMs + 200);
        // Well past SuccessClearMs and still shown, because no page has called resultShown yet.
        QVERIFY(controller.uninstallResult());
        controller.resultShown();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.uninstallResult(), AppManagerController::SuccessClearMs + 1000);
    }

    // Bundle moved but one item refused: the banner is a failure that points at the item.
    void movedBundleWithFailedItemsIsReported()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Half"), 10000, {1000, 2000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Half"));
        fixture.trash.setFailingPaths({app.associatedFiles.at(1).path});
        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> shown = fixture.uninstallThroughSheet(controller, app);
        QVERIFY(shown);
        const UninstallResult result = *shown;
        QVERIFY(!result.success);
        QCOMPARE(result.error,
                 QStringLiteral("The app was moved to Trash, but 1 associated file(s) couldn't be moved. "
                                "Permission denied."));
        QCOMPARE(result.failedPath, app.associatedFiles.at(1).path);
        // No retry is offered when the bundle itself moved.
        QVERIFY(!result.offersRetry());
        QCOMPARE(result.removedCount, 2);
        // removedCount 2 is the bundle plus item 0, and freed is 10000 + 1000 = 11000.
        QCOMPARE(result.freedSize, 11000);
        QVERIFY(!controller.selectedApp());
        QVERIFY(!fixture.service.app(app.id));
        // Item failures alone never reach the administrator prompt.
        QVERIFY(fixture.admin.calls().isEmpty());
    }

    void refusedBundleGoesToTheAdministratorPrompt_data()
    {
        // items is how many associated files to create (0 to 2), exitCode the administrator
        // command's exit code (none keeps its default), error the expected message start, with
        // ROOT in place of the app's folder.
        QTest::addColumn<int>("items");
        QTest::addColumn<std::optional<int>>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("password given") << 2 << std::optional<int>() << QString();
        QTest::newRow("cancelled after two")
            << 2 << std::optional<int>(126)
            << "Admin auth cancelled. Removed 2 leftover files (2.9 KB); the app itself is still in ROOT.";
        QTest::newRow("cancelled after one")
            << 1 << std::optional<int>(126)
            << "Admin auth cancelled. Removed 1 leftover file (1000 B); the app itself is still in ROOT.";
        // Cancelled with no items removed: no banner at all.
        QTest::newRow("cancelled after none") << 0 << std::optional<int>(126) << QString();
        // 127 gives an error that starts with this prefix and carries more text after it.
        QTest::newRow("no agent") << 0 << std::optional<int>(127) << "Couldn't remove the app bundle: ";
    }
    void refusedBundleGoesToTheAdministratorPrompt()
    {
        QFETCH(int, items);
        QFETCH(std::optional<int>, exitCode);
        QFETCH(QString, error);
        RemovalFixture fixture;
        // mid(0, items) keeps the first items sizes: none, 1000, or 1000 and 2000.
        fixture.addApp(QStringLiteral("Root Owned"), 10000, QList<qint64>{1000, 2000}.mid(0, items));
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Root Owned"));
        // Only the bundle is refused by the trash, which routes it to the administrator command.
        fixture.trash.setFailingPaths({app.path});
        if (exitCode)
            fixture.admin.setExitCode(*exitCode);
        AppManagerController controller(fixture.service);
        controller.selectApp(app.id);
        controller.openUninstallSheet();
        const qsizetype before = HistoryService::shared().entries().size();
        controller.uninstall();
        // Waits for exactly one administrator call and for the controller to go idle.
        QVERIFY(QTest::qWaitFor([&] { return fixture.admin.calls().size() == 1 && !controller.isBusy(); }, 5000));
        // "--" ends options, so a path starting with "-" is taken as a path, and -T treats the
        // destination as a name, not a folder to move into.
        QCOMPARE(fixture.admin.calls().first().mid(0, 3), (QStringList{"/bin/mv", "-T", "--"}));
        QCOMPARE(fixture.admin.calls().first().at(3), app.path);

        // Password given: removedCount 3 and freed 13000 count the bundle plus both items.
        if (!exitCode) {
            const UninstallResult result = *controller.uninstallResult();
            QVERIFY(result.success);
            QCOMPARE(result.removedCount, 3);
            QCOMPARE(result.freedSize, 13000);
            QVERIFY(!FixtureTree::exists(app.path));
            QVERIFY(!fixture.service.app(app.id));
            QVERIFY(fixture.log.contains(QStringLiteral("Uninstalled Root Owned: 1 items, 10000 bytes")));
            // Two history entries are expected, the newest being the bundle's own, listing just
            // its path and size.
            QTRY_COMPARE(HistoryService::shared().entries().size(), before + 2);
            const HistoryEntry own = HistoryService::shared().entries().first();
            QCOMPARE(own.title, QStringLiteral("Uninstalled Root Owned"));
            QCOMPARE(own.paths, QStringList{app.path});
            QCOMPARE(own.bytesAffected, 10000);
            QVERIFY(own.success);
            return;
        }
        // Any failure leaves the bundle on disk, the app in the list and still selected.
        QVERIFY(FixtureTree::exists(app.path));
        QCOMPARE(controller.selectedApp()->id, app.id);
        QVERIFY(fixture.service.app(app.id));
        if (error.isEmpty()) {
            QVERIFY(!controller.uninstallResult());
            return;
        }
        const UninstallResult result = *controller.uninstallResult();
        QVERIFY(!result.success);
        // The folder the app still lies in.
        error.replace(QStringLiteral("ROOT"), fixture.root);
        QVERIFY2(result.error->startsWith(error), qPrintable(*result.error));
        // With 126 the message may stop at the expected text; with 127 it must carry detail after
        // the prefix.
        QVERIFY(result.error->size() > error.size() || *exitCode == 126);
        QCOMPARE(result.failedPath, app.path);
        // The banner keeps the app so it can be retried.
        QCOMPARE(result.retryableApp->id, app.id);
    }

    // Exit code 1 makes the administrator command fail, leaving a banner with a retry.
    void retryFromTheBannerCountsOnlyTheBundle()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Again"), 10000, {1000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Again"));
        fixture.trash.setFailingPaths({app.path});
        fixture.admin.setExitCode(1);
        AppManagerController controller(fixture.service);
        QVERIFY(fixture.uninstallThroughSheet(controller, app)->offersRetry());

        // runDirectly switches the administrator runner before the retry.
        fixture.admin.runDirectly();
        controller.retryFromResult();
        // Retrying clears the banner at once, before the retry's own result arrives.
        QVERIFY(!controller.uninstallResult());
        QVERIFY(QTest::qWaitFor([&] { return controller.uninstallResult().has_value(); }, 5000));
        QVERIFY(controller.uninstallResult()->success);
        // Only the bundle counts: its item already moved on the first attempt, so freed is just
        // 10000.
        QCOMPARE(controller.uninstallResult()->removedCount, 1);
        QCOMPARE(controller.uninstallResult()->freedSize, 10000);
    }

    void oddNamesReachTheTrashAndTheAdministratorMoveWhole()
    {
        RemovalFixture fixture;
        // A name with a leading dash, a shell variable, quotes and a newline must travel as one
        // argument.
        const QString name = QStringLiteral("-rf $HOME 'q\"\nx");
        fixture.addApp(name, 10000);
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(name);
        // The trash refuses it, forcing the administrator move; uninstall runs here without
        // opening the sheet first.
        fixture.trash.setFailingPaths({app.path});
        AppManagerController controller(fixture.service);
        controller.selectApp(app.id);
        controller.uninstall();
        QVERIFY(QTest::qWaitFor([&] { return controller.uninstallResult().has_value(); }, 5000));
        QVERIFY(controller.uninstallResult()->success);
        QCOMPARE(fixture.admin.calls().first().at(3), app.path);
        QVERIFY(!FixtureTree::exists(app.path));
        // Argument 4 is the destination, which exists after the move.
        QVERIFY(FixtureTree::exists(fixture.admin.calls().first().at(4)));
    }

    void bulkTexts()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("One"), 1024, {1024});
        fixture.addApp(QStringLiteral("Two"), 2048);
        QVERIFY(fixture.load());
        AppManagerController controller(fixture.service);
        fixture.service.toggleAppSelection(fixture.appNamed(QStringLiteral("One"))->id);
        // Only One is selected, and the title keeps "Apps" even for one app.
        QCOMPARE(controller.bulkUninstallTitle(), QStringLiteral("Uninstall 1 Apps?"));
        QCOMPARE(controller.bulkUninstallMessage(),
                 QStringLiteral("This will move 1 apps and their associated files to Trash, freeing approximately 2.0 KB."));
    }

    void bulkUninstall_data()
    {
        // failing is "", "item" or "bundles"; prompts is the expected count of administrator
        // calls; appName is the banner's name text; left is the app names still listed afterwards.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<std::optional<int>>("exitCode");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all clean") << "" << std::optional<int>() << 0 << "2 apps" << "" << QStringList{};
        QTest::newRow("item failed, bundle moved")
            << "item" << std::optional<int>() << 0 << "2 apps"
            << "1 associated file(s) couldn't be moved. Permission denied." << QStringList{};
        // Cancelling the first prompt (126) stops the rest, so one call; Alpha's item still moved,
        // making one app partial.
        QTest::newRow("first prompt cancelled")
            << "bundles" << std::optional<int>(126) << 1 << "0 of 2 apps (1 partial)"
            << "Some apps couldn't be moved to Trash, but their associated files were cleaned. Reveal those apps in "
               "File Manager to remove them manually \u2014 no ghost files left behind."
            << QStringList{"Alpha", "Beta"};
        // A failed prompt (exit 1) moves on to the next app, so both are tried.
        QTest::newRow("prompt failed, next tried")
            << "bundles" << std::optional<int>(1) << 2 << "0 of 2 apps (1 partial)"
            << "Some apps couldn't be moved to Trash, but their associated files were cleaned. Reveal those apps in "
               "File Manager to remove them manually \u2014 no ghost files left behind."
            << QStringList{"Alpha", "Beta"};
        QTest::newRow("retries succeed") << "bundles" << std::optional<int>() << 2 << "2 apps" << "" << QStringList{};
    }
    void bulkUninstall()
    {
        QFETCH(QString, failing);
        QFETCH(std::optional<int>, exitCode);
        QFETCH(int, prompts);
        QFETCH(QString, appName);
        QFETCH(QString, error);
        QFETCH(QStringList, left);
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Alpha"), 20000, {1000});
        fixture.addApp(QStringLiteral("Beta"), 10000);
        QVERIFY(fixture.load());
        const RealInstalledApp alpha = *fixture.appNamed(QStringLiteral("Alpha"));
        const RealInstalledApp beta = *fixture.appNamed(QStringLiteral("Beta"));
        // The item row refuses Alpha's only associated file; the bundles row refuses both bundles.
        if (failing == QLatin1String("item"))
            fixture.trash.setFailingPaths({alpha.associatedFiles.first().path});
        else if (failing == QLatin1String("bundles"))
            fixture.trash.setFailingPaths({alpha.path, beta.path});
        if (exitCode)
            fixture.admin.setExitCode(*exitCode);
        // The apps are selected for the bulk run, as the check of app.selected on the remaining
        // apps shows.
        fixture.service.toggleAllApps(false);

        AppManagerController controller(fixture.service);
        // A single selected app is cleared once the bulk run ends.
        controller.selectApp(beta.id);
        controller.requestBulkUninstall();
        controller.uninstallSelectedApps();
        // Starting the run closes the bulk confirmation.
        QVERIFY(!controller.bulkUninstall());
        QVERIFY(controller.isUninstalling() && controller.isBusy());
        controller.uninstallSelectedApps(); // refused while the first runs
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));

        QCOMPARE(fixture.admin.calls().size(), prompts);
        const UninstallResult result = *controller.uninstallResult();
        QCOMPARE(result.appName, appName);
        QCOMPARE(result.success, error.isEmpty());
        QCOMPARE(result.error.value_or(QString()), error);
        QVERIFY(!controller.selectedApp());
        QStringList remaining;
        for (const RealInstalledApp &app : fixture.service.apps()) {
            remaining.append(app.name);
            // Apps left behind keep their selection.
            QVERIFY(app.selected);
        }
        QCOMPARE(remaining, left);
        if (failing == QLatin1String("item"))
            QCOMPARE(result.failedPath, alpha.associatedFiles.first().path);
        // Each app is recorded once by its first attempt, and a successful retry once more.
        QCOMPARE(fixture.trash.requestedPaths().count(alpha.path), 1);
    }

    // The controller is destroyed right after starting, yet the service finishes the removal,
    // empties its list and records history.
    void aClosedPageStillUpdatesTheLists()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Left"), 10000, {1000});
        QVERIFY(fixture.load());
        fixture.service.toggleAllApps(false);
        const qsizetype before = HistoryService::shared().entries().size();
        {
            AppManagerController controller(fixture.service);
            controller.uninstallSelectedApps();
        }
        QVERIFY(QTest::qWaitFor([&] { return fixture.service.apps().isEmpty(); }, 5000));
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
    }

    void scansAskedDuringARemovalWaitForItsEnd_data()
    {
        QTest::addColumn<bool>("runningAtStart");
        QTest::newRow("asked during the removal") << false;
        QTest::newRow("running when it starts") << true;
    }
    // A removal held inside the trash hook blocks other removals and defers scans, which run once
    // afterwards.
    void scansAskedDuringARemovalWaitForItsEnd()
    {
        QFETCH(bool, runningAtStart);
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Alpha"), 20000, {1000});
        fixture.addApp(QStringLiteral("Beta"), 10000);
        // A measured leftover folder gives the ghost scan one ghost to remove.
        fixture.measuredFolder(fixture.probe, QStringLiteral(".cache/com.gone.tool"), 5000);
        QVERIFY(fixture.load());
        QVERIFY(fixture.scanGhosts());
        // Atomic because the hook runs on the thread doing the moves while the test thread clears
        // the flag.
        std::atomic<bool> hold{true};
        fixture.trash.setBeforeMove([&hold](const QString &) {
            while (hold.load())
                QThread::msleep(5);
        });
        fixture.service.toggleAllApps(false);
        QSignalSpy loads(&fixture.service, &AppService::isLoadingChanged);
        QSignalSpy ghostScans(&fixture.service, &AppService::isScanningGhostsChanged);
        // In this row both scans are already running when the removal starts.
        if (runningAtStart) {
            fixture.service.loadInstalledApps();
            fixture.service.scanGhosts();
        }
        QVERIFY(fixture.service.startBulkUninstall());
        // The removal is under way and held in the hook until hold is cleared.
        QCOMPARE(fixture.service.removal(), AppService::Removal::BulkUninstall);

        // One removal at a time, whatever starts it; scans wait and then run once.
        QVERIFY(!fixture.service.startBulkUninstall());
        QVERIFY(!fixture.service.startGhostGroupRemoval());
        QVERIFY(!fixture.service.startGhostFileRemoval(fixture.service.ghosts().first().id));
        // Repeated requests coalesce into one deferred load.
        fixture.service.loadInstalledApps();
        fixture.service.loadInstalledApps();
        fixture.service.scanGhosts();
        // Meanwhile they show as under way, never as lists that are done.
        QVERIFY(fixture.service.isLoading() && fixture.service.isScanningGhosts());
        // Each state change signals only once while the scans wait, whichever row is running.
        QCOMPARE(loads.count(), 1);
        QCOMPARE(ghostScans.count(), 1);
        QTest::qWait(100);
        // 100 ms later both still wait, because the removal is held.
        QVERIFY(fixture.service.isLoading() && fixture.service.isScanningGhosts());

        hold = false;
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isRemoving(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading() && !fixture.service.isScanningGhosts(); },
                                10000));
        // After the removal the deferred scans finish, ending each state once.
        QCOMPARE(loads.count(), 2); // one start, one end
        QCOMPARE(ghostScans.count(), 2);
        QVERIFY(fixture.service.apps().isEmpty());
        // Alpha's bundle is asked of the trash once, so the removal is never repeated.
        QCOMPARE(fixture.trash.requestedPaths().count(fixture.root + QStringLiteral("/Alpha.app")), 1);
    }

    // The sheet opened for First builds its file list; after closing it and selecting Second, only
    // Second's files may move.
    void theSheetsFilesNeverGoWithAnotherApp()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("First"), 10000, {1000});
        fixture.addApp(QStringLiteral("Second"), 20000, {2000});
        QVERIFY(fixture.load());
        const RealInstalledApp first = *fixture.appNamed(QStringLiteral("First"));
        const RealInstalledApp second = *fixture.appNamed(QStringLiteral("Second"));
        AppManagerController controller(fixture.service);
        controller.selectApp(first.id);
        controller.openUninstallSheet();
        controller.closeUninstallSheet();
        controller.selectApp(second.id);
        controller.uninstall();
        QVERIFY(QTest::qWaitFor([&] { return controller.uninstallResult().has_value(); }, 5000));
        // Exactly Second's bundle and its one item, in that order.
        QCOMPARE(fixture.trash.requestedPaths(), (QStringList{second.path, second.associatedFiles.first().path}));
        QVERIFY(FixtureTree::exists(first.associatedFiles.first().path));
    }

    void pageAppearanceAndSelection()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Shown"), 10000, {1000});
        // The ghosts-tab request is taken once by pageAppeared.
        fixture.service.setOpenOnGhostsTab(true);
        AppManagerController controller(fixture.service);
        controller.pageAppeared();
        // Appearing starts a load and switches to the Ghosts tab, then clears the request.
        QVERIFY(fixture.service.isLoading());
        QCOMPARE(controller.activeTab(), AppManagerController::Tab::Ghosts);
        QVERIFY(!fixture.service.openOnGhostsTab());
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 5000));

        const RealInstalledApp app = fixture.service.apps().first();
        controller.selectApp(app.id);
        // Unticking in the service shows through the controller's selected app.
        fixture.service.toggleAssociatedFile(app.id, app.associatedFiles.first().id);
        QVERIFY(!controller.selectedApp()->associatedFiles.first().selected);
        controller.openUninstallSheet();
        QVERIFY(controller.showConfirmation());
        // Toggling in the sheet changes only the sheet's copy of the item list; the service keeps
        // its own.
        controller.toggleSheetFile(app.associatedFiles.first().id);
        QVERIFY(controller.associatedFiles().first().selected);
        QVERIFY(!fixture.service.app(app.id)->associatedFiles.first().selected);
        // An unknown id clears the selection.
        controller.selectApp(QUuid::createUuid());
        QVERIFY(!controller.selectedApp());
    }
};

QUILLMERE_TEST(AppRemovalTest)
#include "tst_AppRemoval.moc"
