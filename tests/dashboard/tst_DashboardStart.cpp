// When the Dashboard's scans start: after the page's first frame, once per page built, again on Refresh; and what
// the first frame shows meanwhile, including the disk that holds the home.

#include "DashboardFixture.h"
#include "FakeHomeDisk.h"
#include "TestRegistry.h"

#include "dashboard/DirectoryRow.h"
#include "dashboard/StorageBar.h"
#include "dashboard/SummaryCard.h"
#include "foundation/HomeDisk.h"

#include <QEvent>

#include <functional>

using DashboardFixture::Fixture;
using DashboardFixture::Page;
using DashboardFixture::Timeout;
using DashboardFixture::visibleLabel;
using Segment = StorageBar::Segment;
using Kind = StorageBar::Kind;

class DashboardStartTest : public QObject
{
    Q_OBJECT

private:
    static QStringList names(const QList<LargeDirectory> &rows)
    {
        QStringList list;
        for (const LargeDirectory &row : rows)
            list.append(row.name);
        return list;
    }

private Q_SLOTS:
    void firstAppearanceStartsEachScanAndARebuiltPageReusesCaches()
    {
        Fixture f;
        {
            Page page(f);
            QVERIFY(!f.anyScanRuns()); // building starts nothing
            QCOMPARE(page.view.disk().name, DashboardView::placeholderDisk().name);
            page.show();
            QVERIFY(f.disk.isScanningStorage());
            QVERIFY(f.disk.isScanningLargestDirs());
            QVERIFY(f.disk.isScanningAnalyzer());
            QVERIFY(f.duplicates.isScanning());
            QVERIFY(f.cleanup.isScanning());
            QVERIFY(f.apps.isLoading());
            QCOMPARE(page.view.disk().total, HomeDisk::usage().total);
            // Until their first results the cards are busy and the disk cards show dimmed stand-ins.
            QCOMPARE(page.view.summaryCard(DashboardView::Summary::GhostFiles)->value(), "—");
            QVERIFY(page.view.showsSampleLargeDirs());
            QVERIFY(!page.view.directoryRows().isEmpty());
            for (DirectoryRow *row : page.view.directoryRows())
                QVERIFY(row->isDimmed() && !row->isEnabled() && !row->revealButton());
            QVERIFY(std::none_of(page.view.storageBar()->segments().cbegin(), page.view.storageBar()->segments().cend(),
                                 [](const Segment &s) { return s.kind == Kind::SystemAndOther; }));
            f.settle();
            QVERIFY(!f.duplicates.groups().isEmpty());
            QVERIFY(!page.view.showsSampleLargeDirs());
            QCOMPARE(names(page.view.displayedDirs()), QStringList{"report.pdf"});
            // No applications on Linux: the Ghost Files card settles on "0" instead of spinning for good.
            const SummaryCard *ghosts = page.view.summaryCard(DashboardView::Summary::GhostFiles);
            QCOMPARE(ghosts->value(), "0");
            QCOMPARE(ghosts->subtitle(), "None found");
            QVERIFY(!f.apps.hasScannedGhosts());
            QCOMPARE(page.view.summaryCard(DashboardView::Summary::Duplicates)->value(), "1");
        }
        Page again(f);
        again.show();
        QVERIFY(!f.disk.isScanningStorage());
        QVERIFY(!f.disk.isScanningLargestDirs());
        QVERIFY(!f.disk.isScanningAnalyzer());
        QVERIFY(!f.duplicates.isScanning()); // groups exist
        QVERIFY(!f.cleanup.isScanning()); // the scan is fresh
        QVERIFY(f.apps.isLoading()); // an empty inventory is tried again
        QVERIFY(!f.apps.isScanningGhosts());
        // Shown a second time, the page does not run its steps again.
        f.settle();
        again.view.hide();
        again.view.show();
        QVERIFY(!f.anyScanRuns());
    }

