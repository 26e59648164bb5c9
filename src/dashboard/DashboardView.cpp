#include "DashboardView.h"

#include "apps/AppService.h"
#include "cleanup/CleanupViewModel.h"
#include "dashboard/DirectoryRow.h"
#include "duplicates/DuplicateService.h"
#include "foundation/DiskService.h"
#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"
#include "foundation/HomeDisk.h"
#include "foundation/Labels.h"
#include "foundation/PageScrollArea.h"
#include "foundation/Theme.h"
#include "platform/FirstFrameMark.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

DashboardView::DashboardView(QWidget *parent)
    : DashboardView(DiskService::shared(), DuplicateService::shared(), AppService::shared(), CleanupViewModel::shared(),
                    FDAService::shared(), parent)
{
}

DashboardView::DashboardView(DiskService &disk, DuplicateService &duplicates, AppService &apps,
                             CleanupViewModel &cleanup, FDAService &fda, QWidget *parent)
    : QWidget(parent)
    , m_diskService(disk)
    , m_duplicates(duplicates)
    , m_apps(apps)
    , m_cleanup(cleanup)
    , m_fda(fda)
    , m_tickClock(disk.now())
{
    setObjectName(QStringLiteral("dashboardView"));
    build();

    m_tickTimer.setInterval(TickIntervalMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &DashboardView::updateTickClock);
    m_tickTimer.start();

    // After the summary row's own connection: its cards show the finished inventory first.
    connect(&m_apps, &AppService::isLoadingChanged, this, &DashboardView::startGhostScanAfterApps);
    connect(m_summaryRow, &SummaryRow::pageRequested, this, &DashboardView::navigate);
    connect(m_storageCard, &StorageCard::pageRequested, this, &DashboardView::navigate);
    connect(m_largestCard, &LargestDirectoriesCard::pageRequested, this, &DashboardView::navigate);
    connect(m_duplicatesCard, &TopDuplicatesCard::pageRequested, this, &DashboardView::navigate);
    connect(m_quickActionsCard, &QuickActionsCard::pageRequested, this, &DashboardView::navigate);
    connect(m_largestCard, &LargestDirectoriesCard::drillFinished, this, &DashboardView::drillFinished);
}

void DashboardView::build()
{
    Labels::fillBackground(this, Theme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new FDABanner(QStringLiteral("Dashboard"), m_fda, this));

    auto *scroll = new PageScrollArea(QStringLiteral("Dashboard"), Qt::ScrollBarAsNeeded, this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    Labels::fillBackground(content, Theme::background());
    m_summaryRow = new SummaryRow(m_duplicates, m_apps, m_cleanup, content);
    m_storageCard = new StorageCard(m_diskService, content);
    m_largestCard = new LargestDirectoriesCard(m_diskService, content);
    m_duplicatesCard = new TopDuplicatesCard(m_duplicates, content);
    m_quickActionsCard = new QuickActionsCard(content);

    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(16);
    sections->addWidget(m_summaryRow);
    sections->addWidget(m_storageCard);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(16);
    pair->addWidget(m_largestCard, 1, Qt::AlignTop);
    pair->addWidget(m_duplicatesCard, 1, Qt::AlignTop);
    sections->addLayout(pair);
    sections->addWidget(m_quickActionsCard);
    sections->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

void DashboardView::navigate(const QString &pageKey)
{
    NotificationCenter::instance().post(QString(NotificationNames::Navigate), pageKey);
}

void DashboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // One quick read: the first frame shows the disk's own figures, and the cards of the scans about to start show
    // them as running.
    m_storageCard->setDisk(HomeDisk::usage());
    showStarting(plan());
    // The scans take many threads at once: they start once the cards are on screen (the paint that draws them
    // ends with the frame handed to the display), so the first frame never waits for a CPU they hold.
    m_storageCard->installEventFilter(this);
}

bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_storageCard && event->type() == QEvent::Paint && !m_scansQueued) {
        m_scansQueued = true;
        m_storageCard->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &DashboardView::onAppearRefresh, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

DashboardView::Plan DashboardView::plan() const
{
    Plan plan;
    plan.storage = m_diskService.wouldRefreshStorageBreakdown();
    plan.largest = m_diskService.wouldRefreshLargestDirectories();
    plan.duplicates = m_duplicates.groups().isEmpty() && !m_duplicates.isScanning();
    plan.cleanup = !m_cleanup.hasFreshScan() && !m_cleanup.isScanning();
    plan.apps = m_apps.apps().isEmpty() && !m_apps.isLoading();
    plan.ghosts = !m_apps.apps().isEmpty() && !m_apps.hasScannedGhosts() && !m_apps.isScanningGhosts();
    return plan;
}

void DashboardView::showStarting(const Plan &plan)
{
    m_summaryRow->setStarting({plan.cleanup, plan.duplicates, plan.apps});
    m_storageCard->setStarting(plan.storage);
    m_largestCard->setStarting(plan.largest);
    m_duplicatesCard->setStarting(plan.duplicates);
}

void DashboardView::onAppearRefresh()
{
    if (m_scansStarted)
        return;
    // A page left before its scans began (the user went on at once) starts none: they would outlive it, and one of
    // them would take the place of a scan the user has stopped since. Shown again, it starts them after its next frame.
    if (!isVisible()) {
        m_scansQueued = false;
        m_storageCard->installEventFilter(this);
        return;
    }
    m_scansStarted = true;
    // Right after the paint that put the cards on screen: the start-up benchmark's end.
    FirstFrameMark::note();
    const Plan planned = plan();
    if (planned.storage)
        m_diskService.refreshStorageBreakdown(false);
    if (planned.largest)
        m_diskService.refreshLargestDirectories(false);
    if (planned.duplicates)
        m_duplicates.startScan();
    if (planned.cleanup)
        m_cleanup.scan();
    if (planned.apps)
        m_apps.loadInstalledApps();
    if (planned.ghosts)
        m_apps.scanGhosts();
    m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), false);
    // From here the services say what runs.
    showStarting({});
    Q_EMIT scansStarted();
}

void DashboardView::startGhostScanAfterApps(bool loading)
{
    if (loading)
        return;
    if (!m_apps.apps().isEmpty() && !m_apps.hasScannedGhosts() && !m_apps.isScanningGhosts())
        m_apps.scanGhosts();
}

void DashboardView::updateTickClock()
{
    m_tickClock = m_diskService.now();
    m_storageCard->setTickClock(m_tickClock);
    m_largestCard->setTickClock(m_tickClock);
}

void DashboardView::refreshAll()
{
    m_storageCard->setDisk(HomeDisk::usage());
    m_diskService.refreshStorageBreakdown(true);
    m_diskService.refreshLargestDirectories(true);
    m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), true);
    NotificationCenter::instance().post(QString(NotificationNames::Rescan));
}

void DashboardView::selectFirst()
{
    const QList<DirectoryRow *> rows = directoryRows();
    for (DirectoryRow *row : rows) {
        if (row->isEnabled()) {
            row->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

#include "moc_DashboardView.cpp"
