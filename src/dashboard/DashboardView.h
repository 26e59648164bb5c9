#pragma once

// The Dashboard, the landing page: it starts the program's other scans when shown (each only when its own
// guard allows) and sums up their published results in cards: four summary cards, the storage card, the
// largest directories with a drill-down, the top duplicates and the quick actions. It changes pages only
// through the "Quillmere.navigate" notification. Built afresh each time the page is shown, so the drill-down
// and the volume reading start over; the services live on. GUI thread.

#include "dashboard/QuickAction.h"
#include "apps/GhostApp.h"
#include "cleanup/CleanupCategory.h"
#include "duplicates/DuplicateFileGroup.h"
#include "foundation/DiskUsage.h"
#include "foundation/LargeDirectory.h"
#include "foundation/PageCommands.h"
#include "foundation/StorageCategory.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

class ActivitySpinner;
class AppService;
class CleanupViewModel;
class DashboardCard;
class DirectoryRow;
class DiskService;
class DuplicateRow;
class DuplicateService;
class ElidedLabel;
class FDAService;
class LastScannedPill;
class PillButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QVBoxLayout;
class StorageBar;
class SummaryCard;

class DashboardView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    static constexpr int TickIntervalMs = 30'000;
    static constexpr qsizetype TopDuplicateLimit = 4;

    enum class Summary { Cleanup, Duplicates, GhostFiles, Apps };

    // Over the shared services.
    explicit DashboardView(QWidget *parent = nullptr);
    // All must outlive the page.
    DashboardView(DiskService &disk, DuplicateService &duplicates, AppService &apps, CleanupViewModel &cleanup,
                  FDAService &fda, QWidget *parent = nullptr);
    ~DashboardView() override;

    // The stand-in volume until the first appearance reads the real one.
    static DiskUsage placeholderDisk();
    static const QList<StorageCategory> &sampleCategories();
    static const QList<LargeDirectory> &sampleLargeDirs();

    DiskUsage disk() const { return m_disk; }
    QList<LargeDirectory> drillPath() const { return m_drillPath; }
    QList<LargeDirectory> drillChildren() const { return m_drillChildren; }
    bool isDrilling() const { return m_isDrilling; }
    QDateTime tickClock() const { return m_tickClock; }
    QList<QuickAction> quickActions() const { return m_quickActions; }

    // The breakdown, or the stand-in rows until the first one is published.
    QList<StorageCategory> categories() const;
    bool showsSampleCategories() const;
    // The largest folders, or the stand-in rows until the first list is published (which may be empty).
    QList<LargeDirectory> largeDirs() const;
    bool showsSampleLargeDirs() const;
    // What the largest-directories card lists: the loaded level while drilled, else largeDirs().
    QList<LargeDirectory> displayedDirs() const;

    // Asks the shell for another page by its key ("diskAnalyzer", "cleanup", ...).
    void navigate(const QString &pageKey);
    void navigateFromCard(const std::function<void()> &before, const QString &pageKey);

    // Runs once per page built, on its first appearance.
    void onAppearRefresh();
    void startGhostScanAfterApps(bool loading);
    void updateTickClock();
    // Ctrl+R: the three disk results recomputed regardless of their age, and "Quillmere.rescan" posted.
    void refreshAll();
    void rescan() override { refreshAll(); }
    void selectFirst() override;

    // The drill-down of the largest-directories card. Every load has its own probe job; only the newest
    // one applies, and Top, a newer load and leaving the page end the pending one's probes.
    void drillInto(const LargeDirectory &dir);
    void goToCrumb(int index);
    void resetDrill();
    void revealDirectory(const LargeDirectory &dir);
    void copyPath(const LargeDirectory &dir);

    // The folders a breakdown row stands for, in the order they are tried.
    QStringList categoryFolders(const QString &name) const;
    // Opens the first of the row's folders that exists, else the Disk Analyzer.
    void openCategory(const StorageCategory &category);
    void performQuickAction(const QuickAction &action);
    void scanAgain();

    // What a summary card shows; busy cards show "—" and "Scanning…".
    struct CardText {
        QString value;
        QString subtitle;
        QColor subtitleColor;
    };
    static CardText cleanupCardText(const QList<CleanupCategory> &categories, bool busy);
    static CardText duplicatesCardText(const QList<DuplicateFileGroup> &groups, bool busy);
    static CardText ghostCardText(const QList<GhostApp> &ghosts, bool busy);
    static CardText appsCardText(qsizetype apps, bool busy);

    // Largest recoverable bytes first, equal ones in their given order; at most four.
    static QList<DuplicateFileGroup> topDuplicateGroups(const QList<DuplicateFileGroup> &groups);
    // "99%" for 0.999: the whole part.
    static QString percentText(double progress);

    QMenu *directoryMenu(const LargeDirectory &dir, QWidget *parent = nullptr);
    QMenu *duplicateMenu(const DuplicateFileGroup &group, QWidget *parent = nullptr);

    // Exposed for tests.
    SummaryCard *summaryCard(Summary which) const;
    StorageBar *storageBar() const { return m_storageBar; }
    QList<DirectoryRow *> directoryRows() const;
    QList<DuplicateRow *> duplicateRows() const;
    QList<PillButton *> crumbButtons() const { return m_crumbButtons; }

