/*
 * Tests DiskService's two jobs on the home disk: the seven-row storage breakdown and the list of
 * largest folders, together with the cache rules that decide when either runs again and what
 * cancelling leaves behind. Most tests use Fixture, which points a service at a FixtureTree home
 * and applications root, moves its clock by hand and holds a FakeSizeProbe whose preset sizes
 * appear in the results; tests named for the real du compare against DuReference instead.
 * Asynchronous refreshes are awaited by polling isScanningStorage or isScanningLargestDirs, and
 * ProcessRegistry's count of running probes per context shows when a blocked probe is in flight.
 */
#include "DuReference.h"
#include "FakeHomeDisk.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"
#include "platform/SizeWalk.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

using Context = DiskService::ProbeContext;

namespace {

// Milliseconds each QTRY wait allows a background scan before the test fails.
constexpr int Timeout = 10000;

// A disk service over a fixture home and applications root, with a clock the test moves.
struct Fixture {
    FixtureTree tree;
    TestSettings settings;
    FakeSizeProbe probe;
    // A fixed start time, so lastBreakdownScan can be compared exactly with the clock.
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Declared last, so it is destroyed first, while the tree, settings and probe it uses still
    // exist.
    DiskService disk;

    Fixture()
    {
        // Only Documents is made; rows whose folders are missing measure nothing, which several
        // tests rely on for their call counts.
        tree.folder("home/Documents");
        disk.setHomePath(tree.path("home"));
        disk.setSoftwareFolders({tree.path("Applications")});
        disk.setApplicationsRoot(tree.path("Applications"));
        // The lambda reads the member on every call, so each advance() is seen by later refreshes.
        disk.setClock([this] { return clock; });
    }
    QString home(const QString &relative) const { return tree.path("home/" + relative); }
    void advance(qint64 seconds) { clock = clock.addSecs(seconds); }

    // QTRY processes events while polling, so results queued back from worker threads reach the
    // service before the check passes.
    void waitForBreakdown() { QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningStorage(), Timeout); }
    void waitForLargest() { QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningLargestDirs(), Timeout); }
};

// The threads a size walk looks at entries on, and the lowest nice value among them.
struct WalkThreads
{
    std::mutex mutex;
    QSet<QThread *> threads;
    // Starts above any nice value a thread can have, so the first recorded call always lowers it.
    int lowestNice = 100;
};
// Shared with noteWalkThread, which runs on the walk's worker threads; the test using it resets
// both fields first.
WalkThreads s_walkThreads;

// The look hook's signature; its arguments are ignored and only the calling thread and its nice
// value are recorded, under the mutex because several workers call it at once.
void noteWalkThread(const char *, quint64 &, quint64 &, bool &)
{
    const int nice = JobPools::currentThreadNice();
    const std::lock_guard<std::mutex> lock(s_walkThreads.mutex);
    s_walkThreads.threads.insert(QThread::currentThread());
    s_walkThreads.lowestNice = std::min(s_walkThreads.lowestNice, nice);
}

// How many probes ProcessRegistry reports running under the name DiskService gives this context.
int running(Context context)
{
    return ProcessRegistry::instance().runningCount(DiskService::probeContextName(context));
}

QStringList names(const QList<LargeDirectory> &rows)
{
    QStringList result;
    for (const LargeDirectory &row : rows)
        result.append(row.name);
    return result;
}

} // namespace

class StorageBreakdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void breakdownHasSevenRowsInOrder()
    {
        Fixture f;
        f.tree.folder("Applications");
        for (const char *folder : {".config", "Downloads", "Pictures", "Desktop"})
            f.tree.folder(QStringLiteral("home/") + QLatin1String(folder));
        // Sizes the probe gives these paths; folders made without one measure 0.
        f.probe.setSize(f.tree.path("Applications"), 1000);
        f.probe.setSize(f.home("Documents"), 2000);
        f.probe.setSize(f.home("Desktop"), 7000);
        QList<QThread *> threads;
        // Records the thread that each change signal is delivered on.
        connect(&f.disk, &DiskService::storageBreakdownChanged, this,
                [&] { threads.append(QThread::currentThread()); });

        // false lets a fresh cached breakdown be reused; there is none yet, so a scan starts and
        // isScanningStorage is already true on return.
        f.disk.refreshStorageBreakdown(false);
        QVERIFY(f.disk.isScanningStorage());
        f.waitForBreakdown();

        const QList<StorageCategory> rows = f.disk.cachedCategories();
        QCOMPARE(rows.size(), 7);
        const QStringList expected{"Applications", "Documents", "App Data", "Downloads",
                                   "Pictures",     "Music",     "Desktop"};
        const QStringList colors{"58a6ff", "a371f7", "3fb950", "da3633", "d29922", "39d2c0", "f778ba"};
        const QStringList icons{"app.fill",  "doc.fill",   "books.vertical.fill", "arrow.down.circle.fill",
                                "photo.fill", "music.note", "desktopcomputer"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(rows.at(i).name, expected.at(i));
            QCOMPARE(rows.at(i).color, colors.at(i));
            QCOMPARE(rows.at(i).icon, icons.at(i));
            QVERIFY(rows.at(i).children.isEmpty());
            QVERIFY(!rows.at(i).id.isNull());
        }
        QCOMPARE(rows.at(0).size, 1000);
        QCOMPARE(rows.at(1).size, 2000);
        // Music was never made, so its row is 0 and it is never probed.
        QCOMPARE(rows.at(5).size, 0); // no Music folder
        QCOMPARE(rows.at(6).size, 7000);
        // The scan time comes from the fixture's clock, not the wall clock.
        QCOMPARE(f.disk.lastBreakdownScan(), f.clock);

        QStringList probed;
        for (const FakeSizeProbe::Call &call : f.probe.calls()) {
            // Every breakdown probe runs under the Storage context, which is what cancelling by
            // context relies on.
            QCOMPARE(call.context, Context::Storage);
            probed.append(call.path);
        }
        // Folders that are not there are not measured.
        QCOMPARE(probed, QStringList({f.tree.path("Applications"), f.home("Documents"), f.home(".config"),
                                      f.home("Downloads"), f.home("Pictures"), f.home("Desktop")}));
        QVERIFY(!threads.isEmpty());
        // The walk runs on other threads, yet the change signal must reach receivers on the GUI
        // thread.
        for (QThread *thread : threads)
            QCOMPARE(thread, qApp->thread());
    }

    void breakdownWithTheRealDu()
    {
        FixtureTree tree;
        tree.file("home/Documents/report.pdf", 200000);
        tree.file("home/Downloads/setup.bin", 300000);
        tree.folder("home/Desktop");
        DiskService disk;
        disk.setHomePath(tree.path("home"));
        disk.setSoftwareFolders({tree.path("Applications")});
        // Runs synchronously with the real measuring, no probe involved.
        const QList<StorageCategory> rows = disk.computeStorageBreakdown();
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(0).size, 0); // missing applications root
        // At least the file's length, since du counts allocated blocks, which can exceed it.
        QVERIFY(rows.at(1).size >= 200000);
        QVERIFY(rows.at(3).size >= 300000);
        QCOMPARE(rows.at(5).size, 0); // missing Music
        for (const StorageCategory &row : rows)
            QCOMPARE(row.size % 1024, 0);
        QCOMPARE(rows.at(6).size, 0); // an empty folder holds nothing to free, whatever blocks it takes
    }

    // The breakdown takes whole disks while the window is in use: its walk runs only on a few lowered threads, and
    // measures what `du -sk` does.
    void breakdownWalksBelowTheWindowOnAFewThreads()
    {
        FixtureTree tree;
        // 120 folders give the walk enough entries to spread over its worker threads.
        for (int i = 0; i < 120; ++i)
            tree.file(QStringLiteral("Applications/app%1/lib/data.bin").arg(i), 5000);
        tree.folder("home");
        DiskService disk;
        disk.setHomePath(tree.path("home"));
        disk.setSoftwareFolders({tree.path("Applications")});
        // Reset here because other tests may have filled the shared record.
        s_walkThreads.threads.clear();
        s_walkThreads.lowestNice = 100;
        // Installed before the refresh and removed only after it has finished, so no look on a
        // worker thread goes unrecorded.
        SizeWalk::setLookHookForTesting(&noteWalkThread);
        // true forces a scan whatever the cache holds.
        disk.refreshStorageBreakdown(true);
        QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningStorage(), Timeout);
        SizeWalk::setLookHookForTesting(nullptr);

        QCOMPARE(disk.cachedCategories().constFirst().size, DuReference::size(tree.path("Applications")));
        QVERIFY(!s_walkThreads.threads.isEmpty());
        // The walk may use no more threads than the background pool allows, none of them the GUI
        // thread, all at the background nice value.
        QVERIFY(s_walkThreads.threads.size() <= JobPools::BackgroundMaxThreads);
        QVERIFY(!s_walkThreads.threads.contains(qApp->thread()));
        QCOMPARE(s_walkThreads.lowestNice, JobPools::BackgroundNice);
    }

    // The card shows the disk that holds the home: a row's folder on another disk (the installed software of "/", a
    // separate /home) takes no room there and counts nothing; the home's own folders count as before.
    void foldersOnAnotherDiskCountNothing()
    {
        Fixture f;
        f.tree.folder("Applications");
        f.probe.setSize(f.tree.path("Applications"), 1000);
        f.probe.setSize(f.home("Documents"), 2000);
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(f.home(QString())));
        // While this object lives, the home's disk is made to read as separate, so Applications,
        // outside the home, counts 0 although the probe has 1000 for it.
        const FakeHomeDisk separate(1'000'000, 500'000);
        const QList<StorageCategory> rows = f.disk.computeStorageBreakdown();
        QCOMPARE(rows.at(0).size, 0);
        QCOMPARE(rows.at(1).size, 2000);
    }

    // Rows follow the known folders; a folder reached by two rows counts for the first that names it.
    // Paths are relative to the home; sizes are what the fake `du` gives for a whole folder.
    void rowsMeasureEachFolderOnce_data()
    {
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QStringList>("environment"); // NAME=relative path
        QTest::addColumn<QStringList>("software");
        QTest::addColumn<QStringList>("sizes"); // folder=bytes; each folder is made
        QTest::addColumn<QStringList>("links"); // link=target
        // Rows in order: Applications, Documents, App Data, Downloads, Pictures, Music, Desktop.
        QTest::addColumn<QList<qint64>>("expected");

        const QByteArray german = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        // Documents and Pictures follow the user-dirs file to Dokumente and Bilder, so the plain
        // Documents and Pictures folders (999 each) count nowhere; Music keeps its default and
        // gets 30.
        QTest::newRow("folders the user-dirs file names")
            << german << QStringList() << QStringList()
            << QStringList({"Dokumente=2000", "Bilder=5000", "Documents=999", "Pictures=999", "Music=30"})
            << QStringList() << QList<qint64>({0, 2000, 0, 0, 5000, 30, 0});
        // Bilder lies inside Dokumente, so Documents takes all 7000 and Pictures counts 0 rather
        // than 5000 twice.
        QTest::newRow("a user folder inside an earlier one")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_PICTURES_DIR=\"$HOME/Dokumente/Bilder\"\n")
            << QStringList() << QStringList() << QStringList({"Dokumente=7000", "Dokumente/Bilder=5000"})
            << QStringList() << QList<qint64>({0, 7000, 0, 0, 0, 0, 0});
        // The trailing slash names the same folder, so Desktop counts 0.
        QTest::newRow("two rows naming one folder")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Stuff\"\nXDG_DESKTOP_DIR=\"$HOME/Stuff/\"\n") << QStringList()
            << QStringList() << QStringList({"Stuff=3000"}) << QStringList()
            << QList<qint64>({0, 3000, 0, 0, 0, 0, 0});
        // dl is a link to Dokumente, so Downloads counts 0.
        QTest::newRow("a link to an earlier row's folder")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n") << QStringList()
            << QStringList() << QStringList({"Dokumente=2000"}) << QStringList({"dl=Dokumente"})
            << QList<qint64>({0, 2000, 0, 0, 0, 0, 0});
        // App Data is .local/share less the earlier Documents folder inside it, plus .config:
        // 10000 − 4000 + 100 = 6100.
        QTest::newRow("an earlier row's folder inside a later one")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/.local/share/docs\"\n") << QStringList() << QStringList()
            << QStringList({".local/share=10000", ".local/share/docs=4000", ".config=100"}) << QStringList()
            << QList<qint64>({0, 4000, 6100, 0, 0, 0, 0});
        // Applications, the first row, takes the software folders, 1500 + 500 = 2000; App Data
        // loses flatpak: 4000 − 1500 = 2500.
        QTest::newRow("installed software inside the data folder")
            << QByteArray() << QStringList() << QStringList({".local/share/flatpak", "opt"})
            << QStringList({".local/share=4000", ".local/share/flatpak=1500", "opt=500"}) << QStringList()
            << QList<qint64>({2000, 0, 2500, 0, 0, 0, 0});
        // Applications 100; Documents 300 − 100 = 200; App Data is Stuff less Stuff/a only, 1000 −
        // 300 = 700, since b already lies within a.
        QTest::newRow("nested earlier folders taken off once")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Stuff/a\"\n") << QStringList({"XDG_CACHE_HOME=Stuff"})
            << QStringList({"Stuff/a/b"}) << QStringList({"Stuff=1000", "Stuff/a=300", "Stuff/a/b=100"})
            << QStringList() << QList<qint64>({100, 200, 700, 0, 0, 0, 0});
        // The data folder lies inside the cache, and both belong to App Data, so the row counts
        // 800 and not 800 + 300.
        QTest::newRow("the data folder inside the cache")
            << QByteArray() << QStringList({"XDG_DATA_HOME=.cache/data"}) << QStringList()
            << QStringList({".cache=800", ".cache/data=300"}) << QStringList()
            << QList<qint64>({0, 0, 800, 0, 0, 0, 0});
    }
    void rowsMeasureEachFolderOnce()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, software);
        QFETCH(QStringList, sizes);
        QFETCH(QStringList, links);
        QFETCH(QList<qint64>, expected);

        FixtureTree tree;
        FakeSizeProbe probe;
        const QString home = tree.folder("home");
        // Without the file the known folders take their default names.
        if (!userDirs.isEmpty())
            tree.file("home/.config/user-dirs.dirs", userDirs);
        for (const QString &entry : sizes) {
            const QString folder = entry.section(u'=', 0, 0);
            tree.folder("home/" + folder);
            probe.setSize(tree.path("home/" + folder), entry.section(u'=', 1).toLongLong());
        }
        for (const QString &entry : links) {
            const QString link = "home/" + entry.section(u'=', 0, 0);
            QVERIFY(!tree.link(link, tree.path("home/" + entry.section(u'=', 1))).isEmpty());
        }
        KnownFolders::Environment variables{{"HOME", home.toUtf8()}};
        for (const QString &entry : environment)
            variables.insert(entry.section(u'=', 0, 0).toUtf8(), (home + u'/' + entry.section(u'=', 1)).toUtf8());
        QStringList softwareFolders;
        for (const QString &folder : software)
            softwareFolders.append(tree.path("home/" + folder));

        DiskService disk;
        disk.setKnownFolders(KnownFolders::fromEnvironment(variables));
        disk.setSoftwareFolders(softwareFolders);
        const QList<StorageCategory> rows = disk.computeStorageBreakdown();
        QList<qint64> measured;
        for (const StorageCategory &row : rows)
            measured.append(row.size);
        QCOMPARE(measured, expected);
        const QStringList probed = probe.probedPaths();
        // Each path is probed at most once, whatever number of rows reach it.
        QCOMPARE(QSet<QString>(probed.cbegin(), probed.cend()).size(), probed.size());
    }

    void largestFoldersFollowTheUserFolders()
    {
        Fixture f;
        f.tree.file("home/.config/user-dirs.dirs", QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                              "XDG_PICTURES_DIR=\"$HOME/Dokumente/Bilder\"\n"
                                                              "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"));
        f.disk.setHomePath(f.tree.path("home"));
        const QString h = f.tree.path("home");
        // Roots in row order, with the user-dirs folders replacing Documents, Pictures and Videos;
        // Dokumente/Bilder stays a root of its own even though it lies inside Dokumente.
        QCOMPARE(f.disk.largestDirRoots(),
                 QStringList({f.tree.path("Applications"), h + "/.cache", h + "/.config", h + "/.local/share",
                              h + "/.local/state", h + "/Dokumente", h + "/Downloads", h + "/Dokumente/Bilder",
                              h + "/Music", h + "/Desktop", h + "/Filme"}));
        f.tree.file("home/Dokumente/Bilder/trip/a.jpg", 1);
        f.tree.file("home/Filme/clip.mkv", 1);
        // Videos is no longer a root, so this 50,000,000 file never appears.
        f.tree.file("home/Videos/old.mkv", 1);
        f.probe.setSize(f.home("Dokumente/Bilder"), 40'000'000);
        f.probe.setSize(f.home("Dokumente/Bilder/trip"), 30'000'000);
        f.probe.setSize(f.home("Filme/clip.mkv"), 20'000'000);
        f.probe.setSize(f.home("Videos/old.mkv"), 50'000'000);
        // Bilder is listed once, as an entry of Dokumente; its own entries are not listed again.
        QCOMPARE(names(f.disk.computeLargestDirectories()), QStringList({"Bilder", "clip.mkv"}));
        // Its inner entries are not probed either, not merely left out of the list.
        QVERIFY(!f.probe.probedPaths().contains(f.home("Dokumente/Bilder/trip")));
    }

    void cacheLifetime_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("nothing stored") << QVariant() << qint64(300);
        // The stored value is in minutes: 1 gives 60 seconds.
        QTest::newRow("1 minute") << QVariant(qint64(1)) << qint64(60);
        QTest::newRow("15 minutes") << QVariant(qint64(15)) << qint64(900);
        // Zero, negative and non-numeric values all fall back to five minutes.
        QTest::newRow("zero") << QVariant(qint64(0)) << qint64(300);
        QTest::newRow("negative") << QVariant(qint64(-4)) << qint64(300);
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << qint64(300);
    }
    void cacheLifetime()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, seconds);
        TestSettings settings;
        const QString key = QString::fromLatin1(DiskService::CacheLifetimeKey);
        // A string is stored through setString so the non-number row reaches the service as text.
        if (stored.typeId() == QMetaType::QString)
            settings.store().setString(key, stored.toString());
        else if (stored.isValid())
            settings.store().setInt64(key, stored.toLongLong());
        QCOMPARE(DiskService::cacheLifetimeSeconds(), seconds);
    }

    void freshBreakdownIsReused()
    {
        Fixture f;
        f.settings.store().setInt64(QString::fromLatin1(DiskService::CacheLifetimeKey), 0); // counts as 5 minutes
        f.disk.refreshStorageBreakdown(false);
        f.waitForBreakdown();
        const QDateTime first = f.clock;
        const QList<StorageCategory> rows = f.disk.cachedCategories();
        f.probe.clearCalls();

        // 299 s is under the 300-second lifetime, so the cached rows are reused: no scan, no
        // probe, no signal and the same row ids.
        f.advance(299);
        QSignalSpy changed(&f.disk, &DiskService::storageBreakdownChanged);
        f.disk.refreshStorageBreakdown(false);
        QVERIFY(!f.disk.isScanningStorage());
        QVERIFY(f.probe.calls().isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.disk.cachedCategories().first().id, rows.first().id);

        f.disk.refreshStorageBreakdown(true);
        f.waitForBreakdown();
        // Only Documents exists in the fixture, so a forced scan makes exactly one probe call.
        QCOMPARE(f.probe.calls().size(), 1);
        QCOMPARE(f.disk.lastBreakdownScan(), f.clock);
        QVERIFY(f.disk.lastBreakdownScan() != first);

        f.probe.clearCalls();
        // The age is now exactly 300 s, which counts as expired, so a non-forced refresh scans
        // again.
        f.advance(300);
        f.disk.refreshStorageBreakdown(false);
        f.waitForBreakdown();
        QCOMPARE(f.probe.calls().size(), 1);
    }

    void cardRefreshKeepsTheScanTime()
    {
        Fixture f;
        f.disk.refreshStorageBreakdown(false);
        f.waitForBreakdown();
        const QDateTime first = f.clock;
        f.probe.setSize(f.home("Documents"), 4096);

        f.advance(60);
        // Rescanning takes new sizes (4096 here) but keeps the original scan time; only a forced
        // refresh moves the time.
        f.disk.rescanStorageBreakdown();
        QVERIFY(f.disk.isScanningStorage());
        f.waitForBreakdown();
        QCOMPARE(f.disk.cachedCategories().at(1).size, 4096);
        QCOMPARE(f.disk.lastBreakdownScan(), first);

        f.disk.refreshStorageBreakdown(true);
        f.waitForBreakdown();
        QCOMPARE(f.disk.lastBreakdownScan(), f.clock);
    }

    void largestFoldersFollowTheBreakdownsFreshness()
    {
        Fixture f;
        f.tree.file("home/Downloads/big.iso", 10);
        f.probe.setSize(f.home("Downloads/big.iso"), 20'000'000);
        f.disk.refreshLargestDirectories(false);
        f.waitForLargest();
        QCOMPARE(names(f.disk.cachedLargeDirs()), QStringList{"big.iso"});

        // Breakdown at 240 s, list at 0 s.
        f.advance(240);
        f.disk.refreshStorageBreakdown(false);
        f.waitForBreakdown();
        f.probe.clearCalls();

        // The list is six minutes old, but the breakdown only two: the list counts as fresh.
        f.advance(120);
        f.disk.refreshLargestDirectories(false);
        QVERIFY(!f.disk.isScanningLargestDirs());
        QVERIFY(f.probe.calls().isEmpty());
        // A card Refresh always recomputes, and leaves the breakdown's time alone.
        const std::optional<QDateTime> breakdownTime = f.disk.lastBreakdownScan();
        f.disk.rescanLargestDirectories();
        f.waitForLargest();
        QCOMPARE(f.probe.probedPaths(), QStringList{f.home("Downloads/big.iso")});
        QCOMPARE(f.disk.lastBreakdownScan(), breakdownTime);

        f.probe.clearCalls();
        // The breakdown has reached its 300-second lifetime, so the list is stale too and is
        // measured again.
        f.advance(180); // the breakdown is now five minutes old
        f.disk.refreshLargestDirectories(false);
        f.waitForLargest();
        QCOMPARE(f.probe.calls().size(), 1);
    }

    void emptyLargestFoldersListIsRecomputed()
    {
        Fixture f;
        f.disk.refreshStorageBreakdown(false);
        f.waitForBreakdown();
        // A breakdown alone does not publish a largest-folders list.
        QVERIFY(!f.disk.hasPublishedLargeDirs());
        f.disk.refreshLargestDirectories(false);
        f.waitForLargest();
        QVERIFY(f.disk.cachedLargeDirs().isEmpty());
        // An empty list is still a result: the Dashboard stops showing stand-in rows.
        QVERIFY(f.disk.hasPublishedLargeDirs());
        f.tree.file("home/Videos/film.mkv", 10);
        f.probe.setSize(f.home("Videos/film.mkv"), 50'000'000);
        // An empty list is recomputed even while it is fresh, so this refresh starts a scan at
        // once.
        f.disk.refreshLargestDirectories(false);
        QVERIFY(f.disk.isScanningLargestDirs());
        f.waitForLargest();
        QCOMPARE(names(f.disk.cachedLargeDirs()), QStringList{"film.mkv"});
    }

    void largestFoldersPickAndOrder()
    {
        Fixture f;
        struct Item {
            const char *file;      // made in the fixture
            const char *candidate; // the root's entry that holds it
            qint64 size;
        };
        const Item items[] = {
            {"Applications/Editor.app/Contents/x", "Applications/Editor.app", 30'000'000},
            {"home/.cache/thumbnails/x", "home/.cache/thumbnails", 25'000'000},
            {"home/.cache/.hidden/x", "home/.cache/.hidden", 90'000'000},
            {"home/Documents/exactly-ten-million", "home/Documents/exactly-ten-million", 10'000'000},
            {"home/Documents/just-over", "home/Documents/just-over", 10'000'001},
            {"home/Downloads/disk.dmg", "home/Downloads/disk.dmg", 40'000'000},
            {"home/Downloads/small.zip", "home/Downloads/small.zip", 5'000'000},
            {"home/Music/album/x", "home/Music/album", 12'000'000},
            {"home/Desktop/first-tie/x", "home/Desktop/first-tie", 15'000'000},
            {"home/Videos/second-tie/x", "home/Videos/second-tie", 15'000'000},
            {"home/Videos/film.mkv", "home/Videos/film.mkv", 60'000'000},
            {"home/Videos/clip.mov", "home/Videos/clip.mov", 11'000'000},
            {"home/Videos/extra.mov", "home/Videos/extra.mov", 10'500'000},
        };
        for (const Item &item : items) {
            f.tree.file(QString::fromLatin1(item.file), 1);
            // Sizes are set on the root's direct entry, the candidate, not on the file made inside
            // it.
            f.probe.setSize(f.tree.path(QString::fromLatin1(item.candidate)), item.size);
        }
        f.tree.link("home/Desktop/dangling", f.tree.path("nowhere"));
        // A root that is a plain file is skipped rather than failing the computation.
        f.tree.file("home/Pictures", 10); // a root that is a file cannot be listed

        const QList<LargeDirectory> rows = f.disk.computeLargestDirectories();
        // Ten candidates lie above the 10,000,000 floor but only eight are listed, largest first;
        // the equal 15,000,000 pair comes out with Desktop's entry before Videos', the order of
        // their roots, and .hidden, though largest, is never a candidate.
        QCOMPARE(names(rows), QStringList({"film.mkv", "disk.dmg", "Editor.app", "thumbnails", "first-tie",
                                           "second-tie", "album", "clip.mov"}));
        QCOMPARE(rows.at(1).path, f.home("Downloads/disk.dmg"));
        QCOMPARE(rows.at(1).size, 40'000'000);
        const QStringList probed = f.probe.probedPaths();
        // Probed but left out: the floor excludes a size equal to 10,000,000.
        QVERIFY(probed.contains(f.home("Documents/exactly-ten-million")));
        QVERIFY(!probed.contains(f.home(".cache/.hidden")));
        // A dangling link is not probed.
        QVERIFY(!probed.contains(f.home("Desktop/dangling")));
        for (const FakeSizeProbe::Call &call : f.probe.calls())
            QCOMPARE(call.context, Context::LargestDirs);

        // The floor: with fewer candidates, exactly 10,000,000 stays out and 10,000,001 comes in.
        f.probe.setSize(f.home("Videos/film.mkv"), 0);
        f.probe.setSize(f.home("Downloads/disk.dmg"), 0);
        f.probe.setSize(f.home("Videos/clip.mov"), 0);
        f.probe.setSize(f.home("Videos/extra.mov"), 0);
        const QStringList fewer = names(f.disk.computeLargestDirectories());
        QVERIFY(fewer.contains("just-over"));
        QVERIFY(!fewer.contains("exactly-ten-million"));
    }

    void largestFoldersWithTheRealDu()
    {
        FixtureTree tree;
        tree.file("home/Downloads/big.bin", 10'500'000);
        tree.file("home/Documents/small.bin", 1'000'000);
        DiskService disk;
        disk.setHomePath(tree.path("home"));
        disk.setApplicationsRoot(tree.path("Applications"));
        disk.setSoftwareFolders({});
        const QList<LargeDirectory> rows = disk.computeLargestDirectories();
        // Only big.bin is above the 10,000,000 floor; small.bin is not.
        QCOMPARE(names(rows), QStringList{"big.bin"});
        QCOMPARE(rows.first().path, tree.path("home/Downloads/big.bin"));
        QVERIFY(rows.first().size >= 10'500'000);
    }

    void drillDownKeepsTenLargest()
    {
        FakeSizeProbe probe;
        FixtureTree tree;
        for (int i = 1; i <= 25; ++i) {
            const QString name = QStringLiteral("item%1").arg(i);
            tree.file(name, 1);
            probe.setSize(tree.path(name), i * 1000);
        }
        tree.file("empty", 0);
        tree.file(".hidden", 1);
        probe.setSize(tree.path(".hidden"), 99'000'000);
        // Unlike the largest-folders roots, childSizes lists hidden entries.
        const QList<LargeDirectory> rows = DiskService::shared().childSizes(tree.root());
        // Ten kept: .hidden, then item25 down to item17 (nine items); smaller items and the
        // zero-sized "empty" drop out.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first().name, ".hidden"); // hidden items fill disks too
        QCOMPARE(rows.at(1).name, "item25");
        QCOMPARE(rows.last().name, "item17");
        QVERIFY(!names(rows).contains("empty"));
        // A path that does not exist gives an empty list.
        QVERIFY(DiskService::shared().childSizes(tree.path("missing")).isEmpty());
    }

    void stopPublishesNothingAndSparesOtherJobs()
    {
        Fixture f;
        f.probe.setSize(f.home("Documents"), 5000);
        f.disk.refreshStorageBreakdown(false);
        f.waitForBreakdown();
        const QList<StorageCategory> before = f.disk.cachedCategories();
        const std::optional<QDateTime> stamp = f.disk.lastBreakdownScan();

        // Another page measures a folder of its own meanwhile.
        const QString elsewhere = f.tree.path("elsewhere");
        f.probe.setSize(elsewhere, 8192);
        f.probe.setBlocking(elsewhere);
        // A token of its own, so this probe can be cancelled apart from the breakdown's.
        const quint64 otherJob = ProcessRegistry::newJobToken();
        // Its own thread: the global pool may have only two, and the scan's pool is waited for below.
        QThreadPool otherPool;
        QFuture<qint64> other = QtConcurrent::run(
            &otherPool,
            [elsewhere, otherJob] { return DiskService::shared().duSize(elsewhere, Context::Generic, otherJob); });
        // Waits until the other job's probe is blocked and counted as running under Generic.
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 1, Timeout);

        // Blocking Documents keeps the breakdown's probe in flight until it is cancelled.
        f.probe.setBlocking(f.home("Documents"));
        f.advance(10);
        f.disk.refreshStorageBreakdown(true);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Storage), 1, Timeout);
        QSignalSpy changed(&f.disk, &DiskService::storageBreakdownChanged);
        f.disk.cancelStorageBreakdown();
        QVERIFY(!f.disk.isScanningStorage());
        // Cancelling clears the scanning state at once and signals that one change.
        QCOMPARE(changed.count(), 1);

        // Waits for the cancelled probe's thread to finish, then lets any queued result arrive, so
        // the checks below see whatever it might have published.
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        // The earlier rows, size 5000 and scan time all survive, so the cancelled scan published
        // nothing.
        QCOMPARE(f.disk.cachedCategories().at(1).id, before.at(1).id);
        QCOMPARE(f.disk.cachedCategories().at(1).size, 5000);
        QCOMPARE(f.disk.lastBreakdownScan(), stamp);
        // Cancelling the breakdown leaves the Generic probe running.
        QCOMPARE(running(Context::Generic), 1);
        QVERIFY(!other.isFinished());

        // The next request measures afresh.
        f.probe.setBlocking(f.home("Documents"), false);
        f.disk.refreshStorageBreakdown(true);
        f.waitForBreakdown();
        QCOMPARE(f.disk.lastBreakdownScan(), f.clock);

        // Releases the other job through its token; a cancelled probe gives 0.
        DiskService::shared().cancelProbes(Context::Generic, otherJob);
        QCOMPARE(other.result(), 0);
    }

    void stopOfLargestFoldersKeepsTheList()
    {
        Fixture f;
        f.tree.file("home/Videos/film.mkv", 1);
        f.probe.setSize(f.home("Videos/film.mkv"), 50'000'000);
        f.disk.refreshLargestDirectories(false);
        f.waitForLargest();
        f.probe.setBlocking(f.home("Videos/film.mkv"));
        f.disk.rescanLargestDirectories();
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::LargestDirs), 1, Timeout);
        f.disk.cancelLargestDirectories();
        QVERIFY(!f.disk.isScanningLargestDirs());
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        // A cancelled rescan keeps the previous list.
        QCOMPARE(names(f.disk.cachedLargeDirs()), QStringList{"film.mkv"});
    }
};

QUILLMERE_TEST(StorageBreakdownTest)
#include "tst_StorageBreakdown.moc"
