/*
 * Tests AppService's scan of installed .app bundles in trees built by AppsFixture. Most tests
 * construct a FakeSizeProbe, which records the paths the scan asks it to measure. They cover which
 * folders count as bundles, how Info.plist values and failures become name, version and
 * identifier, and which home folders attach to a bundle and count toward its size. Others cover
 * what a stopped or superseded scan publishes. One test builds no FakeSizeProbe and compares sizes
 * with du; the last ones check relative date text and GhostApp's categories.
 */
#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "RawFiles.h"
#include "TestRegistry.h"

#include "apps/InstalledAppScanner.h"
#include "platform/FileName.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

class AppInventoryTest : public QObject
{
    Q_OBJECT

private:
    // Every one of paths has reached the probe (and, unless it blocks, been measured).
    static bool probedAll(const FakeSizeProbe &probe, const QStringList &paths)
    {
        // Taken once, so every path is checked against the same snapshot.
        const QStringList probed = probe.probedPaths();
        return std::all_of(paths.cbegin(), paths.cend(), [&probed](const QString &path) { return probed.contains(path); });
    }
    // Sorted, so tests compare which bundles were published regardless of the order.
    static QStringList paths(const QList<RealInstalledApp> &apps)
    {
        QStringList found;
        for (const RealInstalledApp &app : apps)
            found.append(app.path);
        found.sort();
        return found;
    }

    static qint64 duOnce(const QString &path)
    {
        QProcess du;
        du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), path});
        du.waitForFinished(10000);
        // du -sk prints KiB, a tab, then the path; the first field times 1024 gives bytes, and no
        // output gives 0.
        return du.readAllStandardOutput().split('\t').first().toLongLong() * 1024;
    }

