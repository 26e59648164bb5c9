#pragma once

// The Dashboard, the landing page: it starts the program's other scans once its cards are first drawn (each only
// when its own guard allows), so the window's first frame never waits for a CPU they hold, and lays out the cards
// that sum up their published results: the summary row, the storage card, the largest directories with their
// drill-down, the top duplicates and the quick actions. It changes pages only through the "Quillmere.navigate"
// notification. Built afresh each time the page is shown, so the drill-down and the disk reading start over; the
// services live on. GUI thread.

#include "dashboard/LargestDirectoriesCard.h"
#include "dashboard/QuickActionsCard.h"
#include "dashboard/StorageCard.h"
#include "dashboard/SummaryRow.h"
#include "dashboard/TopDuplicatesCard.h"
#include "foundation/PageCommands.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class AppService;
class CleanupViewModel;
class DirectoryRow;
class DiskService;
class DuplicateRow;
class DuplicateService;
class FDAService;
class PillButton;
class QMenu;
class StorageBar;
class SummaryCard;

class DashboardView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    static constexpr int TickIntervalMs = 30'000;

    // Over the shared services.
    explicit DashboardView(QWidget *parent = nullptr);
    // All must outlive the page.
    DashboardView(DiskService &disk, DuplicateService &duplicates, AppService &apps, CleanupViewModel &cleanup,
                  FDAService &fda, QWidget *parent = nullptr);

    QDateTime tickClock() const { return m_tickClock; }

    // Asks the shell for another page by its key ("diskAnalyzer", "cleanup", ...).
    void navigate(const QString &pageKey);

    // Runs once per page built, right after its cards are first drawn.
    void onAppearRefresh();
    // onAppearRefresh has run.
    bool hasStartedScans() const { return m_scansStarted; }
    void startGhostScanAfterApps(bool loading);
    void updateTickClock();
    // Ctrl+R: the three disk results recomputed regardless of their age, and "Quillmere.rescan" posted.
    void refreshAll();
    void rescan() override { refreshAll(); }
    void selectFirst() override;

    // The cards' own members under the page's name.
    using Summary = SummaryRow::Summary;
    using CardText = SummaryRow::CardText;
    static DiskUsage placeholderDisk() { return StorageCard::placeholderDisk(); }
    static CardText cleanupCardText(const QList<CleanupCategory> &categories, bool busy)
    {
        return SummaryRow::cleanupCardText(categories, busy);
    }
    static CardText duplicatesCardText(const QList<DuplicateFileGroup> &groups, bool busy)
    {
        return SummaryRow::duplicatesCardText(groups, busy);
    }
    static CardText ghostCardText(const QList<GhostApp> &ghosts, bool busy)
    {
        return SummaryRow::ghostCardText(ghosts, busy);
    }
    static CardText appsCardText(qsizetype apps, bool busy) { return SummaryRow::appsCardText(apps, busy); }
    static QList<DuplicateFileGroup> topDuplicateGroups(const QList<DuplicateFileGroup> &groups)
    {
        return TopDuplicatesCard::topDuplicateGroups(groups);
    }
    static QString percentText(double progress) { return TopDuplicatesCard::percentText(progress); }

    SummaryCard *summaryCard(Summary which) const { return m_summaryRow->summaryCard(which); }
    DiskUsage disk() const { return m_storageCard->disk(); }
    StorageBar *storageBar() const { return m_storageCard->storageBar(); }
    void openCategory(const StorageCategory &category) { m_storageCard->openCategory(category); }
    QList<LargeDirectory> largeDirs() const { return m_largestCard->largeDirs(); }
    bool showsSampleLargeDirs() const { return m_largestCard->showsSampleLargeDirs(); }
    QList<LargeDirectory> displayedDirs() const { return m_largestCard->displayedDirs(); }
    QList<LargeDirectory> drillPath() const { return m_largestCard->drillPath(); }
    bool isDrilling() const { return m_largestCard->isDrilling(); }
    void drillInto(const LargeDirectory &dir) { m_largestCard->drillInto(dir); }
    void goToCrumb(int index) { m_largestCard->goToCrumb(index); }
    void resetDrill() { m_largestCard->resetDrill(); }
    void copyPath(const LargeDirectory &dir) { m_largestCard->copyPath(dir); }
    QMenu *directoryMenu(const LargeDirectory &dir, QWidget *parent = nullptr)
    {
        return m_largestCard->directoryMenu(dir, parent);
    }
    QList<DirectoryRow *> directoryRows() const { return m_largestCard->directoryRows(); }
    QList<PillButton *> crumbButtons() const { return m_largestCard->crumbButtons(); }
    QMenu *duplicateMenu(const DuplicateFileGroup &group, QWidget *parent = nullptr)
    {
        return m_duplicatesCard->duplicateMenu(group, parent);
    }
    QList<DuplicateRow *> duplicateRows() const { return m_duplicatesCard->duplicateRows(); }
    QList<QuickAction> quickActions() const { return m_quickActionsCard->quickActions(); }
    void performQuickAction(const QuickAction &action) { m_quickActionsCard->performQuickAction(action); }

Q_SIGNALS:
    // onAppearRefresh has started the scans.
    void scansStarted();
    // A drill load of the largest-directories card came back and was applied.
    void drillFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Which of the page's scans onAppearRefresh starts, as things are now.
    struct Plan
    {
        bool storage = false;
        bool largest = false;
        bool duplicates = false;
        bool cleanup = false;
        bool apps = false;
        bool ghosts = false;
    };
    Plan plan() const;
    void showStarting(const Plan &plan);
    void build();

    DiskService &m_diskService;
    DuplicateService &m_duplicates;
    AppService &m_apps;
    CleanupViewModel &m_cleanup;
    FDAService &m_fda;

    QDateTime m_tickClock;
    QTimer m_tickTimer;
    bool m_appeared = false;
    bool m_scansQueued = false;
    bool m_scansStarted = false;

    SummaryRow *m_summaryRow = nullptr;
    StorageCard *m_storageCard = nullptr;
    LargestDirectoriesCard *m_largestCard = nullptr;
    TopDuplicatesCard *m_duplicatesCard = nullptr;
    QuickActionsCard *m_quickActionsCard = nullptr;
};