Q_SIGNALS:
    // A drill load came back and was applied.
    void drillFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildSummaryRow();
    QWidget *buildStorageCard();
    QWidget *buildLargestCard();
    QWidget *buildDuplicatesCard();
    QWidget *buildQuickActionsCard();

    void refreshSummary();
    void refreshStorage();
    void refreshLargest();
    void refreshCrumbs();
    void rebuildDirectoryRows();
    void refreshDuplicates();
    void refreshDuplicateProgress();
    void rebuildDuplicateRows();

    void startDrillLoad(const QString &path);
    void finishDrill(quint64 job, const QList<LargeDirectory> &children);
    void abandonDrill();
    void showMenu(QMenu *menu, const QPoint &globalPos);

    DiskService &m_diskService;
    DuplicateService &m_duplicates;
    AppService &m_apps;
    CleanupViewModel &m_cleanup;
    FDAService &m_fda;

    DiskUsage m_disk;
    QList<LargeDirectory> m_drillPath;
    QList<LargeDirectory> m_drillChildren;
    bool m_isDrilling = false;
    QDateTime m_tickClock;
    QTimer m_tickTimer;
    QList<QuickAction> m_quickActions;
    QList<DuplicateFileGroup> m_topGroups;
    bool m_appeared = false;
    quint64 m_drillJob = 0;

    QList<SummaryCard *> m_summaryCards;

    QWidget *m_storageScanning = nullptr;
    LastScannedPill *m_storagePill = nullptr;
    PillButton *m_storageRefresh = nullptr;
    PillButton *m_viewDetails = nullptr;
    StorageBar *m_storageBar = nullptr;
    QLabel *m_usedText = nullptr;
    QLabel *m_availableText = nullptr;
    QLabel *m_totalText = nullptr;

    QWidget *m_largestScanning = nullptr;
    LastScannedPill *m_largestPill = nullptr;
    PillButton *m_largestRefresh = nullptr;
    PillButton *m_fullAnalyzer = nullptr;
    QWidget *m_crumbBar = nullptr;
    QHBoxLayout *m_crumbRow = nullptr;
    QList<QWidget *> m_crumbParts;
    QList<PillButton *> m_crumbButtons;
    QWidget *m_drillStatus = nullptr;
    QWidget *m_updateBanner = nullptr;
    QWidget *m_directoryList = nullptr;
    QVBoxLayout *m_directoryColumn = nullptr;
    QList<QWidget *> m_directoryParts;
    QString m_directoryRowsKey;
    QLabel *m_directoryEmpty = nullptr;

    QWidget *m_duplicateProgress = nullptr;
    QLabel *m_headerPercent = nullptr;
    PillButton *m_reviewAll = nullptr;
    QWidget *m_duplicateScanning = nullptr;
    QLabel *m_scanningPercent = nullptr;
    QProgressBar *m_duplicateBar = nullptr;
    ElidedLabel *m_duplicatePath = nullptr;
    QWidget *m_duplicateEmpty = nullptr;
    QWidget *m_duplicateList = nullptr;
    QVBoxLayout *m_duplicateColumn = nullptr;
    QList<QWidget *> m_duplicateParts;
};
