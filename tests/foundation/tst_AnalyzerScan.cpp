/*
 * Tests DiskService's analyzer scan, which builds a size tree for one folder off the GUI thread
 * and publishes it through analyzerRoot and analyzerChanged. The tests cover reuse within a
 * lifetime, requests dropped while a scan runs, stops that publish a partial tree, switching to
 * another folder, pruning removed items, and access reports. Fixture gives the service a clock it
 * controls and its own FDAService whose access answer a test picks, while FakeSizeProbe returns
 * fixed sizes for the folders at the depth limit and can block inside them. Expected sizes add
 * DuReference's own-block counts to those probe figures. running() reads how many probes are in
 * flight, which tests poll to know a scan is held inside a probe.
 */
#include "DuReference.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using Context = DiskService::ProbeContext;

// The enum needs this metatype declaration to be carried in a QTest data column.
Q_DECLARE_METATYPE(FolderAccess::State)

namespace {

// Milliseconds allowed for each polled wait.
constexpr int Timeout = 10000;

// Two folders of a scanned root, each holding one folder at the depth limit, and a loose file. Sizes are the blocks
// items take, so the expected figures add the folders' own blocks.
struct Fixture {
    // Sizes the probe reports for the folders at the depth limit.
    static constexpr qint64 XSize = 4096;
    static constexpr qint64 YSize = 81920;
    static constexpr qint64 DeepSize = 2048;

    FixtureTree tree;
    TestSettings settings;
    FakeSizeProbe probe;
    // A fixed start time lets lastAnalyzerScan be compared exactly and advance() step time without
    // depending on the wall clock.
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    FolderAccess::State access = FolderAccess::State::Listable;
    // The callback reads the access field whenever it is called, so a test can change f.access
    // before scanning.
    FDAService fda{QStringLiteral("/home/nobody"), [this](const QString &) { return access; }};
    DiskService disk;

    Fixture()
    {
        tree.file("root/a/x/data", 1);
        tree.file("root/a/notes.txt", 100);
        tree.file("root/b/y/data", 1);
        tree.file("root/c.bin", 300);
        tree.file("other/z/deep/data", 1);
        probe.setSize(tree.path("root/a/x"), XSize);
        probe.setSize(tree.path("root/b/y"), YSize);
        probe.setSize(tree.path("other/z/deep"), DeepSize);
        // The service reads time only through this clock, so advance() is what moves it.
        disk.setClock([this] { return clock; });
        disk.setAccessService(&fda);
    }
    QString root() const { return tree.path("root"); }
    qint64 own(const QString &relative) const { return DuReference::ownBlocks(tree.path(relative)); }
    // Folder a holds its own blocks, notes.txt and x, where x is measured by the probe at 4096.
    qint64 aSize() const { return own("root/a") + own("root/a/notes.txt") + XSize; }
    // What the scan counts without the folders at the depth limit.
    qint64 listedSize() const
    {
        return own("root") + own("root/a") + own("root/a/notes.txt") + own("root/b") + own("root/c.bin");
    }
    // The root adds the probe's figures for x and y to the listed items.
    qint64 rootSize() const { return listedSize() + XSize + YSize; }
    void advance(qint64 seconds) { clock = clock.addSecs(seconds); }
    void waitForTree() { QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningAnalyzer(), Timeout); }
    // Lets every worker finish and every completion it posted run.
    static void settle()
    {
        // Waits for the blocking job pool, then drains events so that completions posted by
        // stopped workers do not land in the next test.
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
    }
};

int running(Context context)
{
    return ProcessRegistry::instance().runningCount(DiskService::probeContextName(context));
}

// Returns null when the node has no children list, as with files and probed folders, or when no
// child has the name.
const FileEntry *child(const FileEntry &node, const QString &name)
{
    if (!node.children)
        return nullptr;
    for (const FileEntry &each : *node.children) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}

} // namespace

class AnalyzerScanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the shared cancel flag, so that a stop in one test cannot cut short the scans of the
    // next.
    void cleanup() { FileSystemService::shared().setScanCancelled(false); }

    void publishesTheTreeOnTheGuiThreadAndReusesIt()
    {
        Fixture f;
        QCOMPARE(f.disk.analyzerScanPath(), f.disk.homePath());
        QList<QThread *> threads;
        connect(&f.disk, &DiskService::analyzerChanged, this, [&] { threads.append(QThread::currentThread()); });

        f.disk.scanAnalyzer(f.root(), false);
        QVERIFY(f.disk.isScanningAnalyzer());
        // No tree is published until the worker has finished.
        QVERIFY(!f.disk.analyzerRoot());
        QCOMPARE(f.disk.analyzerScanPath(), f.root());
        QCOMPARE(f.disk.analyzerScanGeneration(), 1);
        f.waitForTree();

        const std::optional<FileEntry> tree = f.disk.analyzerRoot();
        QVERIFY(tree);
        QCOMPARE(tree->path, f.root());
        QCOMPARE(tree->size, f.rootSize());
        // Children are expected largest first: b holds y at 81920, far more than a.
        QCOMPARE(tree->children->first().name, "b");
        QCOMPARE(child(*tree, "a")->size, f.aSize());
        // A folder at the depth limit is measured by the probe and keeps no children list.
        QVERIFY(!child(*child(*tree, "a"), "x")->children);
        QCOMPARE(f.disk.analyzerLastScannedPath(), f.root());
        QCOMPARE(f.disk.lastAnalyzerScan(), f.clock);
        for (const FakeSizeProbe::Call &call : f.probe.calls())
            QCOMPARE(call.context, Context::Generic);
        // Every analyzerChanged is delivered on the GUI thread.
        for (QThread *thread : threads)
            QCOMPARE(thread, qApp->thread());

        // Within the lifetime the same path is reused; a forced request or an old tree rescans.
        f.probe.clearCalls();
        // 299 seconds after the scan, an unforced request for the same path reuses the tree: the
        // generation stays and nothing is probed.
        f.advance(299);
        f.disk.scanAnalyzer(f.root(), false);
        QVERIFY(!f.disk.isScanningAnalyzer());
        QCOMPARE(f.disk.analyzerScanGeneration(), 1);
        QVERIFY(f.probe.calls().isEmpty());

        f.disk.scanAnalyzer(f.root(), true);
        QCOMPARE(f.disk.analyzerScanGeneration(), 2);
        f.waitForTree();
        // The tree was stamped by the forced scan, so 300 seconds after it the same unforced
        // request rescans. The lifetime ends between 299 and 300 seconds.
        f.advance(300);
        f.disk.scanAnalyzer(f.root(), false);
        QCOMPARE(f.disk.analyzerScanGeneration(), 3);
        f.waitForTree();
    }

    void requestsForTheRunningFolderAreDropped()
    {
        Fixture f;
        // Blocking x holds the scan inside one probe.
        f.probe.setBlocking(f.tree.path("root/a/x"));
        f.disk.scanAnalyzer(f.root(), false);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 1, Timeout);

        f.disk.scanAnalyzer(f.root(), false);
        f.disk.scanAnalyzer(f.root(), true);
        // While that scan runs, both a plain and a forced request for the same folder are dropped.
        QCOMPARE(f.disk.analyzerScanGeneration(), 1);
        QCOMPARE(running(Context::Generic), 1);

        f.disk.cancelAnalyzerScan();
        f.waitForTree();
        Fixture::settle();
    }

    void stopPublishesAPartialTreeThatIsNeitherStampedNorReused()
    {
        Fixture f;
        // A complete scan first: its time and path must outlive the stopped one.
        f.disk.scanAnalyzer(f.root(), false);
        f.waitForTree();
        const QDateTime complete = f.clock;

        // The File Browser measures a folder of its own meanwhile.
        const QString elsewhere = f.tree.path("elsewhere");
        f.probe.setBlocking(elsewhere);
        // A separate job token lets cancelProbes stop this probe alone.
        const quint64 browserJob = ProcessRegistry::newJobToken();
        // Its own thread: the global pool may have only two, and the scan's pool is waited for below.
        QThreadPool browserPool;
        QFuture<qint64> browser = QtConcurrent::run(
            &browserPool,
            [elsewhere, browserJob] { return DiskService::shared().duSize(elsewhere, Context::Generic, browserJob); });
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 1, Timeout);

        f.probe.setBlocking(f.tree.path("root/a/x"));
        f.probe.setBlocking(f.tree.path("root/b/y"));
        f.advance(5);
        f.disk.scanAnalyzer(f.root(), true);
        // Three probes now run: the browser's, x and y.
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 3, Timeout);
        QSignalSpy changed(&f.disk, &DiskService::analyzerChanged);
        f.advance(5);
        f.disk.cancelAnalyzerScan();
        // The stop takes effect at once and emits one change. The partial tree arrives later from
        // the worker.
        QVERIFY(!f.disk.isScanningAnalyzer());
        QCOMPARE(changed.count(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        const FileEntry tree = *f.disk.analyzerRoot();
        QVERIFY(tree.isPartial);
        QVERIFY(f.disk.isAnalyzerResultPartial());
        // The stopped folders are not measured, and no folder above them is either; what was measured stands.
        QVERIFY(child(*child(tree, "a"), "x")->isPartial);
        QVERIFY(child(tree, "a")->isPartial);
        QVERIFY(child(tree, "b")->isPartial);
        const FileEntry *notes = child(*child(tree, "a"), "notes.txt");
        QVERIFY(!notes->isPartial);
        QCOMPARE(notes->size, f.own("root/a/notes.txt"));
        QVERIFY(!child(tree, "c.bin")->isPartial);
        QCOMPARE(child(tree, "c.bin")->size, f.own("root/c.bin"));
        // A stopped scan leaves the complete scan's time and path in place.
        QCOMPARE(f.disk.lastAnalyzerScan(), complete);
        QCOMPARE(f.disk.analyzerLastScannedPath(), f.root());

        // The stop ended only the scan's probes. The browser's probe still runs until its own job
        // is cancelled, and it then returns 0.
        QCOMPARE(running(Context::Generic), 1);
        QVERIFY(!browser.isFinished());
        DiskService::shared().cancelProbes(Context::Generic, browserJob);
        QCOMPARE(browser.result(), 0);

        // The next request, within the lifetime and without force, measures again.
        f.probe.setBlocking(f.tree.path("root/a/x"), false);
        f.probe.setBlocking(f.tree.path("root/b/y"), false);
        const int generation = f.disk.analyzerScanGeneration();
        f.disk.scanAnalyzer(f.root(), false);
        // A partial tree is never reused, so even an unforced request within the lifetime scans
        // again.
        QCOMPARE(f.disk.analyzerScanGeneration(), generation + 1);
        f.waitForTree();
        QVERIFY(!f.disk.isAnalyzerResultPartial());
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize());
        QCOMPARE(f.disk.lastAnalyzerScan(), f.clock);
    }

    void anotherFolderPublishesOnlyItsOwnTree_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("right after a stop") << true;
        QTest::newRow("superseding the running scan") << false;
    }

    void anotherFolderPublishesOnlyItsOwnTree()
    {
        QFETCH(bool, stopFirst);
        Fixture f;
        f.probe.setBlocking(f.tree.path("root/a/x"));
        f.disk.scanAnalyzer(f.root(), false);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 1, Timeout);
        if (stopFirst)
            f.disk.cancelAnalyzerScan();

        // As the page does when a folder is chosen.
        f.disk.setAnalyzerScanPath(f.tree.path("other"));
        // The new folder's forced scan supersedes the first scan, whether or not that scan was
        // already stopped.
        f.disk.scanAnalyzer(f.tree.path("other"), true);
        QCOMPARE(f.disk.analyzerScanGeneration(), 2);
        QVERIFY(f.disk.isScanningAnalyzer());

        f.waitForTree();
        Fixture::settle();
        QCOMPARE(f.disk.analyzerRoot()->path, f.tree.path("other"));
        // other/z/deep lies at the depth limit, so its size comes from the probe.
        QCOMPARE(f.disk.analyzerRoot()->size, f.own("other") + f.own("other/z") + Fixture::DeepSize);
        QCOMPARE(f.disk.analyzerLastScannedPath(), f.tree.path("other"));
        QCOMPARE(f.disk.analyzerScanPath(), f.tree.path("other"));
        QCOMPARE(running(Context::Generic), 0); // the first scan's probe ended
    }

    void aTrashedItemLeavesTheTreeAndItsFoldersShrink()
    {
        Fixture f;
        f.disk.scanAnalyzer(f.root(), false);
        f.waitForTree();
        const QDateTime scanned = *f.disk.lastAnalyzerScan();
        f.advance(60);
        QSignalSpy changed(&f.disk, &DiskService::analyzerChanged);

        // Removing a listed item drops its node and takes its blocks off every ancestor, with a
        // single signal and no new scan time.
        f.disk.removeAnalyzerItem(f.tree.path("root/a/notes.txt"), 0);
        QCOMPARE(changed.count(), 1);
        const FileEntry tree = *f.disk.analyzerRoot();
        const qint64 notes = f.own("root/a/notes.txt");
        QCOMPARE(tree.size, f.rootSize() - notes);
        QCOMPARE(child(tree, "a")->size, f.aSize() - notes);
        QVERIFY(!child(*child(tree, "a"), "notes.txt"));
        QCOMPARE(f.disk.lastAnalyzerScan(), scanned);

        // Below the depth limit the tree cannot know the item: the caller's size comes off.
        f.disk.removeAnalyzerItem(f.tree.path("root/b/y/data"), 1000);
        // y has no children list, so the 1000 given by the caller comes off y and its ancestors:
        // 81920 - 1000 = 80920.
        QCOMPARE(child(*child(*f.disk.analyzerRoot(), "b"), "y")->size, Fixture::YSize - 1000);
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize() - notes - 1000);

        // Nothing the tree holds: no change, no signal.
        f.disk.removeAnalyzerItem(f.tree.path("other/z"), 10);
        QCOMPARE(changed.count(), 2);
    }

    void stopOfTheBreakdownAlsoStopsTheAnalyzer()
    {
        Fixture f;
        f.probe.setBlocking(f.tree.path("root/a/x"));
        f.disk.scanAnalyzer(f.root(), false);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 1, Timeout);
        // Stopping the storage breakdown also stops a running analyzer scan and ends its probes.
        f.disk.cancelStorageBreakdown();
        QVERIFY(!f.disk.isScanningAnalyzer());
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        QCOMPARE(running(Context::Generic), 0);
        Fixture::settle();
        // Its tree is a stopped one: no time, no path, and the next request scans.
        QVERIFY(f.disk.isAnalyzerResultPartial());
        // With no complete scan before, there is no stamp and no path, so the next request scans.
        QVERIFY(!f.disk.lastAnalyzerScan());
        QVERIFY(!f.disk.analyzerLastScannedPath());
        f.probe.setBlocking(f.tree.path("root/a/x"), false);
        f.disk.scanAnalyzer(f.root(), false);
        QCOMPARE(f.disk.analyzerScanGeneration(), 2);
        f.waitForTree();
        QVERIFY(!f.disk.isAnalyzerResultPartial());
    }

    void reportsAccessUnderItsContext_data()
    {
        QTest::addColumn<FolderAccess::State>("probe");
        QTest::addColumn<bool>("denied");
        QTest::newRow("access") << FolderAccess::State::Listable << false;
        QTest::newRow("no access") << FolderAccess::State::Unlistable << true;
    }
    void reportsAccessUnderItsContext()
    {
        QFETCH(FolderAccess::State, probe);
        QFETCH(bool, denied);
        Fixture f;
        f.access = probe;
        // When access is expected, a denial is recorded first, so the scan must be seen clearing
        // it.
        if (!denied) {
            f.fda.markDenied(QString::fromLatin1(DiskService::AnalyzerAccessContext));
            QTRY_VERIFY_WITH_TIMEOUT(!f.fda.deniedContexts().isEmpty(), Timeout);
        }
        f.disk.scanAnalyzer(f.root(), false);
        f.waitForTree();
        QTRY_COMPARE_WITH_TIMEOUT(f.fda.deniedContexts().contains("Disk Analyzer"), denied, Timeout);
        // A scan without access still counts what it can read.
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize());
    }

    // Uses no FakeSizeProbe and no fixed clock. The home's size, in kibibytes, must equal du's
    // figure for the same folder.
    void homeWhoseDataIsHiddenMeasuresAsDu()
    {
        FixtureTree tree;
        tree.file("home/.cache/browser/Cache/data/blob", 3'000'000);
        tree.file("home/.local/share/Steam/game.pak", 2'000'000);
        tree.file("home/Documents/notes.txt", 20000);
        tree.file("home/.bashrc", 3000);
        TestSettings settings;
        FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
        DiskService disk;
        disk.setAccessService(&fda);
        disk.scanAnalyzer(tree.path("home"), true);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
        const FileEntry home = *disk.analyzerRoot();
        QCOMPARE(DuReference::kibibytes(home.size), DuReference::size(tree.path("home")));
        // The dot folders sort first because they hold the largest files, 3 MB and 2 MB. The
        // hidden .bashrc is listed too.
        QCOMPARE(home.children->at(0).name, ".cache");
        QCOMPARE(home.children->at(1).name, ".local");
        QVERIFY(child(home, ".bashrc"));
    }

    void unlistableRootIsAnEmptyNode()
    {
        Fixture f;
        // A missing root gives a directory node of size 0 with no children list instead of no
        // tree.
        f.disk.scanAnalyzer(f.tree.path("missing"), false);
        f.waitForTree();
        const FileEntry tree = *f.disk.analyzerRoot();
        QVERIFY(tree.isDirectory);
        QCOMPARE(tree.size, 0);
        QVERIFY(!tree.children);
    }
};

QUILLMERE_TEST(AnalyzerScanTest)
#include "tst_AnalyzerScan.moc"
