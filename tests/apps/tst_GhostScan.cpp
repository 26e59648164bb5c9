#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "FlatpakFixture.h"
#include "MemoryLogSink.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/ProcessRunner.h"

#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

class GhostScanTest : public QObject
{
    Q_OBJECT

private:
    static bool isGhostFile(const AppsFixture &fixture, const QString &path)
    {
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            if (AppsFixture::paths(ghost.files).contains(path))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void leftoversOfOneApplicationFormOneGroup()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString container = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.vendor.Gone"), 4096);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.Gone"), 10 << 20);
        const QString team = fixture.measuredFolder(probe, QStringLiteral(".cache/ABCDE12345.org.vendor.gone"), 4096);
        const QString data = fixture.measuredFolder(probe, QStringLiteral(".local/share/group.org.vendor.gone"), 4096);
        const QString state = fixture.measuredFolder(probe, QStringLiteral(".local/state/org.vendor.gone"), 4096);
        // A config file is sized from its attributes, as it stands.
        const QString config = fixture.homeFile(QStringLiteral(".config/org.vendor.Gone"), 2000);
        fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.small"), 1024);
        fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.kept"), 1025);
        fixture.homeFolder(QStringLiteral(".cache/.org.vendor.hidden"));

        QSignalSpy scanned(&fixture.service, &AppService::hasScannedGhostsChanged);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(fixture.service.ghosts().size(), 2);
        const GhostApp gone = fixture.service.ghosts().first();
        QCOMPARE(gone.bundleID, QStringLiteral("org.vendor.gone"));
        QCOMPARE(gone.inferredName, QStringLiteral("Gone"));
        QVERIFY(gone.selected);
        QVERIFY(!gone.looksInstalled);
        QStringList listed;
        for (const AssociatedFile &file : gone.files)
            listed.append(file.category + u':' + file.path);
        QCOMPARE(listed, (QStringList{"Container:" + container, "Cache:" + cache, "Cache:" + team, "Support:" + data,
                                      "Other:" + state, "Preferences:" + config}));
        QCOMPARE(gone.files.last().size, 2000);
        QCOMPARE(fixture.service.ghosts().last().bundleID, QStringLiteral("org.vendor.kept"));
    }

    // Each case adds one item to a home where some apps are installed in different ways, and says whether
    // the scan offers it as a leftover.
    void candidates_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("ghost");
        QTest::newRow("data of an uninstalled Flatpak app") << ".var/app/org.example.Gone" << true;
        QTest::newRow("cache of a removed app") << ".cache/com.vendor.gone" << true;
        QTest::newRow("config folder named like an app") << ".config/net.maker.tool" << true;
        QTest::newRow("state of a removed app") << ".local/state/io.removed.app" << true;
        QTest::newRow("short config name") << ".config/htop" << false;
        QTest::newRow("desktop's own data") << ".local/share/keyrings" << false;
        QTest::newRow("the Trash") << ".local/share/Trash" << false;
        QTest::newRow("two components") << ".cache/vendor.app" << false;
        QTest::newRow("hidden") << ".cache/.com.vendor.gone" << false;
        QTest::newRow("installed user Flatpak app") << ".var/app/io.installed.Paint" << false;
        QTest::newRow("installed system Flatpak app") << ".config/org.system.Viewer" << false;
        QTest::newRow("app with a desktop entry in a data dir") << ".config/org.distro.Editor" << false;
        QTest::newRow("same vendor as a desktop entry") << ".cache/org.distro.Other" << false;
        QTest::newRow("user's own desktop entry") << ".local/share/com.user.Launcher" << false;
        QTest::newRow("extension of an installed app") << ".cache/io.installed.Paint.Plugin" << false;
        QTest::newRow("bundle under home") << ".cache/net.homeonly.app" << false;
    }
    void candidates()
    {
        QFETCH(QString, item);
        QFETCH(bool, ghost);
        FakeSizeProbe probe;
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak = fixture.tree.folder(QStringLiteral("system-flatpak"));
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                               {QStringLiteral("io.installed.Paint"), QStringLiteral("Paint"), QStringLiteral("1")});
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("system-flatpak"),
                               {QStringLiteral("org.system.Viewer"), QStringLiteral("Viewer"), QStringLiteral("1")});
        fixture.tree.file(QStringLiteral("usr/share/applications/org.distro.Editor.desktop"), QByteArray("[Desktop Entry]\n"));
        fixture.homeFile(QStringLiteral(".local/share/applications/com.user.Launcher.desktop"));
        QVERIFY(AppBundleFixture::make(fixture.home + QStringLiteral("/Applications/Home.app"), QStringLiteral("Home"),
                                       QStringLiteral("net.homeonly.app")));
        const QString path = fixture.measuredFolder(probe, item, 8192);

        QVERIFY(fixture.scanGhosts());
        QCOMPARE(isGhostFile(fixture, path), ghost);
    }

    // The system installation holds org.system.Viewer, whose data lives in ~/.var/app; each case leaves the
    // installation readable or not. Unreadable, nobody can tell which data there is an installed app's.
    void unreadableFlatpakInstallationLeavesAppDataAlone_data()
    {
        QTest::addColumn<QString>("installation");
        QTest::addColumn<bool>("leftoverOffered"); // the data of an app that is in no installation
        QTest::addColumn<bool>("logged");
        QTest::newRow("readable") << "readable" << true << false;
        QTest::newRow("app folder no folder") << "file" << false << true;
        QTest::newRow("app folder a link loop") << "loop" << false << true;
        QTest::newRow("app folder without permission") << "mode 000" << false << true;
        // The listing names the app; only its deployment is closed.
        QTest::newRow("one app's folder without permission") << "app mode 000" << true << false;
    }
    void unreadableFlatpakInstallationLeavesAppDataAlone()
    {
        QFETCH(QString, installation);
        QFETCH(bool, leftoverOffered);
        QFETCH(bool, logged);
        FakeSizeProbe probe;
        MemoryLogSink log;
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak = fixture.tree.folder(QStringLiteral("system-flatpak"));
        fixture.service.setLocations(locations);
        const QString installed = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.system.Viewer"), 8192);
        const QString gone = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.example.Gone"), 8192);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.gone"), 8192);
        const QString apps = fixture.tree.path(QStringLiteral("system-flatpak/app"));
        QString locked;
        if (installation == QLatin1String("file")) {
            fixture.tree.file(QStringLiteral("system-flatpak/app"), 10);
        } else if (installation == QLatin1String("loop")) {
            fixture.tree.link(QStringLiteral("system-flatpak/app"), apps);
        } else {
            FlatpakFixture::deploy(
                fixture.tree, QStringLiteral("system-flatpak"),
                {QStringLiteral("org.system.Viewer"), QStringLiteral("Viewer"), QStringLiteral("1")});
            if (installation == QLatin1String("mode 000"))
                locked = apps;
            else if (installation == QLatin1String("app mode 000"))
                locked = apps + QStringLiteral("/org.system.Viewer");
        }
        if (!locked.isEmpty()) {
            QVERIFY(::chmod(FileName::encode(locked).constData(), 0) == 0);
            const auto restore = qScopeGuard([&locked] { ::chmod(FileName::encode(locked).constData(), 0755); });
            if (::access(FileName::encode(locked).constData(), R_OK | X_OK) == 0)
                QSKIP("this user reads folders whatever their mode (root): the seam cases cover the rule");
            QVERIFY(fixture.scanGhosts());
        } else {
            QVERIFY(fixture.scanGhosts());
        }

        QVERIFY(!isGhostFile(fixture, installed));
        QCOMPARE(isGhostFile(fixture, gone), leftoverOffered);
        QVERIFY(isGhostFile(fixture, cache));
        QCOMPARE(log.contains(QStringLiteral("Ghost scan leaves out ") + fixture.home
                              + QStringLiteral("/.var/app: the Flatpak installation ") + locations.systemFlatpak
                              + QStringLiteral(" can't be read")),
                 logged);
    }

    void bundlesAnywhereUnderTheRootsAreInstalled()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        fixture.bundle(QStringLiteral("Outer.app"), QStringLiteral("Outer"), QStringLiteral("org.outer.main"));
        QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/Outer.app/Contents/Library/LoginItems/Agent.app"),
                                       QStringLiteral("Agent"), QStringLiteral("io.helperco.agent")));
        for (const char *name : {".cache/io.helperco.agent-x", ".cache/com.vendor.gone"})
            fixture.measuredFolder(probe, QLatin1String(name), 8192);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 1);
        QCOMPARE(fixture.service.ghosts().first().bundleID, QStringLiteral("com.vendor.gone"));
    }

    void stopSkipsTheRestButReadsConfigFiles()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.first"), 8192);
        const QString blocking = fixture.homeFolder(QStringLiteral(".local/share/com.vendor.slow"));
        probe.setBlocking(blocking);
        fixture.measuredFolder(probe, QStringLiteral(".local/state/com.vendor.later"), 8192);
        fixture.measuredFolder(probe, QStringLiteral(".config/com.vendor.folder"), 8192);
        fixture.homeFile(QStringLiteral(".config/com.vendor.prefs"), 4000);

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
        const QString blocking = fixture.homeFolder(QStringLiteral(".cache/com.vendor.slow"));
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
            fixture.measuredFolder(probe, QStringLiteral(".cache/") + name, 8192);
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
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/com.vendor.gone"), 50000);
        const QString odd = fixture.homeFolder(QStringLiteral(".cache/-com.vendor.it's \"odd\""), 30000);
        const QString state = fixture.homeFile(QStringLiteral(".local/state/com.vendor.log"), 9000);
        const QString undecodable = fixture.tree.file(FixtureTree::rawName("home/.var/app/com.vendor.caf\xe9/data"), 20000);
        const QString cafe = undecodable.left(undecodable.lastIndexOf(u'/'));
        const QString empty = fixture.tree.folder(QStringLiteral("home/.cache/com.vendor.empty"));
        QVERIFY(fixture.scanGhosts());
        QHash<QString, qint64> sizes;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                sizes.insert(file.path, file.size);
        }
        QCOMPARE(sizes.keys().size(), 4);
        for (const QString &path : {cache, odd, state, cafe}) {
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
