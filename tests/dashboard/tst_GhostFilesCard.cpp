/*
 * Tests when the Dashboard's Ghost Files card reads as busy, in two ways. The first is a table of
 * state flags fed straight to SummaryRow::ghostCardBusy. The second is an end-to-end run: a
 * Flatpak app is deployed into a fixture home, AppService inventories it and scans for ghosts, and
 * the card owned by a SummaryRow is read after each step. The row holds the duplicate, app and
 * cleanup services, and the card follows AppService's state with no further call from the test.
 * The run needs its order: load apps, wait, scan ghosts, wait, then rescan.
 */
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "FlatpakFixture.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "apps/AppService.h"
#include "cleanup/CleanupViewModel.h"
#include "dashboard/SummaryCard.h"
#include "dashboard/SummaryRow.h"
#include "duplicates/DuplicateService.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"

#include <QTest>

// The Dashboard's Ghost Files card is busy until the first ghost scan has ended; after it, a rescan keeps its
// numbers, and only a scan that waits for a removal, with nothing listed, reads as busy.
class GhostFilesCardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns follow the order of the aggregate built in the test. For example, "rescan waiting
    // for a removal, none listed" sets scanned, scanning, loaded, removing and noGhosts and
    // expects busy. The same row with ghosts listed expects not busy, and a loaded inventory that
    // never scanned with none found is not busy either.
    void busyOnlyUntilTheFirstScanOrWhileAScanWaits_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("removing");
        QTest::addColumn<bool>("noGhosts");
        QTest::addColumn<bool>("busy");
        QTest::newRow("before the first inventory") << false << false << false << false << false << true << true;
        QTest::newRow("first inventory runs") << false << true << false << false << false << true << true;
        QTest::newRow("first ghost scan runs") << false << false << true << true << false << true << true;
        QTest::newRow("an inventory that found nothing") << false << false << false << true << false << true << false;
        QTest::newRow("rescan, none found before") << true << false << true << true << false << true << false;
        QTest::newRow("inventory again, none found before") << true << true << false << true << false << true << false;
        QTest::newRow("rescan waiting for a removal, none listed") << true << false << true << true << true << true
                                                                   << true;
        QTest::newRow("rescan waiting for a removal, ghosts listed") << true << false << true << true << true << false
                                                                     << false;
        QTest::newRow("a removal, no scan asked for") << true << false << false << true << true << true << false;
    }
    void busyOnlyUntilTheFirstScanOrWhileAScanWaits()
    {
        QFETCH(bool, scanned);
        QFETCH(bool, loading);
        QFETCH(bool, scanning);
        QFETCH(bool, loaded);
        QFETCH(bool, removing);
        QFETCH(bool, noGhosts);
        QFETCH(bool, busy);
        // The braces fill the flag struct in declaration order. Since every field is bool, a
        // swapped pair would still compile, so the column order must match that order.
        QCOMPARE(SummaryRow::ghostCardBusy({scanned, loading, scanning, loaded, removing, noGhosts}), busy);
    }

    // One Flatpak app and no leftovers: "None found" stays through a rescan of ghosts.
    void aRescanAfterNoneFoundKeepsTheCard()
    {
        TestSettings settings;
        FixtureTree tree;
        ScopedEnvironment environment;
        FakeSizeProbe probe;
        // HOME and the XDG data, config and cache variables point into the fixture tree, so
        // lookups that follow these variables land in it. FileName::encode turns each path into
        // the byte form the environment takes.
        environment.set("HOME", FileName::encode(tree.root()));
        environment.set("XDG_DATA_HOME", FileName::encode(tree.path(".local/share")));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(".config")));
        environment.set("XDG_CACHE_HOME", FileName::encode(tree.path(".cache")));
        // Deploys exactly one app under the fixture's Flatpak folder with an id, a display name
        // and a version. The inventory below must find exactly this one.
        FlatpakFixture::deploy(tree, QStringLiteral(".local/share/flatpak"),
                               {QStringLiteral("io.kestrel.Paint"), QStringLiteral("Kestrel Paint"),
                                QStringLiteral("3.2.1")});
        DuplicateService duplicates;
        CleanupViewModel cleanup;
        AppService apps;
        apps.setApplicationRoots({tree.path("software")});
        apps.setHomePath(tree.root());
        SummaryRow row(duplicates, apps, cleanup);
        const SummaryCard *card = row.summaryCard(SummaryRow::Summary::GhostFiles);
        // Before any inventory the card shows an em dash placeholder rather than a count.
        QCOMPARE(card->value(), QStringLiteral("\u2014"));

        apps.loadInstalledApps();
        QTRY_VERIFY_WITH_TIMEOUT(apps.hasLoadedApps() && !apps.isLoading(), 20000);
        QCOMPARE(apps.apps().size(), 1);
        // The first ghost scan runs only after the inventory has loaded and stopped loading.
        apps.scanGhosts();
        QTRY_VERIFY_WITH_TIMEOUT(apps.hasScannedGhosts() && !apps.isScanningGhosts(), 20000);
        QCOMPARE(card->value(), "0");
        QCOMPARE(card->subtitle(), "None found");

        // isScanningGhosts is already true right after the call. The card keeps "0" and "None
        // found" throughout, matching the table row "rescan, none found before".
        apps.scanGhosts();
        QVERIFY(apps.isScanningGhosts());
        QCOMPARE(card->value(), "0");
        QCOMPARE(card->subtitle(), "None found");
        QTRY_VERIFY_WITH_TIMEOUT(!apps.isScanningGhosts(), 20000);
        QCOMPARE(card->value(), "0");
        // Waits up to 20 s for the blocking job pool to drain before the services, environment and
        // fixture tree are destroyed at the end of the scope.
        JobPools::blocking().waitForDone(20000);
    }
};

QUILLMERE_TEST(GhostFilesCardTest)
#include "tst_GhostFilesCard.moc"