    // The page's first frame is drawn before any scan takes a thread: showing starts nothing, the cards' first paint
    // finds every service idle, yet the cards already show their scans as running (never "No duplicates found"), and
    // the scans start right after it.
    void scansStartOnceTheFirstFrameIsDrawn()
    {
        Fixture f;
        Page page(f);
        struct FirstPaint : QObject
        {
            std::function<void()> note;
            bool painted = false;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && !painted) {
                    painted = true;
                    note();
                }
                return false;
            }
        } firstPaint;
        bool scanningThen = true;
        QStringList cardsThen;
        firstPaint.note = [&] {
            scanningThen = f.anyScanRuns();
            for (const auto which :
                 {DashboardView::Summary::Cleanup, DashboardView::Summary::Duplicates, DashboardView::Summary::Apps})
                cardsThen.append(page.view.summaryCard(which)->value());
            if (visibleLabel(page.view, QStringLiteral("No duplicates found")))
                cardsThen.append(QStringLiteral("No duplicates found"));
        };
        QWidget *card = page.view.findChild<QWidget *>(QStringLiteral("storageCard"));
        QVERIFY(card);
        QSignalSpy started(&page.view, &DashboardView::scansStarted);
        page.view.show();
        card->installEventFilter(&firstPaint);
        QVERIFY(!page.view.hasStartedScans());
        QVERIFY(!f.anyScanRuns());
        QVERIFY(started.wait(Timeout));
        QVERIFY(firstPaint.painted);
        QVERIFY(!scanningThen);
        QCOMPARE(cardsThen, (QStringList{"—", "—", "—"}));
        QVERIFY(f.disk.isScanningStorage() && f.duplicates.isScanning() && f.cleanup.isScanning());
        f.settle();
    }

    // The user leaves the Dashboard right after its first frame, before its scans begin, rescans the Disk Analyzer
    // and stops it while it measures: the page that left starts nothing, so nothing measures on and the stopped scan
    // stays stopped. Shown again, the page starts its scans after its next frame.
    void aPageLeftBeforeItsScansBeginStartsNone()
    {
        Fixture f;
        f.disk.scanAnalyzer(f.home(), true);
        f.settle();
        Page page(f);
        page.view.show();
        page.view.grab(); // its first frame: the scans are due right after it
        QVERIFY(!page.view.hasStartedScans());
        page.view.hide();
        // A folder at the depth limit measures until it is stopped.
        const QString measured = f.path(".cache/chromium");
        f.probe.setBlocking(measured);
        const int probes = f.probe.probesOf(measured);
        f.disk.scanAnalyzer(f.home(), true);
        const int generation = f.disk.analyzerScanGeneration();
        QTRY_COMPARE_WITH_TIMEOUT(f.probe.probesOf(measured), probes + 1, Timeout); // the scans were due meanwhile
        f.disk.cancelAnalyzerScan();
        QTRY_VERIFY_WITH_TIMEOUT(!f.anyScanRuns(), Timeout);
        QVERIFY(!page.view.hasStartedScans());
        QCOMPARE(f.disk.analyzerScanGeneration(), generation);
        QVERIFY(f.disk.isAnalyzerResultPartial());

        f.probe.setBlocking(measured, false);
        page.show();
        QVERIFY(page.view.hasStartedScans());
        f.settle();
    }

    // The card's figures and name are those of the disk that holds the home: a separate home full to the last byte
    // reads as full, whatever room "/" has.
    void storageCardMeasuresTheDiskThatHoldsTheHome()
    {
        Fixture f;
        const FakeHomeDisk full(549'755'813'888, 0, QStringLiteral("Data"));
        Page page(f);
        page.show();
        QTRY_COMPARE(page.view.disk().name, QStringLiteral("Data"));
        QCOMPARE(page.view.disk().available, 0);
        QVERIFY(visibleLabel(page.view, QStringLiteral("Data")));
        QVERIFY(visibleLabel(page.view, QStringLiteral("0 B available")));
        QVERIFY(visibleLabel(page.view, QStringLiteral("512 GB total")));
        f.settle();
    }

    void duplicateScanThatFoundNothingIsStartedAgain()
    {
        Fixture f;
        f.duplicates.setScanPaths({f.path("software")});
        {
            Page page(f);
            page.show();
            f.settle();
            QVERIFY(f.duplicates.groups().isEmpty());
            QVERIFY(visibleLabel(page.view, QStringLiteral("No duplicates found")));
        }
        Page again(f);
        again.show();
        QVERIFY(f.duplicates.isScanning());
    }

    void refreshAllForcesTheDiskJobsAndPostsRescanOnce()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        f.rescans = 0;
        page.view.rescan();
        QVERIFY(f.disk.isScanningStorage());
        QVERIFY(f.disk.isScanningLargestDirs());
        QVERIFY(f.disk.isScanningAnalyzer());
        QVERIFY(!f.duplicates.isScanning());
        QVERIFY(!f.cleanup.isScanning());
        QVERIFY(!f.apps.isLoading() && !f.apps.isScanningGhosts());
        QCOMPARE(f.rescans, 1);
        f.settle();
    }
};

QUILLMERE_TEST(DashboardStartTest)
#include "tst_DashboardStart.moc"
