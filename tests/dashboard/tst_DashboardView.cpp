/*
 * Checks DashboardView and its rows against a shared fixture home. Some tests show a Page and
 * settle the fixture's scans, then read card values, pills, menus and navigation. Others call the
 * view's static text and ranking helpers directly on hand-built inputs, such as DuplicateFileGroup
 * values from the local group helper and StorageBar layouts. The drill-down tests use
 * FakeSizeProbe's blocking paths and ProcessRegistry's running counts to hold a load open, start
 * or stop another, and check that only the newest load's rows are applied.
 */
#include "DashboardFixture.h"
#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeUrlOpener.h"
#include "FixtureTree.h"
#include "FlatpakFixture.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "apps/AppService.h"
#include "cleanup/CleanupViewModel.h"
#include "dashboard/DashboardView.h"
#include "dashboard/DirectoryRow.h"
#include "dashboard/DuplicateRow.h"
#include "dashboard/QuickAction.h"
#include "dashboard/StorageBar.h"
#include "dashboard/SummaryCard.h"
#include "duplicates/DuplicateService.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PillButton.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/ProcessRegistry.h"
#include "platform/UrlOpener.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using Segment = StorageBar::Segment;
using Kind = StorageBar::Kind;

using DashboardFixture::Fixture;
using DashboardFixture::Page;
using DashboardFixture::Timeout;
using DashboardFixture::visibleLabel;

namespace {

// Builds a LargeDirectory named after the last path segment, so "/x/Tool.app" becomes "Tool.app".
// The size defaults to 1 byte.
LargeDirectory dir(const QString &path, qint64 size = 1)
{
    return {QUuid::createUuid(), path.section(u'/', -1), path, size};
}

QStringList names(const QList<LargeDirectory> &rows)
{
    QStringList list;
    for (const LargeDirectory &row : rows)
        list.append(row.name);
    return list;
}

// Separators become "-" so that expected menu lists can show where the menu is divided.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Copies of size bytes each holding onDisk bytes of blocks (size when not given), with one name each.
DuplicateFileGroup group(qint64 size, int files, const QString &firstName = QStringLiteral("a.bin"), qint64 onDisk = -1)
{
    DuplicateFileGroup result;
    result.id = QUuid::createUuid();
    result.size = size;
    for (int i = 0; i < files; ++i) {
        // The first copy gets firstName and the rest get "copy1", "copy2" and so on. Every path
        // ends in firstName under its own index, so group(10, 3, "b") gives /d/0/b, /d/1/b and
        // /d/2/b.
        DuplicateFileEntry entry{QUuid::createUuid(), i == 0 ? firstName : QStringLiteral("copy%1").arg(i),
                                 QStringLiteral("/d/%1/").arg(i) + firstName, {}};
        // A negative onDisk means dense copies, whose allocated blocks equal their size.
        entry.allocated = onDisk < 0 ? size : onDisk;
        result.files.append(entry);
    }
    return result;
}

} // namespace

