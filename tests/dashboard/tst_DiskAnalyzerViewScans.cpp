/*
 * Qt Test cases that drive DiskAnalyzerView and DiskService through an analyzer scan that is
 * started by showing the view, stopped, or started again, and check the header, rows, treemap,
 * pill and stopped note at each step. FakeSizeProbe can block on chosen paths, which holds a scan
 * in the middle of measuring so that a Cancel lands at a known point. The QTRY macros then poll
 * until the worker side settles. Other cases cover unreadable roots, a cache lifetime read from
 * settings, a root stopped before it was listed and a folder deeper than PATH_MAX. The last case
 * uses the shared DiskService inside a MainWindow and restores its scan path and cancel flag when
 * it ends.
 */
#include "AnalyzerFixture.h"
#include "FakeFolderPicker.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/CrumbButton.h"
#include "dashboard/TreemapView.h"
#include "foundation/DiskService.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/LastScannedPill.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QSemaphore>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using AnalyzerFixture::child;
using AnalyzerFixture::childNamed;
using AnalyzerFixture::drill;
using AnalyzerFixture::Fixture;
using AnalyzerFixture::names;
using AnalyzerFixture::Timeout;

} // namespace

class DiskAnalyzerViewScansTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Showing the view starts a scan, and the header offers Cancel instead of Rescan while it
    // runs.
    void comingOnScreenScansAndShowsTheCards()
    {
        Fixture f;
        // Blocking docs/old keeps the scan waiting in its probe, so the scan is still running when
        // the checks below run.
        f.probe.setBlocking(f.path("docs/old"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(f.disk.isScanningAnalyzer());
        QVERIFY(view.isShowingProgress());
        QVERIFY(child<QWidget>(view, "cancelScan")->isVisibleTo(&view));
        QVERIFY(!child<QWidget>(view, "rescan")->isVisibleTo(&view));

        // Ctrl+R while the scan runs changes nothing; Cancel brings the idle header back at once.
        const int generation = f.disk.analyzerScanGeneration();
        // A rescan asked for during a running scan must not start another one, so the generation
        // counter stays the same.
        view.rescan();
        QCOMPARE(f.disk.analyzerScanGeneration(), generation);
        // Stopped once the scan has listed its folders and measures old/.
        QTRY_COMPARE_WITH_TIMEOUT(
            ProcessRegistry::instance().runningCount(DiskService::probeContextName(DiskService::ProbeContext::Generic)),
            1, Timeout);
        // Cancel takes effect at once: the scanning flag and the header change before this call
        // returns, but the partial tree arrives later, so the next check has to poll for it.
        QTest::mouseClick(child<QWidget>(view, "cancelScan"), Qt::LeftButton);
        QVERIFY(!f.disk.isScanningAnalyzer());
        QVERIFY(child<QWidget>(view, "rescan")->isVisibleTo(&view));
        QVERIFY(!view.isShowingProgress());
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);

        // The stopped tree shows what it measured; what it did not reads "—", never 0 B, and nothing calls it cached.
        QVERIFY(f.disk.isAnalyzerResultPartial());
        // An em dash stands for any size or share the stopped scan did not learn.
        const QString dash = QStringLiteral("\u2014");
        // Finds the row by name and returns its accessible text of name, size and share. An empty
        // string when no row matches makes the QCOMPARE fail rather than crash.
        const auto rowText = [&view](const QString &name) {
            const QList<FileEntry> rows = view.entriesModel()->entries();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i).name == name)
                    return view.entriesModel()->index(int(i), 0).data(Qt::AccessibleTextRole).toString();
            }
            return QString();
        };
        // docs was being measured when the scan stopped, so both its size and its share are
        // unknown. big.iso has a known size, but its share stays unknown because the root total is
        // unknown.
        QCOMPARE(rowText("docs"), "docs, " + dash + ", " + dash);
        QCOMPARE(rowText("big.iso"), "big.iso, " + formatBytes(f.own("big.iso")) + ", " + dash);
        QCOMPARE(child<QLabel>(view, "currentSize")->text(), dash);
        // A partial tree draws no treemap, and the pill is hidden rather than offering the partial
        // result as cached.
        QVERIFY(!view.isShowingMap());
        auto *pill = view.findChild<LastScannedPill *>();
        QVERIFY(!pill->isVisibleTo(&view));
        QVERIFY(!pill->text().startsWith(QStringLiteral("Cached")));
        QVERIFY(child<QLabel>(view, "stoppedNote")->isVisibleTo(&view));
        QCOMPARE(child<QLabel>(view, "stoppedNote")->text(), QStringLiteral("Stopped \u00b7 partial results"));

        // With the block lifted, the rescan runs to the end and replaces the partial result with a
        // complete, cached one.
        f.probe.setBlocking(f.path("docs/old"), false);
        view.rescan();
        QVERIFY(f.disk.isScanningAnalyzer());
        QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer(), Timeout);
        QVERIFY(!child<QLabel>(view, "stoppedNote")->isVisibleTo(&view));
        QVERIFY(pill->text().startsWith(QStringLiteral("Cached")));
        QCOMPARE(names(view.sortedChildren()), QStringList({"big.iso", "media", "docs"}));
        QVERIFY(view.isShowingMap());
        // The map count joins the item count and the formatted root size with a middle dot.
        QCOMPARE(child<QLabel>(view, "mapCount")->text(), QStringLiteral("3 items · ") + formatBytes(f.rootSize()));
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (3 items)"));
        QCOMPARE(child<QLabel>(view, "currentSize")->text(), formatBytes(f.rootSize()));
        const auto *home = child<CrumbButton>(view, "homeCrumb");
        QCOMPARE(home->text(), QStringLiteral("root"));
        QCOMPARE(home->textFont().weight(), QFont::DemiBold);
        QCOMPARE(view.treemap()->categories().size(), 3);
        QCOMPARE(view.entriesModel()->rowCount(), 3);
        // The share is own size over root size times 100, written with one decimal. For example,
        // 400000 bytes of a 500000-byte root reads 80.0%.
        QCOMPARE(view.entriesModel()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("big.iso, ") + formatBytes(f.own("big.iso")) + QStringLiteral(", ")
                     + QString::number(100.0 * double(f.own("big.iso")) / double(f.rootSize()), 'f', 1) + u'%');
    }

    // A folder that cannot be read says so, neither "Empty directory" nor a count of 0.
    void badFoldersAreSaidToBeUnreadable()
    {
        // The case ends in the Unreadable body, not the Empty one, and the contents title shows a
        // dash instead of a count.
        Fixture f;
        // A chosen folder that vanished: a root of 0 bytes.
        FakeFolderPicker picker(f.tree.path("gone"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        view.chooseFolder();
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value() && !f.disk.isScanningAnalyzer(), Timeout);
        // The missing root is reported as 0 bytes with isUnreadable set, which the view must show
        // as unreadable rather than as an empty folder.
        QCOMPARE(f.disk.analyzerRoot()->size, 0);
        QVERIFY(f.disk.analyzerRoot()->isUnreadable);
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Unreadable);
        QVERIFY(!view.isShowingMap());
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (\u2014)"));
        QVERIFY(!child<QWidget>(view, "emptyContents")->isVisibleTo(&view));
        QVERIFY(child<QWidget>(view, "unreadableContents")->isVisibleTo(&view));

        // A cancelled chooser changes nothing.
        picker.setAnswer({});
        // An empty answer from the picker leaves the scan path where it was.
        view.chooseFolder();
        QCOMPARE(f.disk.analyzerScanPath(), f.tree.path("gone"));

        // Root ignores permission bits, so the chmod below would not make the folder unreadable.
        if (::geteuid() == 0)
            QSKIP("root lists every folder");
        f.scan();
        view.drillInto(childNamed(view, "docs"));
        // Clearing all permissions before the drill makes the drill's listing fail. They are
        // restored right after the drill, before any check that could return early and leave the
        // folder locked.
        QVERIFY(::chmod(f.path("docs/new").toLocal8Bit().constData(), 0) == 0);
        QVERIFY(drill(view, childNamed(view, "new")));
        ::chmod(f.path("docs/new").toLocal8Bit().constData(), 0755);
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Unreadable);
        QVERIFY(!view.isShowingMap());
    }

    // A missing lifetime setting and "0" both fall back to 300 seconds, and "15" minutes becomes
    // 900 seconds.
    void thePillTakesTheCacheLifetime_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<double>("seconds");
        QTest::newRow("missing") << QString() << 300.0;
        QTest::newRow("0") << QStringLiteral("0") << 300.0;
        QTest::newRow("15") << QStringLiteral("15") << 900.0;
    }

    // The pill takes its lifetime, scan date and clock from the service and the view when it is
    // built, so the setting is stored and the scan done before the view is made.
    void thePillTakesTheCacheLifetime()
    {
        QFETCH(QString, minutes);
        QFETCH(double, seconds);
        Fixture f;
        if (!minutes.isEmpty())
            f.settings.store().setString(QString::fromLatin1(DiskService::CacheLifetimeKey), minutes);
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        const auto *pill = view.findChild<LastScannedPill *>();
        QCOMPARE(pill->cacheLifetime(), seconds);
        QCOMPARE(pill->date(), f.disk.lastAnalyzerScan());
        QCOMPARE(pill->now(), view.tickClock());
    }

    // As a user meets it: a scan stopped on either page, from the Disk Analyzer's Cancel or the Dashboard's storage
    // Cancel, is scanned again when the next page comes on screen, though a complete scan of the folder is still fresh.
    // Stopped before the root was listed: its items are unknown, so the card neither counts 0 nor calls it empty.
    void aRootStoppedBeforeItsListingIsNotEmpty()
    {
        // Fills the blocking pool so that the scan's listing job cannot start before the cancel.
        Fixture f;
        // Every worker busy, so the scan cannot list the root before the stop.
        QSemaphore release;
        // Each job waits on the semaphore, which takes one worker out of the pool until the
        // matching release.
        for (int i = 0; i < JobPools::BlockingMaxThreads; ++i)
            JobPools::blocking().start([&release] { release.acquire(); });
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(f.disk.isScanningAnalyzer());
        f.disk.cancelAnalyzerScan();
        // Releases every held worker at once only after the cancel, so the listing never runs.
        release.release(JobPools::BlockingMaxThreads);
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        QVERIFY(f.disk.analyzerRoot()->isPartial);
        // children is not set, which means the items are unknown rather than none. The title
        // therefore shows a dash and the body stays Rows, not Empty.
        QVERIFY(!f.disk.analyzerRoot()->children);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (\u2014)"));
        QVERIFY(!child<QWidget>(view, "emptyContents")->isVisibleTo(&view));
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Rows);
    }

    // A folder past PATH_MAX lists its items like any other.
    void aFolderPastPathMaxListsItsItems()
    {
        Fixture f;
        // deepFolder returns an empty string when it cannot build the nested path, and the check
        // below stops the case then.
        const QString folder = f.tree.deepFolder(QStringLiteral("deep"));
        QVERIFY(!folder.isEmpty());
        // The scan path is set and the scan finished before the view exists, so the view shows the
        // result without scanning again.
        f.disk.setAnalyzerScanPath(folder);
        f.disk.scanAnalyzer(folder, true);
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value() && !f.disk.isScanningAnalyzer(), Timeout);
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(!f.disk.analyzerRoot()->isUnreadable);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (2 items)"));
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Rows);
        QVERIFY(!child<QWidget>(view, "emptyContents")->isVisibleTo(&view));
        QCOMPARE(names(view.sortedChildren()), (QStringList{QStringLiteral("data"), QStringLiteral("inner")}));
        // The first child's size has to cover at least the bytes the fixture wrote into the deep
        // data file.
        QVERIFY(view.sortedChildren().constFirst().size >= FixtureTree::DeepDataBytes);
    }

    // Runs against the shared DiskService and a full MainWindow. The scan path held before is
    // saved and put back at the end, along with the other shared state.
    void aStoppedScanIsScannedAgainWhenThePagesComeBack()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file("root/a/x/data", 1);
        tree.file("root/a/notes.txt", 100);
        tree.file("root/c.bin", 300);
        const QString root = tree.path("root");
        const QString limit = tree.path("root/a/x");
        FakeSizeProbe probe;
        // The probe gives a fixed size for the folder at the depth limit, which is also the point
        // where the scan is later held.
        probe.setSize(limit, 8192);
        DiskService &disk = DiskService::shared();
        const QString previousPath = disk.analyzerScanPath();
        disk.setAnalyzerScanPath(root);
        disk.scanAnalyzer(root, true);
        QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningAnalyzer() && disk.analyzerRoot(), Timeout);
        QVERIFY(!disk.isAnalyzerResultPartial());
        // The time of the complete scan is kept so that later steps can check that a stopped scan
        // never replaces it.
        const std::optional<QDateTime> complete = disk.lastAnalyzerScan();
        QVERIFY(complete);
        // Blocking the depth-limit folder and every storage folder keeps both scans running until
        // they are cancelled.
        probe.setBlocking(limit);
        // The storage breakdown, too, runs until it is stopped.
        for (const QStringList &row : disk.storageFolders()) {
            for (const QString &folder : row)
                probe.setBlocking(QFileInfo(folder).canonicalFilePath());
        }
        // Fetches the page the window currently shows.
        const auto pageOf = [](MainWindow &window) { return window.contentView()->mainContent()->pageView(); };

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The fresh complete tree is reused: the Dashboard starts no analyzer scan.
        QVERIFY(!disk.isScanningAnalyzer());
        window.selectPage(SidebarItem::DiskAnalyzer);
        QVERIFY(!disk.isScanningAnalyzer());
        auto *page = qobject_cast<DiskAnalyzerView *>(pageOf(window));
        QVERIFY(page);
        // Each scan probes the limit folder once, so this count plus one proves the rescan has
        // reached it.
        const int probes = probe.probesOf(limit);
        QTest::mouseClick(child<QWidget>(*page, "rescan"), Qt::LeftButton);
        QVERIFY(disk.isScanningAnalyzer());
        // Stopped mid-scan: while it measures the folder at its depth limit.
        QTRY_COMPARE_WITH_TIMEOUT(probe.probesOf(limit), probes + 1, Timeout);
        QTest::mouseClick(child<QWidget>(*page, "cancelScan"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
        QVERIFY(disk.isAnalyzerResultPartial());
        // The partial result leaves the completed scan's time and path in place, but the pill no
        // longer calls the result cached.
        QCOMPARE(disk.lastAnalyzerScan(), complete);
        QCOMPARE(disk.analyzerLastScannedPath(), root);
        QVERIFY(!page->findChild<LastScannedPill *>()->text().startsWith(QStringLiteral("Cached")));

        // The Dashboard comes back: it scans the folder again, and its storage Cancel stops that scan too.
        int generation = disk.analyzerScanGeneration();
        // A stopped result counts as stale even though the complete scan is still fresh, so
        // returning to the Dashboard starts exactly one new scan.
        window.selectPage(SidebarItem::Dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerScanGeneration() == generation + 1, Timeout);
        QVERIFY(disk.isScanningAnalyzer());
        QTRY_COMPARE_WITH_TIMEOUT(probe.probesOf(limit), probes + 2, Timeout);
        // Starts the storage breakdown if it is not running already, so that the storage Cancel
        // button appears.
        if (!disk.isScanningStorage())
            disk.rescanStorageBreakdown();
        QWidget *cancelStorage = pageOf(window)->findChild<QWidget *>(QStringLiteral("cancelStorage"));
        QTRY_VERIFY_WITH_TIMEOUT(cancelStorage->isVisible(), Timeout);
        QTest::mouseClick(cancelStorage, Qt::LeftButton);
        // The storage Cancel stops the analyzer scan as well.
        QVERIFY(!disk.isScanningAnalyzer());
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
        QVERIFY(disk.isAnalyzerResultPartial());
        QCOMPARE(disk.lastAnalyzerScan(), complete);

        // And so does the Disk Analyzer.
        generation = disk.analyzerScanGeneration();
        window.selectPage(SidebarItem::DiskAnalyzer);
        QTRY_COMPARE_WITH_TIMEOUT(disk.analyzerScanGeneration(), generation + 1, Timeout);
        QVERIFY(disk.isScanningAnalyzer());
        // The page is looked up again after the switch before its state is checked.
        page = qobject_cast<DiskAnalyzerView *>(pageOf(window));
        QVERIFY(page->isShowingProgress());
        QVERIFY(!page->findChild<LastScannedPill *>()->isVisibleTo(page));

        // Stops every kind of scan and probe and waits for the pool to empty. It then runs the
        // pending queued events, so no late result reaches the restored shared state.
        disk.cancelProbes();
        disk.cancelAnalyzerScan();
        disk.cancelStorageBreakdown();
        disk.cancelLargestDirectories();
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        disk.setAnalyzerScanPath(previousPath);
        // Clears the shared cancel flag so that later tests start scans that are not already
        // stopped.
        FileSystemService::shared().setScanCancelled(false);
    }
};

QUILLMERE_TEST(DiskAnalyzerViewScansTest)
#include "tst_DiskAnalyzerViewScans.moc"
