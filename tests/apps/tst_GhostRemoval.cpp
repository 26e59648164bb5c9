/*
 * Tests the removal of leftover ("ghost") files through AppManagerController and AppService on a
 * RemovalFixture. The fixture's probe supplies folder sizes, its trash records requested paths and
 * can refuse chosen ones, and its log collects messages. Each test creates folders, scans for
 * ghosts, adjusts which groups and files are ticked, and then removes either the ticked groups
 * (removeSelectedGhosts) or one selected group's ticked files (removeSelectedGhostFiles). It then
 * checks the disk, the trash requests, the controller's UninstallResult and the newest
 * HistoryService entry. HistoryService::shared() outlives each test, so the tests look only at its
 * first entry or compare counts. Removals finish later, so most tests wait for isBusy or a result.
 */
#include "AppImageFixture.h"
#include "FlatpakFixture.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "apps/AppRemoval.h"
#include "platform/FileName.h"

// Removing the leftover files of apps no longer installed: the ticked groups from the list, or one group's
// ticked files from its pane.
class GhostRemovalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // requestGhostRemoval takes a group count and a byte total for the confirmation. For example,
    // 2048 bytes shows as 2048 / 1024 = 2.0 KB. A count of zero still gets the plural "groups".
    void ghostGroupTexts()
    {
        RemovalFixture fixture;
        AppManagerController controller(fixture.service);
        controller.requestGhostRemoval(1, 2048);
        QVERIFY(controller.confirmGhostRemove());
        QCOMPARE(controller.ghostRemovalTitle(), QStringLiteral("Move 1 ghost group to Trash?"));
        QCOMPARE(
            controller.ghostRemovalMessage(),
            QStringLiteral("This will free roughly 2.0 KB. Items go to Trash with Put Back, so anything you remove "
                           "by mistake can be restored."));
        controller.requestGhostRemoval(0, 0);
        QCOMPARE(controller.ghostRemovalTitle(), QStringLiteral("Move 0 ghost groups to Trash?"));

        // An installed bundle plus a cache folder under a different id. The group this scan finds
        // is still flagged looksInstalled.
        fixture.bundle(QStringLiteral("Notes.app"), QStringLiteral("Notes Pro"), QStringLiteral("org.maker.notes"));
        fixture.probe.setSize(fixture.homeFolder(QStringLiteral(".cache/com.other.notes")), 8192);
        QVERIFY(fixture.scanGhosts());
        QVERIFY(fixture.service.ghosts().first().looksInstalled);
        // It comes unticked; ticked by the user, the confirmation warns.
        QVERIFY(fixture.service.removableGhosts().isEmpty());
        fixture.service.toggleGhostSelection(fixture.service.ghosts().first().id);
        // The warning is appended after a blank line, and it counts the ticked groups that carry
        // the looksInstalled flag.
        QVERIFY(controller.ghostRemovalMessage().endsWith(
            QStringLiteral("restored.\n\n\u26a0\ufe0f 1 of these are tagged \"LOOKS INSTALLED\" and may belong to apps "
                           "you still use. Cancel and review them first if you're unsure.")));
    }

    // Builds three groups: a has a cache and a container, and b and c have one cache each. Group c
    // is ticked with all its files unticked, and the trash refuses a's container. After removal, b
    // is emptied and leaves, a keeps only its refused file, and c keeps everything.
    void ghostGroupsLeaveOnlyWhenEmptied()
    {
        RemovalFixture fixture;
        const QString aCache = fixture.homeFolder(QStringLiteral(".cache/com.gone.a"));
        const QString aContainer = fixture.homeFolder(QStringLiteral(".var/app/com.gone.a"));
        const QString bCache = fixture.homeFolder(QStringLiteral(".cache/com.gone.b"));
        const QString cCache = fixture.homeFolder(QStringLiteral(".cache/com.gone.c"));
        for (const QString &path : {aCache, aContainer, bCache, cCache})
            fixture.probe.setSize(path, 8192);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 3);
        const GhostApp c = *fixture.ghostFor(QStringLiteral("com.gone.c"));
        fixture.service.toggleAllGhostFiles(c.id); // ticked group, no ticked file
        fixture.trash.setFailingPaths({aContainer});

        AppManagerController controller(fixture.service);
        // c is selected before the removal so the test can check that the selection is cleared
        // afterwards.
        controller.selectGhost(c.id);
        controller.removeSelectedGhosts();
        // The removal runs in the background, so the controller is busy straight after the call.
        QVERIFY(controller.isBusy());
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
        QStringList left;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            left.append(ghost.bundleID);
            QVERIFY(ghost.selected);
        }
        QCOMPARE(left, (QStringList{"com.gone.a", "com.gone.c"}));
        QCOMPARE(fixture.ghostFor(QStringLiteral("com.gone.a"))->files.size(), 1);
        QVERIFY(FixtureTree::exists(cCache));
        QVERIFY(!controller.selectedGhost());
        const UninstallResult result = *controller.uninstallResult();
        // The group with nothing ticked was never part of the removal.
        QCOMPARE(result.appName, QStringLiteral("2 ghost groups"));
        QCOMPARE(result.error, QStringLiteral("1 file(s) couldn't be moved to Trash. Permission denied."));
        QCOMPARE(result.failedPath, aContainer);
        // Two moved files: a's cache and b's cache.
        QCOMPARE(result.removedCount, 2);
        // The history entry appears after the result, so the check retries until it does.
        QTRY_COMPARE(HistoryService::shared().entries().first().kind, HistoryEntry::Kind::GhostClean);
        const HistoryEntry entry = HistoryService::shared().entries().first();
        QCOMPARE(entry.title, QStringLiteral("Ghost file removal failed: 2 apps"));
        QCOMPARE(entry.detail, QStringLiteral("1 file(s) couldn't be moved to Trash. Permission denied."));
        QCOMPARE(entry.bytesAffected, result.freedSize);
        QVERIFY(!entry.success);
    }

    // One group holds a cache (8192 bytes) and a state folder (4096 bytes). Unticking the first
    // file's category and removing the last file leaves the group ticked with its only file
    // unticked, so nothing is removable.
    void aGhostGroupWithNothingTickedIsNeitherOfferedNorRecorded()
    {
        RemovalFixture fixture;
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/com.gone.idle"));
        const QString state = fixture.homeFolder(QStringLiteral(".local/state/com.gone.idle"));
        fixture.probe.setSize(cache, 8192);
        fixture.probe.setSize(state, 4096);
        QVERIFY(fixture.scanGhosts());
        const GhostApp idle = fixture.service.ghosts().first();
        QCOMPARE(idle.files.size(), 2);
        // The pane's Remove took one category; the other was unticked there and stays on disk, unticked.
        fixture.service.toggleGhostCategory(idle.id, idle.files.first().category);
        fixture.service.removeGhostFiles({idle.files.last().id});
        QVERIFY(fixture.service.ghosts().first().selected);
        QVERIFY(!fixture.service.ghosts().first().files.first().selected);
        QVERIFY(fixture.service.removableGhosts().isEmpty());
        const qsizetype before = HistoryService::shared().entries().size();

        AppManagerController controller(fixture.service);
        controller.removeSelectedGhosts();
        // With nothing removable, the controller never becomes busy.
        QVERIFY(!controller.isBusy());
        // Nor does the service record a removal that tried nothing.
        const AppRemoval::AssociatedRemoval removal =
            AppRemoval::removeAssociatedFiles(fixture.service.ghosts(), fixture.service.locations());
        // Even called directly on a ticked group with no ticked file, the removal counts zero
        // files and no failures.
        QCOMPARE(removal.filesRemoved, 0);
        QVERIFY(removal.failedPaths.isEmpty());
        // Gives any queued history write 50 ms to appear before the count is compared.
        QTest::qWait(50);
        QCOMPARE(HistoryService::shared().entries().size(), before);
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        QCOMPARE(fixture.service.ghosts().size(), 1);
    }

    // org.example.Gone was nobody's when the scan ran; each case installs something before the removal. Only a
    // Flatpak app of that id keeps ~/.var/app/org.example.Gone; anything of that id keeps the cache folder.
    void leftoversAnAppNowUsesStay_data()
    {
        // installed picks what is installed after the scan. containerKept says whether
        // ~/.var/app/org.example.Gone must survive, and an empty error means both folders are
        // moved.
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("containerKept");
        QTest::addColumn<QString>("error");
        // What a removal says when another installed app still uses the group's files.
        const QString both =
            QStringLiteral("2 file(s) couldn't be moved to Trash. Another installed app still uses 2 of them.");
        const QString cache =
            QStringLiteral("1 file(s) couldn't be moved to Trash. Another installed app still uses 1 of them.");
        // Nothing installed: both folders go and there is no error. A Flatpak app keeps both
        // folders, giving "2 of them"; every other case keeps only the cache.
        QTest::newRow("nothing") << "nothing" << false << "";
        QTest::newRow("Flatpak app of that id") << "flatpak" << true << both;
        QTest::newRow("launcher of that id") << "entry" << false << cache;
        QTest::newRow("bundle with that identifier") << "bundle" << false << cache;
        QTest::newRow("AppStream file of that id") << "metainfo" << false << cache;
        QTest::newRow("AppImage whose image holds that id") << "appimage" << false << cache;
        QTest::newRow("an app of the same vendor") << "vendor" << false << cache;
    }
    void leftoversAnAppNowUsesStay()
    {
        QFETCH(QString, installed);
        QFETCH(bool, containerKept);
        QFETCH(QString, error);
        RemovalFixture fixture;
        const QString container = fixture.homeFolder(QStringLiteral(".var/app/org.example.Gone"));
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/org.example.Gone"));
        fixture.probe.setSize(container, 8192);
        fixture.probe.setSize(cache, 8192);
        // When the scan runs, nothing of that id is installed, so there is one ticked group. The
        // installs below happen between the scan and the removal.
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 1);
        if (installed == QLatin1String("flatpak")) {
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                                   {QStringLiteral("org.example.Gone"), QStringLiteral("Gone"), QStringLiteral("1")});
        } else if (installed == QLatin1String("entry")) {
            fixture.homeFile(QStringLiteral(".local/share/applications/org.example.Gone.desktop"));
        } else if (installed == QLatin1String("bundle")) {
            fixture.bundle(QStringLiteral("Gone.app"), QStringLiteral("Gone"), QStringLiteral("org.example.Gone"));
        } else if (installed == QLatin1String("vendor")) {
            // A different id that shares the org.example prefix.
            fixture.homeFile(QStringLiteral(".local/share/applications/org.example.Other.desktop"));
        } else if (installed == QLatin1String("metainfo")) {
            fixture.tree.file(QStringLiteral("home/.local/share/metainfo/org.example.Gone.metainfo.xml"),
                              AppImageFixture::metainfo(QStringLiteral("org.example.Gone"), QString()));
        } else if (installed == QLatin1String("appimage")) {
            // Skips this row when the fixture reports that something needed to build an AppImage
            // is missing.
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            fixture.tree.folder(QStringLiteral("home/Applications"));
            QVERIFY(AppImageFixture::make(fixture.home + QStringLiteral("/Applications/Gone-2.0-x86_64.AppImage"),
                                          AppImageFixture::app(QStringLiteral("org.example.Gone"),
                                                               QStringLiteral("Gone"), QStringLiteral("gone"))));
        }

        AppManagerController controller(fixture.service);
        controller.removeSelectedGhosts();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
        // The cache survives exactly when an error is expected.
        const bool kept = !error.isEmpty();
        QCOMPARE(FixtureTree::exists(container), containerKept);
        QCOMPARE(FixtureTree::exists(cache), kept);
        // The expected trash requests: nothing installed gives {container, cache}, a Flatpak app
        // gives none, and every other case gives {container}.
        const QStringList moved = !kept ? QStringList{container, cache}
            : containerKept             ? QStringList()
                                        : QStringList{container};
        QCOMPARE(fixture.trash.requestedPaths(), moved);
        QCOMPARE(fixture.service.ghosts().size(), kept ? 1 : 0);
        // When everything is moved, no result is left for the controller to show.
        if (!kept) {
            QVERIFY(!controller.uninstallResult());
            return;
        }
        const UninstallResult result = *controller.uninstallResult();
        QCOMPARE(result.error, error);
        // In the Flatpak case the container is reported first. Otherwise the cache is the only
        // refused path.
        QCOMPARE(result.failedPath, containerKept ? container : cache);
        // Every case that keeps files logs the cache as left in place for another installed app.
        QVERIFY(fixture.log.contains(QStringLiteral("Left %1 in place: another installed app uses it").arg(cache)));
        QTRY_COMPARE(HistoryService::shared().entries().first().kind, HistoryEntry::Kind::GhostClean);
        QCOMPARE(HistoryService::shared().entries().first().detail, error);
    }

    // A card's Flatpak installation is there, holding nothing, when the leftovers are found, and out when they are
    // removed: the ~/.var/app folder may be an app's of the card, so it stays, and the outcome says so, never that
    // another installed app uses it; the cache folder, no Flatpak app's, goes.
    void leftoverAnUnreadableInstallationMayHaveStays()
    {
        RemovalFixture fixture;
        const QString root = fixture.tree.root();
        // folder returns the path ending in /app, and chopped(4) strips that suffix to give the
        // installation root. For example, .../SDCARD/flatpak/app becomes .../SDCARD/flatpak.
        const QString card = fixture.tree.folder(QStringLiteral("run/media/u/SDCARD/flatpak/app")).chopped(4);
        fixture.tree.file(QStringLiteral("etc/flatpak/installations.d/sdcard.conf"),
                          "[Installation \"sdcard\"]\nPath=" + FileName::encode(card) + '\n');
        // The service's mount folders and installations config are pointed into the fixture tree
        // so the card installation is found there.
        AppLocations where = fixture.service.locations();
        where.mountFolders = {root + QStringLiteral("/run/media/u")};
        where.flatpakInstallationsConfig = root + QStringLiteral("/etc/flatpak/installations.d");
        fixture.service.setLocations(where);
        const QString container =
            fixture.measuredFolder(fixture.probe, QStringLiteral(".var/app/org.example.Gone"), 8192);
        const QString cache = fixture.measuredFolder(fixture.probe, QStringLiteral(".cache/org.example.Gone"), 8192);
        QVERIFY(fixture.scanGhosts());
        // The card is still present at scan time, so no place is unreadable and the group starts
        // ticked.
        QVERIFY(fixture.service.ghostsUnreadablePlaces().isEmpty());
        QVERIFY(fixture.ghostFor(QStringLiteral("org.example.gone"))->selected);
        // Removing the card after the scan makes its installation unreadable by the time of the
        // removal.
        QVERIFY(TempFolder::removeTree(FileName::encode(root + QStringLiteral("/run/media/u/SDCARD"))));

        AppManagerController controller(fixture.service);
        controller.removeSelectedGhosts();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
        // Only the cache is asked of the trash. The container is never requested at all.
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{cache});
        QVERIFY(FixtureTree::exists(container));
        // The error names the card's installation root found above.
        const QString error =
            QStringLiteral("1 file(s) couldn't be moved to Trash. 1 of them may belong to an app in a "
                           "place that can't be read (%1: its disk isn't mounted).")
                .arg(card);
        QVERIFY(controller.uninstallResult());
        QCOMPARE(controller.uninstallResult()->error.value_or(QString()), error);
        QTRY_COMPARE(HistoryService::shared().entries().first().kind, HistoryEntry::Kind::GhostClean);
        QCOMPARE(HistoryService::shared().entries().first().detail, error);
    }

    // removed is the result's removedCount. "one gone" deletes the container beforehand, so only
    // the 8192-byte cache is moved (8.0 KB). "all gone" deletes both, so 0 items and 0 B are moved
    // and the removal still succeeds. "one refused" has the trash reject the container, so the
    // cache is moved and the removal fails.
    void ghostPaneRemoval_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("success");
        QTest::addColumn<qint64>("removed");
        QTest::addColumn<QString>("detail");
        // Gone before its turn is done, but never said to be moved to the Trash.
        QTest::newRow("one gone") << "one gone" << true << qint64(1)
                                  << "1 items moved to Trash \u00b7 1 was no longer there \u00b7 8.0 KB freed";
        QTest::newRow("all gone") << "all gone" << true << qint64(0)
                                  << "0 items moved to Trash \u00b7 2 were no longer there \u00b7 0 B freed";
        QTest::newRow("one refused") << "one refused" << false << qint64(1)
                                     << "1 file(s) couldn't be moved to Trash. Permission denied.";
    }
    void ghostPaneRemoval()
    {
        QFETCH(QString, situation);
        QFETCH(bool, success);
        QFETCH(qint64, removed);
        QFETCH(QString, detail);
        RemovalFixture fixture;
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/com.gone.pane"));
        const QString container = fixture.homeFolder(QStringLiteral(".var/app/com.gone.pane"));
        fixture.probe.setSize(cache, 8192);
        fixture.probe.setSize(container, 8192);
        QVERIFY(fixture.scanGhosts());
        const GhostApp ghost = fixture.service.ghosts().first();
        // The container is deleted after the scan, so the group still lists it when the removal
        // starts.
        if (situation != QLatin1String("one refused"))
            QVERIFY(TempFolder::removeTree(FileName::encode(container)));
        if (situation == QLatin1String("all gone"))
            QVERIFY(TempFolder::removeTree(FileName::encode(cache)));
        if (situation == QLatin1String("one refused"))
            fixture.trash.setFailingPaths({container});

        AppManagerController controller(fixture.service);
        controller.selectGhost(ghost.id);
        // An id other than the selected ghost's starts nothing, so the controller is not busy.
        controller.removeSelectedGhostFiles(QUuid::createUuid());
        QVERIFY(!controller.isBusy());
        controller.removeSelectedGhostFiles(ghost.id);
        // Waits for the result rather than for isBusy.
        QVERIFY(QTest::qWaitFor([&] { return controller.uninstallResult().has_value(); }, 5000));
        const UninstallResult result = *controller.uninstallResult();
        QCOMPARE(result.appName, QStringLiteral("Pane"));
        QCOMPARE(result.success, success);
        QCOMPARE(result.removedCount, removed);
        QCOMPARE(result.detail(), detail);
        QVERIFY(!controller.selectedGhost());
        // Afterwards a new ghost scan is either running or already finished.
        QVERIFY(fixture.service.isScanningGhosts() || fixture.service.hasScannedGhosts());
        if (!success)
            QCOMPARE(result.failedPath, container);
        // One record of the removal, whatever it moved.
        QTRY_VERIFY(!HistoryService::shared().entries().isEmpty()
                    && HistoryService::shared().entries().first().kind == HistoryEntry::Kind::GhostClean);
        const HistoryEntry entry = HistoryService::shared().entries().first();
        QCOMPARE(entry.title,
                 (success ? QStringLiteral("Removed ghost files of ")
                          : QStringLiteral("Ghost file removal "
                                           "failed: "))
                     + QStringLiteral("Pane"));
        QCOMPARE(entry.success, success);
        QCOMPARE(entry.bytesAffected, result.freedSize);
        // The entry lists both of the group's paths in every row, including files that were
        // already gone.
        QCOMPARE(entry.paths.size(), 2);
    }
};

QUILLMERE_TEST(GhostRemovalTest)
#include "tst_GhostRemoval.moc"