// Each test builds its own Fixture, so no services or files are shared between tests.
class DashboardViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appCardsCountFlatpakAppsAppImagesAndLeftovers()
    {
        Fixture f;
        // One deployed Flatpak plus one AppImage make the Apps card read "2". The .var/app folder
        // of an app that is not installed is the one ghost, and its probed 8192 bytes read as "8.0
        // KB recoverable".
        FlatpakFixture::deploy(f.tree, QStringLiteral(".local/share/flatpak"),
                               {QStringLiteral("io.kestrel.Paint"), QStringLiteral("Kestrel Paint"), QStringLiteral("3.2.1")});
        f.probe.setSize(f.tree.file(QStringLiteral("Applications/Tool-1.0-x86_64.AppImage"), 100), 4096);
        f.tree.file(QStringLiteral(".var/app/org.example.Gone/data/notes.db"), 100);
        f.probe.setSize(f.path(".var/app/org.example.Gone"), 8192);
        Page page(f);
        page.show();
        f.settle();
        QCOMPARE(page.view.summaryCard(DashboardView::Summary::Apps)->value(), "2");
        QCOMPARE(page.view.summaryCard(DashboardView::Summary::Apps)->subtitle(), "Flatpak apps and AppImages");
        QCOMPARE(page.view.summaryCard(DashboardView::Summary::GhostFiles)->value(), "1");
        QCOMPARE(page.view.summaryCard(DashboardView::Summary::GhostFiles)->subtitle(), "8.0 KB recoverable");
    }

    void cardRefreshKeepsTheBreakdownAgeAndRescansTheAnalyzer()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        const std::optional<QDateTime> breakdownTime = f.disk.lastBreakdownScan();
        QVERIFY(breakdownTime);
        auto *refresh = page.view.findChild<PillButton *>(QStringLiteral("refreshLargest"));
        QVERIFY(refresh && refresh->isVisibleTo(&page.view));
        // The largest-folders Refresh starts both the largest-folders scan and an analyzer rescan.
        // It hides itself and disables Full Analyzer with a tooltip until they end.
        refresh->click();
        QVERIFY(f.disk.isScanningLargestDirs());
        QVERIFY(f.disk.isScanningAnalyzer());
        QVERIFY(!refresh->isVisibleTo(&page.view));
        auto *fullAnalyzer = page.view.findChild<PillButton *>(QStringLiteral("fullAnalyzer"));
        QVERIFY(!fullAnalyzer->isEnabled());
        QCOMPARE(fullAnalyzer->toolTip(), "Disabled while a disk scan is in progress.");
        f.settle();
        // Rescanning the largest folders does not republish the breakdown, so its time and every
        // pill's date stay as they were.
        QCOMPARE(f.disk.lastBreakdownScan(), breakdownTime);
        const QList<LastScannedPill *> pills = page.view.findChildren<LastScannedPill *>();
        for (LastScannedPill *pill : pills)
            QCOMPARE(pill->date(), breakdownTime);
        QVERIFY(fullAnalyzer->isEnabled());
    }

    void bothPillsFollowTheBreakdownAsItIsPublished()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        QVERIFY(f.disk.lastBreakdownScan());
        const QDateTime later = f.disk.lastBreakdownScan()->addSecs(90);
        // The clock is moved 90 s past the last breakdown so a newly published breakdown time can
        // be told from the old one.
        f.disk.setClock([later] { return later; });
        QSignalSpy largest(&f.disk, &DiskService::largestDirectoriesChanged);
        f.disk.refreshStorageBreakdown(true);
        f.settle();
        QCOMPARE(f.disk.lastBreakdownScan(), later);
        QCOMPARE(largest.count(), 0); // only the breakdown was published
        for (const char *name : {"storagePill", "largestPill"}) {
            auto *pill = page.view.findChild<LastScannedPill *>(QString::fromLatin1(name));
            QVERIFY(pill);
            QCOMPARE(pill->date(), later);
        }
    }

    void emptyLargestFolderListShowsItsOwnMessage()
    {
        Fixture f;
        // With the only file probed at 0 bytes nothing counts as large, so the list shows its own
        // empty message instead of sample rows.
        f.probe.setSize(f.path("Docs/report.pdf"), 0);
        Page page(f);
        page.show();
        f.settle();
        QVERIFY(!page.view.showsSampleLargeDirs());
        QVERIFY(page.view.directoryRows().isEmpty());
        QVERIFY(visibleLabel(page.view, QStringLiteral("No large folders found")));
    }

    void storageSegments_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<DiskUsage>("disk");
        QTest::addColumn<QList<Segment>>("expected");
        // One million bytes drawn across 1000 px make 1000 bytes one pixel. 600'000 are used and
        // 400'000 are free.
        const DiskUsage million{1'000'000, 600'000, 400'000, QStringLiteral("d")};
        // Width 1000: a share of exactly 0.5 % is not drawn but still counts against System & Other.
        QTest::newRow("share at the threshold") << QList<qint64>{5'000} << million
                                                << QList<Segment>{{Kind::SystemAndOther, -1, 595},
                                                                  {Kind::Available, -1, 400}};
        // 5'001 bytes draw 5.001 px, just over the threshold. System and Other gets the rest of
        // the used space: 600'000 − 5'001 = 594'999 bytes, or 594.999 px.
        QTest::newRow("share above the threshold")
            << QList<qint64>{5'001} << million
            << QList<Segment>{{Kind::Category, 0, 5.001}, {Kind::SystemAndOther, -1, 594.999}, {Kind::Available, -1, 400}};
        // On a 1 GB disk, 5'001 bytes is 0.005 px, below the threshold. Used minus categories
        // leaves 0 for System and Other, so only Available is drawn.
        QTest::newRow("minimum width") << QList<qint64>{5'001} << DiskUsage{1'000'000'000, 5'001, 999'994'999, {}}
                                       << QList<Segment>{{Kind::Available, -1, 999.994999}};
        // The categories add up to 700'000 bytes, more than the 600'000 used, so no System and
        // Other segment appears.
        QTest::newRow("categories above used") << QList<qint64>{400'000, 300'000} << million
                                               << QList<Segment>{{Kind::Category, 0, 400},
                                                                 {Kind::Category, 1, 300},
                                                                 {Kind::Available, -1, 400}};
        QTest::newRow("unreadable volume") << QList<qint64>{5'001} << DiskUsage{0, 0, 0, QStringLiteral("Unknown")}
                                           << QList<Segment>{{Kind::Available, -1, 4}};
    }

    void storageSegments()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(DiskUsage, disk);
        QFETCH(QList<Segment>, expected);
        QList<StorageCategory> categories;
        for (qint64 size : sizes)
            categories.append({QUuid::createUuid(), QStringLiteral("c"), size, QStringLiteral("58a6ff"), {}, {}});
        // All rows lay out at 1000 px.
        const QList<Segment> segments = StorageBar::layout(categories, disk, 1000, false);
        QCOMPARE(segments.size(), expected.size());
        for (qsizetype i = 0; i < segments.size(); ++i) {
            QCOMPARE(segments.at(i).kind, expected.at(i).kind);
            QCOMPARE(segments.at(i).category, expected.at(i).category);
            // Expected widths below StorageBar::MinimumWidth are compared as MinimumWidth, so
            // narrow segments are checked at that floor.
            QCOMPARE(segments.at(i).width, std::max(expected.at(i).width, StorageBar::MinimumWidth));
        }
    }

    void storageTotalsSaturateAndSortStably()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        QList<StorageCategory> huge{{QUuid::createUuid(), QStringLiteral("a"), max, {}, {}, {}},
                                    {QUuid::createUuid(), QStringLiteral("b"), max, {}, {}, {}}};
        // Two maximum-sized categories would overflow if added. The System and Other byte count
        // comes out as 0, never negative.
        QCOMPARE(StorageBar::systemAndOtherBytes(huge, DiskUsage{max, max, 0, {}}), 0);
        const QList<StorageCategory> sorted = StorageBar::sorted(
            {{QUuid::createUuid(), QStringLiteral("x"), 5, {}, {}, {}},
             {QUuid::createUuid(), QStringLiteral("y"), 9, {}, {}, {}},
             {QUuid::createUuid(), QStringLiteral("z"), 5, {}, {}, {}}});
        // Sorting is by size, largest first, and equal sizes keep their input order: x stays ahead
        // of z.
        QCOMPARE(sorted.at(0).name, "y");
        QCOMPARE(sorted.at(1).name, "x");
        QCOMPARE(sorted.at(2).name, "z");
    }

    void openCategory_data()
    {
        QTest::addColumn<QString>("name");
        // Each row is a category name and the folder it should open in the file manager.
        QTest::addColumn<QString>("opened"); // relative to the fixture; empty: the Disk Analyzer is selected
        QTest::newRow("XDG folder") << "Documents" << "Docs";
        QTest::newRow("installed software") << "Applications" << "software";
        QTest::newRow("other name in home") << "Downloads" << "Downloads";
        QTest::newRow("case matters, missing") << "applications" << "";
        QTest::newRow("missing XDG folder") << "Music" << "";
    }

    void openCategory()
    {
        QFETCH(QString, name);
        QFETCH(QString, opened);
        Fixture f;
        Page page(f);
        page.view.openCategory({QUuid::createUuid(), name, 1, QStringLiteral("58a6ff"), {}, {}});
        // A name that maps to no existing folder opens no URL and navigates to the Disk Analyzer
        // instead.
        if (opened.isEmpty()) {
            QVERIFY(f.opener.openedUrls().isEmpty());
            QCOMPARE(f.pages, QStringList{"diskAnalyzer"});
        } else {
            QCOMPARE(f.opener.openedUrls(), QList<QUrl>{FileName::toFileUrl(f.path(opened))});
            QVERIFY(f.pages.isEmpty());
        }
    }

    void summaryCardTexts()
    {
        auto cleanupRow = [](qint64 size, bool safe) {
            CleanupCategory category;
            category.size = size;
            category.safe = safe;
            return category;
        };
        // Only safe categories count: the unsafe 1 GiB row is left out, leaving 2048 bytes, "2.0
        // KB", across 1 category.
        DashboardView::CardText cleanup =
            DashboardView::cleanupCardText({cleanupRow(2048, true), cleanupRow(1 << 30, false)}, false);
        QCOMPARE(cleanup.value, "2.0 KB");
        QCOMPARE(cleanup.subtitle, "across 1 categories");
        cleanup = DashboardView::cleanupCardText({cleanupRow(0, true)}, false);
        QCOMPARE(cleanup.value, "0 B");
        QCOMPARE(cleanup.subtitle, "Nothing to clean");
        QCOMPARE(cleanup.subtitleColor, QColor(0x8b, 0x94, 0x9e));

        // Each group of three copies has two to spare, so two groups give 4 spare copies of 1024
        // bytes, 4096 bytes or "4.0 KB".
        DashboardView::CardText duplicates = DashboardView::duplicatesCardText({group(1024, 3), group(1024, 3)}, false);
        QCOMPARE(duplicates.value, "4");
        QCOMPARE(duplicates.subtitle, "4.0 KB recoverable");
        QCOMPARE(DashboardView::duplicatesCardText({group(1024, 0)}, false).subtitle, "No duplicates");
        const qint64 max = std::numeric_limits<qint64>::max();
        // Spare bytes from maximum-sized groups exceed qint64, and the subtitle must still not
        // come out negative.
        QVERIFY(!DashboardView::duplicatesCardText({group(max, 3), group(max, 2)}, false).subtitle.startsWith(u'-'));
        // While a scan runs with no groups yet, the card shows a dash and "Scanning…".
        QCOMPARE(DashboardView::duplicatesCardText({}, true).value, "—");
        QCOMPARE(DashboardView::duplicatesCardText({}, true).subtitle, "Scanning…");

        QCOMPARE(DashboardView::ghostCardText({}, false).subtitle, "None found");
        QCOMPARE(DashboardView::appsCardText(0, false).subtitle, "Flatpak apps and AppImages");
        QCOMPARE(DashboardView::appsCardText(0, false).value, "0");
    }

    void ghostFilesCardAsksForTheGhostTabBeforeNavigating()
    {
        Fixture f;
        Page page(f);
        bool flagWhenNavigating = false;
        // The flag is read at the moment the Navigate notification is posted, so it must be set
        // before navigation, not after.
        QObject::connect(&NotificationCenter::instance(), &NotificationCenter::posted, &page.view,
                         [&](const QString &name) {
                             if (name == NotificationNames::Navigate)
                                 flagWhenNavigating = f.apps.openOnGhostsTab();
                         });
        page.view.summaryCard(DashboardView::Summary::Apps)->click();
        // The Apps card goes to the same page but does not ask for the ghost tab.
        QVERIFY(!f.apps.openOnGhostsTab());
        page.view.summaryCard(DashboardView::Summary::GhostFiles)->click();
        QVERIFY(flagWhenNavigating);
        QCOMPARE(f.pages, (QStringList{"appManager", "appManager"}));
        page.view.summaryCard(DashboardView::Summary::Cleanup)->click();
        page.view.summaryCard(DashboardView::Summary::Duplicates)->click();
        QCOMPARE(f.pages.mid(2), (QStringList{"cleanup", "duplicates"}));
        QCOMPARE(page.view.summaryCard(DashboardView::Summary::Cleanup)->toolTip(), "View Cleanup Available");
    }

    void topDuplicatesRankByRecoverableBytes()
    {
        // Wasted bytes: 3 × 2 = 6, 10, 1, 10, 4, 0.
        const QList<DuplicateFileGroup> groups{group(2, 4, "a"), group(5, 3, "b"), group(1, 2, "c"),
                                               group(10, 2, "d"), group(2, 3, "e"), group(100, 1, "f")};
        const QList<DuplicateFileGroup> top = DashboardView::topDuplicateGroups(groups);
        QStringList order;
        for (const DuplicateFileGroup &g : top)
            order.append(DuplicateRow::titleText(g));
        QCOMPARE(order, (QStringList{"b", "d", "a", "e"}));
        QCOMPARE(DashboardView::topDuplicateGroups(groups.mid(0, 4)).size(), 4);
        QCOMPARE(DuplicateRow::detailText(group(1'048'576, 3)), "3 copies · 2.0 MB recoverable");
        // Percentages are truncated, not rounded: 0.999 shows as "99%".
        QCOMPARE(DashboardView::percentText(0.999), "99%");
        QCOMPARE(DashboardView::percentText(0), "0%");

        // A group with no files has no name to show and no copy to reveal.
        DuplicateRow empty(group(10, 0));
        QCOMPARE(DuplicateRow::titleText(empty.group()), "Unknown");
        QVERIFY(!empty.revealButton()->isEnabled());
    }

    // Recoverable is disk space: sparse copies count their blocks, a copy whose other name keeps its blocks none.
    void topDuplicatesRankByDiskSpace()
    {
        // The sparse group saves its 1 MiB of blocks, not its 2048 MiB size. dense saves 10 MiB.
        // linked reads 16 MB, two copies of 8 MiB. Together they make the card's 1 + 10 + 16 = 27
        // MB.
        const qint64 mib = 1 << 20;
        DuplicateFileGroup linked = group(8 * mib, 3, "linked");
        linked.files[2].links = 2;
        const QList<DuplicateFileGroup> groups{group(2048 * mib, 2, "sparse", mib), group(10 * mib, 2, "dense"), linked};
        QStringList order;
        for (const DuplicateFileGroup &g : DashboardView::topDuplicateGroups(groups))
            order.append(DuplicateRow::titleText(g));
        QCOMPARE(order, (QStringList{"linked", "dense", "sparse"}));
        QCOMPARE(DuplicateRow::detailText(groups.at(0)), "2 copies · 1.0 MB recoverable");
        QCOMPARE(DuplicateRow::detailText(linked), "3 copies · 16 MB recoverable");
        QCOMPARE(DashboardView::duplicatesCardText(groups, false).subtitle, "27 MB recoverable");
    }

    // Copies a link led to outside the scanned folders are no copies to spare: the card counts and ranks only what
    // a marking by rule could move.
    void duplicateFiguresCountOnlyCopiesInTheScannedFolders()
    {
        DuplicateFileGroup mixed = group(1024, 3, "mixed");
        mixed.files[0].outside = true;
        DuplicateFileGroup outside = group(1 << 20, 2, "outside");
        for (DuplicateFileEntry &file : outside.files)
            file.outside = true;
        // mixed keeps two copies inside the scanned folders, so one copy of 1024 bytes is spare.
        // outside has none inside and adds nothing.
        const DashboardView::CardText card = DashboardView::duplicatesCardText({mixed, outside}, false);
        QCOMPARE(card.value, "1");
        QCOMPARE(card.subtitle, "1.0 KB recoverable");
        const QList<DuplicateFileGroup> top = DashboardView::topDuplicateGroups({outside, mixed});
        // A group whose copies all lie outside is dropped from the ranking, so only mixed remains.
        QCOMPARE(top.size(), 1);
        QCOMPARE(DuplicateRow::titleText(top.first()), "mixed");
        QCOMPARE(DashboardView::duplicatesCardText({outside}, false).subtitle, "No duplicates");
    }

    void duplicateRowActions()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        QCOMPARE(page.view.duplicateRows().size(), 1);
        DuplicateRow *row = page.view.duplicateRows().first();
        const QList<DuplicateFileEntry> files = row->group().files;
        row->revealButton()->click();
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{files.first().path}});
        QMenu *menu = page.view.duplicateMenu(row->group());
        // The fixture's group has two copies, listed after the separator and numbered from 1.
        QCOMPARE(menuTexts(menu), (QStringList{"Review All Copies", "Reveal First Copy in File Manager",
                                                "Open First Copy", "-", "Reveal Copy 1", "Reveal Copy 2"}));
        // "Reveal Copy 2" reveals files.at(1), the second file.
        menu->actions().last()->trigger();
        QCOMPARE(f.viewer.revealedPaths().last(), QStringList{files.at(1).path});
        // duplicateMenu returns a menu the test deletes itself.
        delete menu;
        QVERIFY(page.view.findChild<PillButton *>(QStringLiteral("reviewAll"))->isEnabled());
    }

    void drillDownShowsOnlyTheNewestLoad()
    {
        Fixture f;
        f.tree.file("big/one/a.bin", 1);
        f.tree.file("big/two/b.bin", 1);
        f.tree.file("slow/x.bin", 1);
        f.probe.setSize(f.path("big/one"), 300);
        f.probe.setSize(f.path("big/two"), 200);
        f.probe.setSize(f.path("big/two/b.bin"), 200);
        f.probe.setBlocking(f.path("slow/x.bin"));
        Page page(f);

        // The first load is still measuring when the second starts: only the second applies.
        QSignalSpy finished(&page.view, &DashboardView::drillFinished);
        // The slow folder's file blocks in the probe, so this first load stays open until it is
        // replaced.
        page.view.drillInto(dir(f.path("slow")));
        QTRY_COMPARE_WITH_TIMEOUT(
            ProcessRegistry::instance().runningCount(DiskService::probeContextName(DiskService::ProbeContext::Generic)),
            1, Timeout);
        // The second drill starts while the first still measures. The crumbs append "big" after
        // "slow", but only the second load's rows are applied.
        page.view.drillInto(dir(f.path("big")));
        QVERIFY(page.view.isDrilling());
        QCOMPARE(names(page.view.drillPath()), (QStringList{"slow", "big"}));
        QVERIFY(finished.wait(Timeout));
        // Rows are ordered by probed size: one at 300 bytes before two at 200 bytes.
        QCOMPARE(names(page.view.displayedDirs()), (QStringList{"one", "two"}));
        QVERIFY(!page.view.isDrilling());
        // No second drillFinished arrives within 300 ms, so the replaced load never reports.
        QVERIFY(!finished.wait(300)); // the stopped load is dropped
        QCOMPARE(finished.size(), 1);

        // The last crumb reloads its level; until then the old rows stay, dimmed and inert.
        page.view.goToCrumb(1);
        QVERIFY(page.view.isDrilling());
        QVERIFY(!page.view.directoryRows().isEmpty());
        for (DirectoryRow *row : page.view.directoryRows())
            QVERIFY(!row->isEnabled());
        for (PillButton *crumb : page.view.crumbButtons())
            QVERIFY(crumb->isEnabled());
        QVERIFY(finished.wait(Timeout));
        for (DirectoryRow *row : page.view.directoryRows())
            QVERIFY(row->isEnabled());

        // A row tap goes one level down.
        page.view.directoryRows().at(1)->click();
        QCOMPARE(names(page.view.drillPath()), (QStringList{"slow", "big", "two"}));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(names(page.view.displayedDirs()), QStringList{"b.bin"});
    }

    void topDuringALoadEndsOnlyThatLoadsProbes()
    {
        Fixture f;
        f.tree.file("slow/x.bin", 1);
        f.tree.file("other/y.bin", 1);
        f.probe.setBlocking(f.path("slow/x.bin"));
        f.probe.setBlocking(f.path("other/y.bin"));
        const QString generic = DiskService::probeContextName(DiskService::ProbeContext::Generic);
        const quint64 otherJob = ProcessRegistry::newJobToken();
        // A second Generic probe with its own job token runs on another thread. It stands for
        // probes that are not the drill's and must survive its reset.
        std::thread other([&] { f.disk.duSize(f.path("other/y.bin"), DiskService::ProbeContext::Generic, otherJob); });
        Page page(f);
        page.view.drillInto(dir(f.path("slow")));
        // Two Generic probes are running: the drill's blocked probe and the other thread's.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessRegistry::instance().runningCount(generic), 2, Timeout);
        page.view.resetDrill();
        QVERIFY(page.view.drillPath().isEmpty());
        QVERIFY(!page.view.isDrilling());
        // Reset returns to the top level and shows the largest folders again.
        QCOMPARE(names(page.view.displayedDirs()), names(page.view.largeDirs()));
        // Only the drill's probe ends, leaving the other thread's probe as the single one running.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessRegistry::instance().runningCount(generic), 1, Timeout);
        // The other probe is cancelled by its token so the thread can finish and be joined.
        f.disk.cancelProbes(DiskService::ProbeContext::Generic, otherJob);
        other.join();
    }

    void vanishedFolderLoadsAnEmptyLevel()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        QSignalSpy finished(&page.view, &DashboardView::drillFinished);
        // A folder that does not exist loads as an empty level rather than as an error.
        page.view.drillInto(dir(f.path("gone")));
        QVERIFY(finished.wait(Timeout));
        QVERIFY(page.view.directoryRows().isEmpty());
        QVERIFY(visibleLabel(page.view, QStringLiteral("No subdirectories found")));
        QCOMPARE(page.view.crumbButtons().size(), 3); // Top, "gone", the file manager
    }

    void directoryRowActions()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        DirectoryRow *row = page.view.directoryRows().first();
        const LargeDirectory entry = row->entry();
        QCOMPARE(DirectoryRow::iconName(entry), "folder.fill");
        QCOMPARE(DirectoryRow::iconName(dir(QStringLiteral("/x/Tool.app"))), "app.fill");
        // The first row is the largest, so its bar fills the whole width.
        QCOMPARE(row->barFraction(), 1.0);
        row->revealButton()->click();
        QCOMPARE(f.opener.openedUrls(), QList<QUrl>{FileName::toFileUrl(entry.path)});
        QMenu *menu = page.view.directoryMenu(entry);
        QCOMPARE(menuTexts(menu), (QStringList{"Drill Into", "Reveal in File Manager", "Open in Disk Analyzer",
                                                "Copy Path", "-", "Open in Terminal"}));
        menu->actions().at(1)->trigger();
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{entry.path}});
        menu->actions().at(2)->trigger();
        QCOMPARE(f.pages, QStringList{"diskAnalyzer"});
        delete menu;
        // The path holds quotes and an apostrophe. Copy Path must put it on the clipboard
        // unchanged.
        const QString quoted = QStringLiteral("/tmp/it's \"quoted\"");
        page.view.copyPath(dir(quoted));
        QCOMPARE(QApplication::clipboard()->text(), quoted);
    }

    void quickActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::newRow("Clean Caches") << "Clean Caches" << "cleanup";
        QTest::newRow("Large Files") << "Large Files" << "diskAnalyzer";
        QTest::newRow("Empty Folders") << "Empty Folders" << "cleanup";
        QTest::newRow("Bulk Rename") << "Bulk Rename" << "bulkRename";
        QTest::newRow("Auto Organize") << "Auto Organize" << "organizer";
        QTest::newRow("Old Downloads") << "Old Downloads" << "cleanup";
        QTest::newRow("Find Duplicates") << "Find Duplicates" << "duplicates";
        QTest::newRow("Analyze Disk") << "Analyze Disk" << "diskAnalyzer";
        // Names are matched case-sensitively, so a lowercase name navigates nowhere.
        QTest::newRow("unknown") << "clean caches" << "";
    }

    void quickActions()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        Fixture f;
        Page dashboard(f);
        dashboard.view.performQuickAction({QUuid::createUuid(), name, {}});
        QCOMPARE(f.pages, page.isEmpty() ? QStringList{} : QStringList{page});
    }

    void everyControlIsNamedAndReachable()
    {
        Fixture f;
        Page page(f);
        page.show();
        f.settle();
        // Drilling first puts the crumb buttons and drilled rows on the page too, before every
        // button is checked.
        page.view.drillInto(page.view.directoryRows().first()->entry());
        QTRY_VERIFY_WITH_TIMEOUT(!page.view.isDrilling(), Timeout);
        const QList<QAbstractButton *> buttons = page.view.findChildren<QAbstractButton *>();
        QVERIFY(buttons.size() > 15);
        for (QAbstractButton *button : buttons) {
            // Every button needs an accessible name or visible text, and any failure message shows
            // its tooltip.
            QVERIFY2(!button->accessibleName().isEmpty() || !button->text().isEmpty(),
                     qPrintable(button->toolTip()));
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
        }
        QCOMPARE(QuickAction::defaultList().size(), 6);
        QCOMPARE(page.view.quickActions().first().name, "Clean Caches");
    }
};

QUILLMERE_TEST(DashboardViewTest)

#include "tst_DashboardView.moc"
