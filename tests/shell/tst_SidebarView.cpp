/*
 * Exercises the sidebar's disk card and its page rows. Each SidebarView starts from a given
 * DiskUsage. Tests either replace the disk read with a counting lambda through setUsageReader or
 * rely on FakeHomeDisk, and then wait with QTRY until isRefreshingDisk clears. A refresh-button
 * click and the Rescan notification each start a read, and window activation may start one too.
 * The final tests cover the duplicate badge and its spoken name, the selection signal and the
 * history tooltip.
 */
#include "FakeHomeDisk.h"
#include "TestRegistry.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "shell/SidebarButton.h"
#include "shell/SidebarView.h"
#include "shell/UsageBar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>

class SidebarViewTest : public QObject
{
    Q_OBJECT

private:
    // Derives the used figure as total minus available, so usage(1000, 500) gives 500 used and 500
    // free.
    static DiskUsage usage(qint64 total, qint64 available, const QString &name = QStringLiteral("Data"))
    {
        return DiskUsage{total, total - available, available, name};
    }

private Q_SLOTS:
    // The alarm turns on only above 0.85: 850 of 1000 leaves it off and 851 of 1000 turns it on,
    // while a zero total gives a fraction of 0.
    void barColourAndFraction_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("exactly 0.85 stays blue") << qint64(850) << qint64(1000) << 0.85 << false;
        QTest::newRow("0.851 turns red") << qint64(851) << qint64(1000) << 0.851 << true;
        QTest::newRow("empty volume") << qint64(0) << qint64(1000) << 0.0 << false;
        QTest::newRow("unreadable volume") << qint64(0) << qint64(0) << 0.0 << false;
    }
    void barColourAndFraction()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, total);
        QFETCH(double, fraction);
        QFETCH(bool, alarm);
        UsageBar bar;
        bar.setUsage(used, total);
        QCOMPARE(bar.fraction(), fraction);
        QCOMPARE(bar.isAlarm(), alarm);
    }

    void unreadableVolumeShowsZeros()
    {
        // An all-zero usage still prints its sizes, as 0 B.
        SidebarView sidebar(DiskUsage{0, 0, 0, QStringLiteral("Unknown")});
        QCOMPARE(sidebar.volumeLabel()->text(), QStringLiteral("Unknown"));
        QCOMPARE(sidebar.usedLabel()->text(), QStringLiteral("0 B used"));
        QCOMPARE(sidebar.freeLabel()->text(), QStringLiteral("0 B free"));
    }

    // A disk's label may hold any byte its file system allows: it shows on the card's one line.
    void aVolumeLabelShowsOnOneLine()
    {
        // The newline and the tab must each be replaced by one visible character, so the label
        // stays on a single line.
        SidebarView sidebar(usage(1000, 500, QStringLiteral("USB\nstick\t2")));
        QCOMPARE(sidebar.volumeLabel()->text(), QStringLiteral("USB\u23CEstick\u21E52"));
    }

    void refreshShowsSpinnerThenNewUsage()
    {
        SidebarView sidebar(usage(1000, 500));
        sidebar.show();
        std::atomic<int> reads{0};
        sidebar.setUsageReader([&reads] {
            ++reads;
            return DiskUsage{2048, 1024, 1024, QStringLiteral("Fresh")};
        });
        QTest::mouseClick(sidebar.refreshButton(), Qt::LeftButton);
        // While the read is pending, the spinner takes the refresh button's place, and the button
        // comes back once the read ends.
        QVERIFY(sidebar.isRefreshingDisk());
        QVERIFY(!sidebar.refreshButton()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar.isRefreshingDisk(), 5000);
        // Showing may activate the window, which refreshes too.
        QVERIFY(reads.load() >= 1);
        QCOMPARE(sidebar.volumeLabel()->text(), QStringLiteral("Fresh"));
        // A read reporting 1024 used bytes prints as 1.0 KB, so sizes are shown in units of 1024.
        QCOMPARE(sidebar.usedLabel()->text(), QStringLiteral("1.0 KB used"));
        QVERIFY(sidebar.refreshButton()->isVisible());
    }

    // Unless told otherwise, the sidebar reads the disk that holds the home, not the system's.
    void readsTheDiskThatHoldsTheHome()
    {
        // 549,755,813,888 bytes is 512 × 1024³, which the labels show as 512 GB used with 0 B
        // free.
        const FakeHomeDisk full(549'755'813'888, 0);
        SidebarView sidebar(usage(1000, 500));
        sidebar.setMinimumRefreshMs(0);
        QTest::mouseClick(sidebar.refreshButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar.isRefreshingDisk(), 5000);
        QCOMPARE(sidebar.volumeLabel()->text(), QStringLiteral("Home"));
        QCOMPARE(sidebar.usedLabel()->text(), QStringLiteral("512 GB used"));
        QCOMPARE(sidebar.freeLabel()->text(), QStringLiteral("0 B free"));
    }

    void rescanNotificationRefreshes()
    {
        SidebarView sidebar(usage(1000, 500));
        sidebar.setMinimumRefreshMs(0);
        std::atomic<int> reads{0};
        sidebar.setUsageReader([&reads] {
            ++reads;
            return DiskUsage{};
        });
        // Rescan must start one read and OpenSettings must start none, so the count is exactly 1.
        NotificationCenter::instance().post(QString(NotificationNames::Rescan));
        NotificationCenter::instance().post(QString(NotificationNames::OpenSettings));
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar.isRefreshingDisk(), 5000);
        QCOMPARE(reads.load(), 1);
    }

    // Showing starts the refresh timer and hiding stops it, and no read may happen within 50 ms of
    // appearing.
    void appearingStartsOneTimerAndReadsNothing()
    {
        SidebarView sidebar(usage(1000, 500));
        std::atomic<int> reads{0};
        sidebar.setUsageReader([&reads] {
            ++reads;
            return DiskUsage{};
        });
        sidebar.show();
        QVERIFY(sidebar.isRefreshTimerRunning());
        sidebar.hide();
        QVERIFY(!sidebar.isRefreshTimerRunning());
        sidebar.show();
        QVERIFY(sidebar.isRefreshTimerRunning());
        // At most one QTimer child, so showing the sidebar again does not add timers.
        QCOMPARE(sidebar.findChildren<QTimer *>().size() <= 1, true);
        QTest::qWait(50);
        QCOMPARE(reads.load(), 0);
    }

    void duplicatesBadgeShowsRealCount()
    {
        SidebarView sidebar(usage(1000, 500));
        QVERIFY(sidebar.button(SidebarItem::Duplicates)->badgeText().isEmpty());
        // Counts are grouped with commas, so 1247 becomes 1,247, and the accessible name uses copy
        // or copies by count; zero clears both the badge and the count.
        sidebar.setDuplicateCopyCount(1247);
        QCOMPARE(sidebar.button(SidebarItem::Duplicates)->badgeText(), QStringLiteral("1,247"));
        // A screen reader hears the count with the row's title.
        QCOMPARE(sidebar.button(SidebarItem::Duplicates)->accessibleName(), QStringLiteral("Duplicates, 1,247 copies"));
        sidebar.setDuplicateCopyCount(1);
        QCOMPARE(sidebar.button(SidebarItem::Duplicates)->accessibleName(), QStringLiteral("Duplicates, 1 copy"));
        sidebar.setDuplicateCopyCount(0);
        QVERIFY(sidebar.button(SidebarItem::Duplicates)->badgeText().isEmpty());
        QCOMPARE(sidebar.button(SidebarItem::Duplicates)->accessibleName(), QStringLiteral("Duplicates"));
        QVERIFY(sidebar.button(SidebarItem::Search)->badgeText().isEmpty());
    }

    void rowsSelectAndNameTheirSymbols()
    {
        SidebarView sidebar(usage(1000, 500));
        QSignalSpy selected(&sidebar, &SidebarView::itemSelected);
        QTest::mouseClick(sidebar.button(SidebarItem::Cleanup), Qt::LeftButton);
        // Clicking a row that is already selected still emits itemSelected, so two clicks give two
        // signals.
        QTest::mouseClick(sidebar.button(SidebarItem::Cleanup), Qt::LeftButton);
        QCOMPARE(selected.size(), 2);
        QVERIFY(sidebar.button(SidebarItem::Cleanup)->isSelected());
        QVERIFY(!sidebar.button(SidebarItem::Dashboard)->isSelected());
        QCOMPARE(SidebarButton::symbolName(SidebarItem::AppManager), QStringLiteral("app.badge.checkmark"));
        // The history button's tooltip carries its shortcut in parentheses after the title.
        QCOMPARE(sidebar.findChild<QAbstractButton *>("historyButton")->toolTip(),
                 QStringLiteral("Activity History (Ctrl+Shift+Y)"));
    }
};

QUILLMERE_TEST(SidebarViewTest)
#include "tst_SidebarView.moc"
