#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "TestRegistry.h"

#include "platform/ProcessRunner.h"

class GhostScanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leftoversOfOneApplicationFormOneGroup()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString cache = fixture.measuredFolder(probe, QStringLiteral("Caches/com.vendor.gone"), 10 << 20);
        const QString preferences = fixture.libraryFile(QStringLiteral("Preferences/com.vendor.gone.plist"), 2000);
        const QString cookies = fixture.libraryFile(QStringLiteral("HTTPStorages/com.vendor.gone.binarycookies"));
        probe.setSize(cookies, 4096);
        const QString team = fixture.measuredFolder(probe, QStringLiteral("Group Containers/ABCDE12345.com.vendor.gone"), 4096);
        const QString group = fixture.measuredFolder(probe, QStringLiteral("Group Containers/group.com.vendor.gone"), 4096);
        const QString small = fixture.measuredFolder(probe, QStringLiteral("Caches/com.vendor.small"), 1024);
        const QString kept = fixture.measuredFolder(probe, QStringLiteral("Caches/com.vendor.kept"), 1025);
        fixture.libraryFolder(QStringLiteral("Caches/.com.vendor.hidden"));
        fixture.libraryFolder(QStringLiteral("Caches/vendorfolder"));

        QSignalSpy scanned(&fixture.service, &AppService::hasScannedGhostsChanged);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(fixture.service.ghosts().size(), 2);
        const GhostApp gone = fixture.service.ghosts().first();
        QCOMPARE(gone.bundleID, QStringLiteral("com.vendor.gone"));
        QCOMPARE(gone.inferredName, QStringLiteral("Gone"));
        QVERIFY(gone.selected);
        QVERIFY(!gone.looksInstalled);
        const QStringList goneFiles = AppsFixture::paths(gone.files);
        QCOMPARE(goneFiles.first(), cache);
        QCOMPARE(goneFiles.last(), preferences);
        QCOMPARE(QSet<QString>(goneFiles.cbegin(), goneFiles.cend()),
                 (QSet<QString>{cache, preferences, cookies, team, group}));
        QCOMPARE(fixture.service.ghosts().last().bundleID, QStringLiteral("com.vendor.kept"));
        QVERIFY(!probe.probedPaths().contains(fixture.home + QStringLiteral("/Library/Caches/vendorfolder")));
    }

    void applicationSupportNames()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        fixture.bundle(QStringLiteral("Suite.app"), QStringLiteral("Vendor Suite"), QStringLiteral("org.maker.suite"));
        for (const char *name : {"Vendor Tools", "ab cd", "xyz"})
            probe.setSize(fixture.libraryFolder(QStringLiteral("Application Support/") + QLatin1String(name)), 8192);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 1);
        const GhostApp ghost = fixture.service.ghosts().first();
        QCOMPARE(ghost.inferredName, QStringLiteral("ab cd"));
        QCOMPARE(ghost.bundleID, QStringLiteral("ab cd"));
        // Found only by the loose name rule: the user ticks it himself.
        QVERIFY(!ghost.selected);
    }

    void installedAnywhereMeansNoGhost()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        QVERIFY(AppBundleFixture::make(fixture.home + QStringLiteral("/Applications/Home.app"), QStringLiteral("Home"),
                                       QStringLiteral("net.homeonly.app")));
        fixture.bundle(QStringLiteral("Outer.app"), QStringLiteral("Outer"), QStringLiteral("org.outer.main"));
        QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/Outer.app/Contents/Library/LoginItems/Agent.app"),
                                       QStringLiteral("Agent"), QStringLiteral("io.helperco.agent")));
        for (const char *name : {"Caches/net.homeonly.app", "Caches/io.helperco.agent-x", "Caches/com.vendor.gone"})
            probe.setSize(fixture.libraryFolder(QLatin1String(name)), 8192);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 1);
        QCOMPARE(fixture.service.ghosts().first().bundleID, QStringLiteral("com.vendor.gone"));
    }

    void stopSkipsTheRestButReadsPreferences()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        probe.setSize(fixture.libraryFolder(QStringLiteral("Caches/com.vendor.first")), 8192);
        const QString blocking = fixture.libraryFolder(QStringLiteral("Containers/com.vendor.slow"));
        probe.setBlocking(blocking);
        probe.setSize(fixture.libraryFolder(QStringLiteral("WebKit/com.vendor.later")), 8192);
        fixture.libraryFile(QStringLiteral("Preferences/com.vendor.prefs.plist"), 4000);

        fixture.service.scanGhosts();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(blocking); }, 5000));
        fixture.service.cancelGhostScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
        QStringList found;
        for (const GhostApp &ghost : fixture.service.ghosts())
            found.append(ghost.bundleID);
        found.sort();
        QCOMPARE(found, (QStringList{"com.vendor.first", "com.vendor.prefs"}));
        QVERIFY(fixture.service.hasScannedGhosts());
    }

    void stoppingOneScanLeavesOtherProbesAlone()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString blocking = fixture.libraryFolder(QStringLiteral("Caches/com.vendor.slow"));
        probe.setBlocking(blocking);
        fixture.service.scanGhosts();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(blocking); }, 5000));

        AppsFixture other;
        const QString bundle = other.bundle(QStringLiteral("Slow.app"), QStringLiteral("Slow"), QStringLiteral("com.v.s"));
        probe.setBlocking(bundle);
        other.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(bundle); }, 5000));

        fixture.service.cancelGhostScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
        QTest::qWait(200);
        QVERIFY(other.service.isLoading());
        other.service.cancelInstalledScan();
        QVERIFY(QTest::qWaitFor([&] { return !other.service.isLoading(); }, 10000));
    }

    void equalGroupsKeepTheirFirstSeenOrder()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QStringList names{"com.vendor.delta", "com.vendor.alpha", "com.vendor.kilo", "com.vendor.echo"};
        for (const QString &name : names)
            probe.setSize(fixture.libraryFolder(QStringLiteral("Caches/") + name), 8192);
        QVERIFY(fixture.scanGhosts());
        QStringList first;
        for (const GhostApp &ghost : fixture.service.ghosts())
            first.append(ghost.bundleID);
        for (int run = 0; run < 3; ++run) {
            QVERIFY(fixture.scanGhosts());
            QStringList again;
            for (const GhostApp &ghost : fixture.service.ghosts())
                again.append(ghost.bundleID);
            QCOMPARE(again, first);
        }
    }

    void realSizesEqualOneDuPerItem()
    {
        AppsFixture fixture;
        const QString cache = fixture.libraryFolder(QStringLiteral("Caches/com.vendor.gone"), 50000);
        const QString odd = fixture.libraryFolder(QStringLiteral("Caches/-com.vendor.it's \"odd\""), 30000);
        const QString cookies = fixture.libraryFile(QStringLiteral("HTTPStorages/com.vendor.gone.binarycookies"), 9000);
        const QString undecodable = fixture.tree.file(FixtureTree::rawName("home/Library/Caches/com.vendor.caf\xe9/data"), 20000);
        const QString cafe = undecodable.left(undecodable.lastIndexOf(u'/'));
        const QString empty = fixture.tree.folder(QStringLiteral("home/Library/Caches/com.vendor.empty"));
        QVERIFY(fixture.scanGhosts());
        QHash<QString, qint64> sizes;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                sizes.insert(file.path, file.size);
        }
        QCOMPARE(sizes.keys().size(), 4);
        for (const QString &path : {cache, odd, cookies, cafe}) {
            // The process runner hands names over by their exact bytes.
            const ProcessResult du = ProcessRunner::instance().run(
                QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), path});
            QVERIFY(sizes.value(path) > 0);
            QCOMPARE(sizes.value(path), du.output.split('\t').first().toLongLong() * 1024);
        }
        QVERIFY(!sizes.contains(empty));
    }
};

QUILLMERE_TEST(GhostScanTest)
#include "tst_GhostScan.moc"