private Q_SLOTS:
    void bundlesAreFoundOneFolderDeep()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString a = fixture.bundle(QStringLiteral("A.app"), QStringLiteral("A"), QStringLiteral("com.v.a"));
        const QString b = fixture.bundle(QStringLiteral("Vendor/B.app"), QStringLiteral("B"), QStringLiteral("com.v.b"));
        // Two folders deep: not found.
        fixture.bundle(QStringLiteral("Vendor/Sub/C.app"), QStringLiteral("C"), QStringLiteral("com.v.c"));
        // Inside a hidden folder: not found.
        fixture.bundle(QStringLiteral(".hidden/D.app"), QStringLiteral("D"), QStringLiteral("com.v.d"));
        // Upper-case suffix: not found.
        fixture.bundle(QStringLiteral("E.APP"), QStringLiteral("E"), QStringLiteral("com.v.e"));
        // A hidden bundle itself is found.
        const QString dotted = fixture.bundle(QStringLiteral(".Hidden.app"), QStringLiteral("H"), QStringLiteral("com.v.h"));
        // A plain file with the .app suffix: not found.
        fixture.tree.file(QStringLiteral("Applications/F.app"), 10);

        QVERIFY(fixture.load());
        // '.' sorts before 'A' and 'V', so the hidden bundle comes first.
        QCOMPARE(paths(fixture.service.apps()), (QStringList{dotted, a, b}));
        QVERIFY(fixture.service.hasLoadedApps());
    }

    void missingRootGivesAnEmptyListAtOnce()
    {
        AppsFixture fixture;
        fixture.service.setApplicationRoots({fixture.root + QStringLiteral("/absent")});
        QSignalSpy loaded(&fixture.service, &AppService::hasLoadedAppsChanged);
        QVERIFY(fixture.load());
        QVERIFY(fixture.service.apps().isEmpty());
        // Exactly one hasLoadedAppsChanged, though there was nothing to scan.
        QCOMPARE(loaded.size(), 1);
    }

    void infoValues_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("bundleID");
        // The em dash is the version shown when none is readable.
        const QString dash = QStringLiteral("\u2014");
        QTest::newRow("name beats display name")
            << QVariantMap{{"CFBundleName", "Name"}, {"CFBundleDisplayName", "Display"}, {"CFBundleIdentifier", "com.v.t"},
                           {"CFBundleShortVersionString", "2.1"}}
            << "Name" << "2.1" << "com.v.t";
        QTest::newRow("display name") << QVariantMap{{"CFBundleDisplayName", "Display"}} << "Display" << dash << "unknown";
        QTest::newRow("neither") << QVariantMap{} << "My Tool" << dash << "unknown";
        // An empty CFBundleName is used as it is, not replaced by the display name.
        QTest::newRow("empty name kept") << QVariantMap{{"CFBundleName", ""}, {"CFBundleDisplayName", "D"}} << "" << dash
                                         << "unknown";
        // Non-text values are ignored: the name falls back to the folder name without .app, and
        // the version to the dash.
        QTest::newRow("not a text") << QVariantMap{{"CFBundleName", 7}, {"CFBundleShortVersionString", 3}} << "My Tool"
                                    << dash << "unknown";
    }
    void infoValues()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QString, bundleID);
        // Each row runs in both XML and binary plists, which must read alike.
        for (AppBundleFixture::Format format : {AppBundleFixture::Format::Xml, AppBundleFixture::Format::Binary}) {
            FakeSizeProbe probe;
            AppsFixture fixture;
            QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/My Tool.app"), values, format));
            QVERIFY(fixture.load());
            QCOMPARE(fixture.service.apps().size(), 1);
            const RealInstalledApp app = fixture.service.apps().first();
            QCOMPARE(app.name, name);
            QCOMPARE(app.version, version);
            QCOMPARE(app.bundleID, bundleID);
        }
    }

    void badInfoPlistFallsBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("garbled") << "garbled";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("two gigabytes") << "huge";
        QTest::newRow("folder") << "folder";
    }
    void badInfoPlistFallsBack()
    {
        QFETCH(QString, kind);
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString plist = fixture.root + QStringLiteral("/Broken.app/Contents/Info.plist");
        const QByteArray good = AppBundleFixture::encode({{"CFBundleName", "Good"}}, AppBundleFixture::Format::Binary);
        if (kind == QLatin1String("truncated"))
            fixture.tree.file(QStringLiteral("Applications/Broken.app/Contents/Info.plist"), good.left(good.size() / 2));
        else if (kind == QLatin1String("garbled"))
            fixture.tree.file(QStringLiteral("Applications/Broken.app/Contents/Info.plist"), QByteArray("<?xml \x01\xff"));
        else if (kind == QLatin1String("fifo"))
            fixture.tree.fifo(QStringLiteral("Applications/Broken.app/Contents/Info.plist"));
        else if (kind == QLatin1String("folder"))
            fixture.tree.folder(QStringLiteral("Applications/Broken.app/Contents/Info.plist"));
        else {
            fixture.tree.file(QStringLiteral("Applications/Broken.app/Contents/Info.plist"), good);
            // Extends the valid plist with zero bytes to 2 << 30 bytes, 2 GiB.
            QVERIFY(::truncate(FileName::encode(plist).constData(), qint64(2) << 30) == 0);
        }
        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 1);
        // Each failure falls back to the folder name without .app and the unknown identifier.
        QCOMPARE(fixture.service.apps().first().name, QStringLiteral("Broken"));
        QCOMPARE(fixture.service.apps().first().bundleID, QStringLiteral("unknown"));
    }

    void dataItemsAndSizes()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString bundle = fixture.bundle(QStringLiteral("Tool.app"), QStringLiteral("Tool"), QStringLiteral("com.v.tool"));
        probe.setSize(bundle, 50000);
        // Folders named after the identifier com.v.tool are the ones that attach to the bundle.
        const QString container = fixture.measuredFolder(probe, QStringLiteral(".var/app/com.v.tool"), 1024);
        fixture.measuredFolder(probe, QStringLiteral(".cache/com.v.tool"), 0);
        const QString config = fixture.measuredFolder(probe, QStringLiteral(".config/com.v.tool"), 2048);
        const QString data = fixture.measuredFolder(probe, QStringLiteral(".local/share/com.v.tool"), 8192);
        const QString state = fixture.measuredFolder(probe, QStringLiteral(".local/state/com.v.tool"), 3072);
        // The bundle's own launcher: it runs the program inside the bundle.
        const QString entry = fixture.tree.file(QStringLiteral("home/.local/share/applications/com.v.tool.desktop"),
                                                "[Desktop Entry]\nExec=" + bundle.toUtf8() + "/Contents/MacOS/Tool\n");
        probe.setSize(entry, 4096);
        // Named after the app, not its identifier: not the bundle's.
        fixture.measuredFolder(probe, QStringLiteral(".config/Tool"), 4096);

        QVERIFY(fixture.load());
        const RealInstalledApp app = fixture.service.apps().first();
        QCOMPARE(app.size, 50000);
        QCOMPARE(app.containerSize, 1024);
        QCOMPARE(app.cacheSize, 0);
        QCOMPARE(app.preferencesSize, 2048);
        QCOMPARE(app.supportSize, 8192);
        QStringList listed;
        for (const AssociatedFile &file : app.associatedFiles) {
            listed.append(file.category + u':' + file.path);
            QVERIFY(file.selected);
        }
        // The cache folder, measured at 0, is not listed; the state folder and the launcher fall
        // under Other.
        QCOMPARE(listed, (QStringList{"Container:" + container, "Preferences:" + config, "Support:" + data,
                                      "Other:" + state, "Other:" + entry}));
        // Only bundle, container, preferences and support count: 50000 + 1024 + 2048 + 8192 =
        // 61264. The Other items (3072 and 4096) and the empty cache do not.
        QCOMPARE(app.totalSize(), 50000 + 1024 + 2048 + 8192);
    }

    void namesThatAreNotOneComponentStayOutOfPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("name climbs out") << "../../Documents" << "com.v.ok";
        QTest::newRow("identifier is dot dot") << "Fine" << "..";
        QTest::newRow("identifier with slash") << "Fine" << "com/../../x";
        // An empty name would otherwise yield a path ending in a slash.
        QTest::newRow("empty name") << "" << "com.v.ok";
    }
    void namesThatAreNotOneComponentStayOutOfPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        FakeSizeProbe probe;
        AppsFixture fixture;
        fixture.bundle(QStringLiteral("Odd.app"), name, identifier);
        fixture.homeFolder(QStringLiteral(".cache/x"));
        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 1);
        for (const QString &path : probe.probedPaths()) {
            // Whatever the name and identifier hold, no path the probe saw climbs with /.. or ends
            // in a slash.
            QVERIFY2(!path.contains(QLatin1String("/..")) && !path.endsWith(u'/'), qPrintable(path));
        }
    }

    void unknownIdentifierIsStillLookedUp()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/NoId.app"), QVariantMap{{"CFBundleName", "NoId"}}));
        // With no CFBundleIdentifier the identifier reads unknown, and that text is still used to
        // look up folders.
        fixture.measuredFolder(probe, QStringLiteral(".cache/unknown"), 2048);
        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().first().cacheSize, 2048);
    }

    void stopKeepsTheFinishedBundlesSorted()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        for (int i = 0; i < 10; ++i)
            fixture.bundle(QStringLiteral("App%1.app").arg(i), QStringLiteral("App%1").arg(i), QStringLiteral("com.v.a%1").arg(i));
        // The scan's own order, used so sizes grow along it: order[i] is given 1000 × (i + 1).
        const QList<QString> order = InstalledAppScanner::findAppBundles(fixture.root, 0);
        QCOMPARE(order.size(), 10);
        for (int i = 0; i < 10; ++i)
            probe.setSize(order.at(i), 1000 * (i + 1));
        // The fourth bundle stays in the probe until the stop.
        probe.setBlocking(order.at(3));

        fixture.service.loadInstalledApps();
        // Measured side by side: the stop comes once every bundle before the stopped one has been measured.
        QVERIFY(QTest::qWaitFor([&] { return probedAll(probe, order.mid(0, 4)); }, 20000));
        fixture.service.cancelInstalledScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        QStringList firstThree{order.at(0), order.at(1), order.at(2)};
        firstThree.sort();
        // Compared as sorted paths, since publishing is by size, which the next check covers.
        QCOMPARE(paths(fixture.service.apps()), firstThree);
        // Bundles measured side by side after the stopped one are not published either.
        QCOMPARE(fixture.service.apps().first().path, order.at(2));
    }

    void stopInALaterBatchKeepsTheEarlierOnes()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        for (int i = 0; i < 70; ++i)
            fixture.bundle(QStringLiteral("App%1.app").arg(i), QStringLiteral("App%1").arg(i), QStringLiteral("com.v.b%1").arg(i));
        const QList<QString> order = InstalledAppScanner::findAppBundles(fixture.root, 0);
        for (int i = 0; i < order.size(); ++i)
            probe.setSize(order.at(i), 1000 + i);
        // The 67th bundle blocks.
        probe.setBlocking(order.at(66));

        fixture.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return probedAll(probe, order.mid(0, 67)); }, 20000));
        fixture.service.cancelInstalledScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        const QList<RealInstalledApp> apps = fixture.service.apps();
        // The count may fall anywhere from 64 to 66, the bundles finished before the stop.
        QVERIFY2(apps.size() >= 64 && apps.size() <= 66, qPrintable(QString::number(apps.size())));
        for (const RealInstalledApp &app : apps)
            QCOMPARE(app.size, 1000 + order.indexOf(app.path));
        // Published largest first.
        QVERIFY(std::is_sorted(apps.cbegin(), apps.cend(), [](const auto &a, const auto &b) { return a.size > b.size; }));
    }

    void aNewerStartSupersedesTheRunningScan()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString slow = fixture.bundle(QStringLiteral("Slow.app"), QStringLiteral("Slow"), QStringLiteral("com.v.slow"));
        probe.setBlocking(slow);
        QSignalSpy published(&fixture.service, &AppService::appsChanged);
        QSignalSpy loading(&fixture.service, &AppService::isLoadingChanged);
        fixture.service.loadInstalledApps();
        // The first scan is now held on Slow.
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(slow); }, 5000));

        probe.setBlocking(slow, false);
        probe.setSize(slow, 777);
        // Starts again while the first scan may still be inside the probe.
        fixture.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isLoading(); }, 10000));
        // A short pause, so a late signal from the superseded scan would be counted.
        QTest::qWait(100);
        // Only the newer scan publishes, with the 777 it measured.
        QCOMPARE(published.size(), 1);
        QCOMPARE(fixture.service.apps().size(), 1);
        QCOMPARE(fixture.service.apps().first().size, 777);
        QCOMPARE(loading.size(), 2); // on once, off once
    }

    void iconIsReadAndBounded()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/Pic.app"),
                                       QVariantMap{{"CFBundleName", "Pic"}, {"CFBundleIconFile", "AppIcon"}}));
        // A 512 × 256 PNG, saved under the .icns name that CFBundleIconFile gives without an
        // extension.
        QImage image(512, 256, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        fixture.tree.file(QStringLiteral("Applications/Pic.app/Contents/Resources/AppIcon.icns"), png);
        QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/NoPic.app"),
                                       QVariantMap{{"CFBundleName", "NoPic"}, {"CFBundleIconFile", "Missing.png"}}));
        QVERIFY(fixture.load());
        const QImage icon = fixture.appNamed(QStringLiteral("Pic"))->icon;
        // Scaled to fit 128 with the 2:1 shape kept: 512 × 256 becomes 128 × 64.
        QCOMPARE(icon.size(), QSize(128, 64));
        QVERIFY(fixture.appNamed(QStringLiteral("NoPic"))->icon.isNull());
    }

    void realSizesEqualOneDuPerItem()
    {
        AppsFixture fixture;
        const QString a = fixture.bundle(QStringLiteral("A.app"), QStringLiteral("A"), QStringLiteral("com.v.a"));
        const QString b = fixture.bundle(QStringLiteral("Vendor/B.app"), QStringLiteral("B"), QStringLiteral("com.v.b"));
        // A name that starts with a dash and holds both quote marks, which du must take as a path.
        const QString c = fixture.bundle(QStringLiteral("-dash 'quote\".app"), QStringLiteral("C"), QStringLiteral("com.v.c"));
        fixture.tree.file(QStringLiteral("Applications/A.app/Contents/MacOS/a"), 300000);
        fixture.tree.file(QStringLiteral("Applications/-dash 'quote\".app/Contents/MacOS/c"), 70000);
        // One file linked into two bundles: each bundle's own `du` counts it.
        QVERIFY(::link(FileName::encode(a + QStringLiteral("/Contents/MacOS/a")).constData(),
                       FileName::encode(fixture.root + QStringLiteral("/Vendor/B.app/Contents/shared")).constData())
                == 0);
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/com.v.a"), 90000);
        const QString support = fixture.homeFolder(QStringLiteral(".local/share/com.v.b"), 20000);
        QVERIFY(fixture.load());

        QCOMPARE(fixture.service.apps().size(), 3);
        for (const QString &path : {a, b, c}) {
            const auto found = std::find_if(fixture.service.apps().cbegin(), fixture.service.apps().cend(),
                                            [&](const RealInstalledApp &app) { return app.path == path; });
            // Each bundle's size equals what one du run over it reports.
            QCOMPARE(found->size, duOnce(path));
        }
        QCOMPARE(fixture.appNamed(QStringLiteral("A"))->cacheSize, duOnce(cache));
        QCOMPARE(fixture.appNamed(QStringLiteral("B"))->supportSize, duOnce(support));
        // B holds A's 300000-byte file through the hard link, so its size passes 300000.
        QVERIFY(fixture.appNamed(QStringLiteral("B"))->size > 300000);
    }

    void relativeDates_data()
    {
        // Under 24 hours is Today; then weeks are days / 7, months days / 30 and years days / 365,
        // so 29 days give 4 weeks and 364 give 12 months.
        QTest::addColumn<qint64>("hoursAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("late yesterday is today") << qint64(9) << "Today";
        QTest::newRow("one day") << qint64(24) << "Yesterday";
        QTest::newRow("six days") << qint64(6 * 24) << "6 days ago";
        QTest::newRow("seven days") << qint64(7 * 24) << "1 weeks ago";
        QTest::newRow("29 days") << qint64(29 * 24) << "4 weeks ago";
        QTest::newRow("30 days") << qint64(30 * 24) << "1 months ago";
        QTest::newRow("364 days") << qint64(364 * 24) << "12 months ago";
        QTest::newRow("365 days") << qint64(365 * 24) << "1 years ago";
        // A time ahead of the clock is not clamped: −3 days reads "-3 days ago".
        QTest::newRow("future") << qint64(-3 * 24) << "-3 days ago";
    }
    void relativeDates()
    {
        QFETCH(qint64, hoursAgo);
        QFETCH(QString, text);
        AppService service;
        // A fixed clock at 08:00, so 9 hours back falls on the previous calendar day.
        const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC);
        service.setClock([now] { return now; });
        RealInstalledApp app;
        // A default app has no last-used time and reads Unknown.
        QCOMPARE(service.relativeDateText(app), QStringLiteral("Unknown"));
        app.lastUsed = now.addSecs(-hoursAgo * 3600);
        QCOMPARE(service.relativeDateText(app), text);
    }

    void ghostCategories()
    {
        GhostApp ghost;
        // Support appears twice.
        for (const char *category : {"Support", "Cache", "Support"})
            ghost.files.append(AssociatedFile::make(QStringLiteral("/x"), QLatin1String(category), 1, {}));
        // Categories come back once each, sorted.
        QCOMPARE(ghost.sortedCategories(), (QStringList{"Cache", "Support"}));
        QCOMPARE(ghost.filesInCategory(QStringLiteral("Support")).size(), 2);
        // Category names match case-sensitively.
        QVERIFY(ghost.filesInCategory(QStringLiteral("support")).isEmpty());
        QVERIFY(GhostApp{}.sortedCategories().isEmpty());
    }
};

QUILLMERE_TEST(AppInventoryTest)
#include "tst_AppInventory.moc"
