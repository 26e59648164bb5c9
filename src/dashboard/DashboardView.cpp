#include "DashboardView.h"

#include "apps/AppService.h"
#include "apps/SaturatingSum.h"
#include "cleanup/CleanupViewModel.h"
#include "dashboard/DashboardCard.h"
#include "dashboard/DirectoryRow.h"
#include "dashboard/DuplicateRow.h"
#include "dashboard/QuickActionTile.h"
#include "dashboard/StorageBar.h"
#include "dashboard/SummaryCard.h"
#include "duplicates/DuplicateService.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/ClipboardText.h"
#include "foundation/DiskService.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PillButton.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PlatformText.h"
#include "platform/ProcessRegistry.h"
#include "platform/UrlOpener.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QRunnable>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The breakdown's rows, in the order DiskService::storageFolders() gives their folders.
const QStringList BreakdownRows{QStringLiteral("Applications"), QStringLiteral("Documents"), QStringLiteral("App Data"),
                                QStringLiteral("Downloads"),    QStringLiteral("Pictures"),  QStringLiteral("Music"),
                                QStringLiteral("Desktop")};

const QString DiskAnalyzerPage = QStringLiteral("diskAnalyzer");
const QString DisabledWhileScanning = QStringLiteral("Disabled while a disk scan is in progress.");
const QString OpenAnalyzerHelp = QStringLiteral("Open the full Disk Analyzer.");

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QFont trackedFont(int size, QFont::Weight weight)
{
    QFont font = Theme::font(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

// A rounded fill behind a row of small widgets (the breadcrumb, the update banner).
class RoundedFill : public QWidget
{
public:
    RoundedFill(const QColor &color, qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_color;
    qreal m_radius;
};

// A card header's symbol and capitalised title, added to row.
void addSectionHeader(QHBoxLayout *row, const QString &symbol, const QString &title, QWidget *parent)
{
    auto *pair = new QHBoxLayout;
    pair->setSpacing(6);
    pair->addWidget(Labels::symbol(symbol, 11, Theme::textFaint(), parent));
    pair->addWidget(Labels::text(title, trackedFont(11, QFont::Bold), Theme::textMuted(), parent));
    row->addLayout(pair);
}

PillButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(12));
    button->setForeground(Theme::blue());
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PillButton *refreshButton(const QString &help, QWidget *parent)
{
    auto *button = linkButton(QStringLiteral("Refresh"), parent);
    button->setParts({{QStringLiteral("arrow.clockwise"), 11, 0}, {}});
    button->setSpacing(4);
    button->setToolTip(help);
    return button;
}

PillButton *stopButton(QWidget *parent)
{
    auto *button = new PillButton(QStringLiteral("Cancel"), parent);
    button->setFont(Theme::font(10, QFont::Medium));
    button->setForeground(Theme::red());
    button->setBackground(withAlpha(Theme::red(), 0.12f));
    button->setPadding(QMargins(6, 2, 6, 2));
    button->setCornerRadius(4);
    button->setToolTip(QStringLiteral("Stop scanning"));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget *hDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    Labels::fillBackground(line, Theme::divider());
    return line;
}

void setLinkEnabled(PillButton *button, bool enabled, const QString &help)
{
    button->setEnabled(enabled);
    button->setForeground(enabled ? Theme::blue() : Theme::textFaint());
    button->setToolTip(help);
}

} // namespace

DashboardView::DashboardView(QWidget *parent)
    : DashboardView(DiskService::shared(), DuplicateService::shared(), AppService::shared(),
                    CleanupViewModel::shared(), FDAService::shared(), parent)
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
    , m_disk(placeholderDisk())
    , m_tickClock(disk.now())
    , m_quickActions(QuickAction::defaultList())
    , m_topGroups(topDuplicateGroups(duplicates.groups()))
{
    setObjectName(QStringLiteral("dashboardView"));
    build();

    m_tickTimer.setInterval(TickIntervalMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &DashboardView::updateTickClock);
    m_tickTimer.start();

    connect(&m_diskService, &DiskService::storageBreakdownChanged, this, &DashboardView::refreshStorage);
    connect(&m_diskService, &DiskService::largestDirectoriesChanged, this, &DashboardView::refreshLargest);
    connect(&m_cleanup, &CleanupViewModel::categoriesChanged, this, &DashboardView::refreshSummary);
    connect(&m_cleanup, &CleanupViewModel::scanningChanged, this, &DashboardView::refreshSummary);
    connect(&m_duplicates, &DuplicateService::groupsChanged, this, [this] {
        m_topGroups = topDuplicateGroups(m_duplicates.groups());
        rebuildDuplicateRows();
        refreshDuplicates();
        refreshSummary();
    });
    connect(&m_duplicates, &DuplicateService::isScanningChanged, this, [this] {
        refreshDuplicates();
        refreshSummary();
    });
    connect(&m_duplicates, &DuplicateService::progressChanged, this, &DashboardView::refreshDuplicateProgress);
    connect(&m_duplicates, &DuplicateService::currentPathChanged, this, &DashboardView::refreshDuplicateProgress);
    connect(&m_apps, &AppService::appsChanged, this, &DashboardView::refreshSummary);
    connect(&m_apps, &AppService::ghostsChanged, this, &DashboardView::refreshSummary);
    connect(&m_apps, &AppService::isScanningGhostsChanged, this, &DashboardView::refreshSummary);
    connect(&m_apps, &AppService::hasScannedGhostsChanged, this, &DashboardView::refreshSummary);
    connect(&m_apps, &AppService::hasLoadedAppsChanged, this, &DashboardView::refreshSummary);
    connect(&m_apps, &AppService::isLoadingChanged, this, [this](bool loading) {
        refreshSummary();
        startGhostScanAfterApps(loading);
    });

    refreshSummary();
    refreshStorage();
    refreshLargest();
    rebuildDuplicateRows();
    refreshDuplicates();
}

DashboardView::~DashboardView()
{
    abandonDrill();
}

DiskUsage DashboardView::placeholderDisk()
{
    return {536'870'912'000, 343'597'383'680, 193'273'528'320, QStringLiteral("System Disk")};
}

const QList<StorageCategory> &DashboardView::sampleCategories()
{
    static const QList<StorageCategory> list{
        {QUuid::createUuid(), QStringLiteral("Applications"), 98'200'000'000, QStringLiteral("58a6ff"),
         QStringLiteral("app.fill"), {}},
        {QUuid::createUuid(), QStringLiteral("Documents"), 67'400'000'000, QStringLiteral("a371f7"),
         QStringLiteral("doc.fill"), {}},
        {QUuid::createUuid(), QStringLiteral("App Data"), 34'100'000'000, QStringLiteral("3fb950"),
         QStringLiteral("books.vertical.fill"), {}},
        {QUuid::createUuid(), QStringLiteral("Downloads"), 28'700'000'000, QStringLiteral("da3633"),
         QStringLiteral("arrow.down.circle.fill"), {}},
        {QUuid::createUuid(), QStringLiteral("Pictures"), 22'100'000'000, QStringLiteral("d29922"),
         QStringLiteral("photo.fill"), {}},
        {QUuid::createUuid(), QStringLiteral("Music"), 18'200'000'000, QStringLiteral("39d2c0"),
         QStringLiteral("music.note"), {}},
        {QUuid::createUuid(), QStringLiteral("Desktop"), 15'300'000'000, QStringLiteral("f778ba"),
         QStringLiteral("desktopcomputer"), {}},
        {QUuid::createUuid(), QStringLiteral("System"), 15'000'000'000, QStringLiteral("8b949e"),
         QStringLiteral("gearshape.fill"), {}},
    };
    return list;
}

const QList<LargeDirectory> &DashboardView::sampleLargeDirs()
{
    static const QList<LargeDirectory> list{
        {QUuid::createUuid(), QStringLiteral("Xcode.app"), QStringLiteral("/Applications/Xcode.app"), 35'200'000'000},
        {QUuid::createUuid(), QStringLiteral("node_modules"), QStringLiteral("~/Projects/**/node_modules"),
         24'800'000'000},
        {QUuid::createUuid(), QStringLiteral("Photos Library"), QStringLiteral("~/Pictures/Photos Library.photoslibrary"),
         22'100'000'000},
        {QUuid::createUuid(), QStringLiteral("Containers"), QStringLiteral("~/Library/Containers"), 18'600'000'000},
        {QUuid::createUuid(), QStringLiteral("Music Library"), QStringLiteral("~/Music/Music Library.musiclibrary"),
         15'200'000'000},
    };
    return list;
}

QList<StorageCategory> DashboardView::categories() const
{
    const QList<StorageCategory> cached = m_diskService.cachedCategories();
    return cached.isEmpty() ? sampleCategories() : cached;
}

bool DashboardView::showsSampleCategories() const
{
    return m_diskService.cachedCategories().isEmpty();
}

QList<LargeDirectory> DashboardView::largeDirs() const
{
    return showsSampleLargeDirs() ? sampleLargeDirs() : m_diskService.cachedLargeDirs();
}

bool DashboardView::showsSampleLargeDirs() const
{
    return m_diskService.cachedLargeDirs().isEmpty() && !m_diskService.hasPublishedLargeDirs();
}

QList<LargeDirectory> DashboardView::displayedDirs() const
{
    return m_drillPath.isEmpty() ? largeDirs() : m_drillChildren;
}

void DashboardView::navigate(const QString &pageKey)
{
    NotificationCenter::instance().post(QString(NotificationNames::Navigate), pageKey);
}

void DashboardView::navigateFromCard(const std::function<void()> &before, const QString &pageKey)
{
    if (before)
        before();
    navigate(pageKey);
}

// --- refresh rules ---

void DashboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    onAppearRefresh();
}

void DashboardView::onAppearRefresh()
{
    m_disk = DiskService::currentDiskUsage();
    refreshStorage();
    m_diskService.refreshStorageBreakdown(false);
    m_diskService.refreshLargestDirectories(false);
    if (m_duplicates.groups().isEmpty() && !m_duplicates.isScanning())
        m_duplicates.startScan();
    if (!m_cleanup.hasFreshScan() && !m_cleanup.isScanning())
        m_cleanup.scan();
    if (m_apps.apps().isEmpty() && !m_apps.isLoading())
        m_apps.loadInstalledApps();
    if (!m_apps.apps().isEmpty() && !m_apps.hasScannedGhosts() && !m_apps.isScanningGhosts())
        m_apps.scanGhosts();
    m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), false);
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
    refreshStorage();
    refreshLargest();
}

void DashboardView::refreshAll()
{
    m_disk = DiskService::currentDiskUsage();
    refreshStorage();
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

// --- page frame ---

void DashboardView::build()
{
    Labels::fillBackground(this, Theme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new FDABanner(QStringLiteral("Dashboard"), m_fda, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setAccessibleName(QStringLiteral("Dashboard"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    ScrollBarStyle::apply(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    Labels::fillBackground(content, Theme::background());
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(16);
    sections->addWidget(buildSummaryRow());
    sections->addWidget(buildStorageCard());
    auto *pair = new QHBoxLayout;
    pair->setSpacing(16);
    pair->addWidget(buildLargestCard(), 1, Qt::AlignTop);
    pair->addWidget(buildDuplicatesCard(), 1, Qt::AlignTop);
    sections->addLayout(pair);
    sections->addWidget(buildQuickActionsCard());
    sections->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

QWidget *DashboardView::buildSummaryRow()
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    struct Card {
        const char *icon;
        const char *title;
        QColor accent;
        std::function<void()> before;
        const char *page;
    };
    const QList<Card> cards{
        {"sparkles", "Cleanup Available", Theme::orange(), {}, "cleanup"},
        {"doc.on.doc.fill", "Duplicates Found", Theme::purple(), {}, "duplicates"},
        {"questionmark.folder.fill", "Ghost Files", Theme::red(), [this] { m_apps.setOpenOnGhostsTab(true); },
         "appManager"},
        {"app.fill", "Apps Installed", Theme::blue(), {}, "appManager"},
    };
    for (const Card &card : cards) {
        auto *button = new SummaryCard(QString::fromLatin1(card.icon), QString::fromLatin1(card.title), card.accent,
                                       holder);
        connect(button, &SummaryCard::clicked, this,
                [this, before = card.before, page = QString::fromLatin1(card.page)] { navigateFromCard(before, page); });
        row->addWidget(button, 1);
        m_summaryCards.append(button);
    }
    return holder;
}

SummaryCard *DashboardView::summaryCard(Summary which) const
{
    return m_summaryCards.value(int(which));
}

namespace {

const QString BusyValue = QStringLiteral("—");
const QString BusySubtitle = QStringLiteral("Scanning…");

} // namespace

DashboardView::CardText DashboardView::cleanupCardText(const QList<CleanupCategory> &categories, bool busy)
{
    qint64 safeBytes = 0;
    int safeCount = 0;
    for (const CleanupCategory &category : categories) {
        if (!category.safe)
            continue;
        safeBytes = saturatingAdd(safeBytes, std::max<qint64>(category.size, 0));
        if (category.size > 0)
            ++safeCount;
    }
    const QColor color = safeBytes > 0 ? Theme::orange() : Theme::textMuted();
    if (busy)
        return {BusyValue, BusySubtitle, color};
    return {formatBytes(safeBytes),
            safeCount < 1 ? QStringLiteral("Nothing to clean") : QStringLiteral("across %1 categories").arg(safeCount),
            color};
}

DashboardView::CardText DashboardView::duplicatesCardText(const QList<DuplicateFileGroup> &groups, bool busy)
{
    qint64 recoverable = 0;
    qint64 extraCopies = 0;
    for (const DuplicateFileGroup &group : groups) {
        recoverable = saturatingAdd(recoverable, DuplicateRow::recoverableBytes(group));
        extraCopies = saturatingAdd(extraCopies, std::max<qint64>(group.files.size() - 1, 0));
    }
    const QColor color = recoverable > 0 ? Theme::purple() : Theme::textMuted();
    if (busy)
        return {BusyValue, BusySubtitle, color};
    return {QString::number(extraCopies),
            recoverable < 1 ? QStringLiteral("No duplicates") : formatBytes(recoverable) + QStringLiteral(" recoverable"),
            color};
}

DashboardView::CardText DashboardView::ghostCardText(const QList<GhostApp> &ghosts, bool busy)
{
    qint64 bytes = 0;
    for (const GhostApp &ghost : ghosts) {
        for (const AssociatedFile &file : ghost.files)
            bytes = saturatingAdd(bytes, std::max<qint64>(file.size, 0));
    }
    const QColor color = bytes > 0 ? Theme::red() : Theme::textMuted();
    if (busy)
        return {BusyValue, BusySubtitle, color};
    return {QString::number(ghosts.size()),
            bytes < 1 ? QStringLiteral("None found") : formatBytes(bytes) + QStringLiteral(" recoverable"), color};
}

DashboardView::CardText DashboardView::appsCardText(qsizetype apps, bool busy)
{
    if (busy)
        return {BusyValue, BusySubtitle, Theme::textMuted()};
    return {QString::number(apps), QStringLiteral("in /Applications"), Theme::textMuted()};
}

void DashboardView::refreshSummary()
{
    auto show = [this](Summary which, const CardText &text) {
        m_summaryCards.at(int(which))->setValues(text.value, text.subtitle, text.subtitleColor);
    };
    const QList<CleanupCategory> cleanup = m_cleanup.categories();
    show(Summary::Cleanup, cleanupCardText(cleanup, m_cleanup.isScanning() && cleanup.isEmpty()));
    const QList<DuplicateFileGroup> groups = m_duplicates.groups();
    show(Summary::Duplicates, duplicatesCardText(groups, m_duplicates.isScanning() && groups.isEmpty()));
    // Busy only while something is being produced: the inventory or the ghost scan runs, or the first
    // inventory has not finished. An inventory that found nothing ends it, so the card never spins for good.
    const bool ghostsBusy = !m_apps.hasScannedGhosts()
                            && (m_apps.isLoading() || m_apps.isScanningGhosts() || !m_apps.hasLoadedApps());
    show(Summary::GhostFiles, ghostCardText(m_apps.ghosts(), ghostsBusy));
    const QList<RealInstalledApp> apps = m_apps.apps();
    show(Summary::Apps, appsCardText(apps.size(), m_apps.isLoading() && apps.isEmpty()));
}

// --- storage card ---

QWidget *DashboardView::buildStorageCard()
{
    auto *card = new DashboardCard(16, 14, this);
    card->setObjectName(QStringLiteral("storageCard"));
    auto *header = new QHBoxLayout;
    addSectionHeader(header, QStringLiteral("internaldrive.fill"), QStringLiteral("STORAGE"), card);
    header->addStretch(1);

    m_storageScanning = new QWidget(card);
    auto *scanning = new QHBoxLayout(m_storageScanning);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(6);
    scanning->addWidget(new ActivitySpinner(12, Theme::textFaint(), m_storageScanning));
    scanning->addWidget(Labels::text(QStringLiteral("Scanning..."), Theme::font(11), Theme::textFaint(), m_storageScanning));
    PillButton *cancel = stopButton(m_storageScanning);
    cancel->setObjectName(QStringLiteral("cancelStorage"));
    connect(cancel, &PillButton::clicked, this, [this] { m_diskService.cancelStorageBreakdown(); });
    scanning->addWidget(cancel);
    header->addWidget(m_storageScanning);

    m_storagePill = new LastScannedPill(card);
    header->addWidget(m_storagePill);
    m_storageRefresh =
        refreshButton(QStringLiteral("Refresh the storage breakdown (does not rescan Largest Directories)."), card);
    m_storageRefresh->setObjectName(QStringLiteral("refreshStorage"));
    connect(m_storageRefresh, &PillButton::clicked, this, [this] {
        m_diskService.rescanStorageBreakdown();
        m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), true);
    });
    header->addWidget(m_storageRefresh);
    m_viewDetails = linkButton(QStringLiteral("View Details →"), card);
    m_viewDetails->setObjectName(QStringLiteral("viewDetails"));
    connect(m_viewDetails, &PillButton::clicked, this, [this] { navigate(DiskAnalyzerPage); });
    header->addWidget(m_viewDetails);
    card->column()->addLayout(header);

    m_storageBar = new StorageBar(card);
    connect(m_storageBar, &StorageBar::categoryClicked, this, &DashboardView::openCategory);
    connect(m_storageBar, &StorageBar::systemAndOtherClicked, this, [this] { navigate(DiskAnalyzerPage); });
    card->column()->addWidget(m_storageBar);

    auto *usage = new QHBoxLayout;
    usage->setSpacing(4);
    m_usedText = Labels::text(QString(), Theme::font(11), Theme::textSecondary(), card);
    m_availableText = Labels::text(QString(), Theme::font(11), Theme::textSecondary(), card);
    m_totalText = Labels::text(QString(), Theme::font(11), Theme::textFaint(), card);
    usage->addWidget(m_usedText);
    usage->addWidget(Labels::text(QStringLiteral("·"), Theme::font(11), Theme::textFaint(), card));
    usage->addWidget(m_availableText);
    usage->addWidget(Labels::text(QStringLiteral("·"), Theme::font(11), Theme::textFaint(), card));
    usage->addWidget(m_totalText);
    usage->addStretch(1);
    card->column()->addLayout(usage);
    return card;
}

void DashboardView::refreshStorage()
{
    const bool scanning = m_diskService.isScanningStorage();
    m_storageScanning->setVisible(scanning);
    m_storagePill->setVisible(!scanning);
    m_storageRefresh->setVisible(!scanning);
    m_storagePill->setValues(m_diskService.lastBreakdownScan(), double(DiskService::cacheLifetimeSeconds()),
                             m_tickClock);
    setLinkEnabled(m_viewDetails, !scanning, scanning ? DisabledWhileScanning : OpenAnalyzerHelp);
    m_storageBar->setData(categories(), m_disk, showsSampleCategories());
    m_usedText->setText(formatBytes(m_disk.used) + QStringLiteral(" used"));
    m_availableText->setText(formatBytes(m_disk.available) + QStringLiteral(" available"));
    m_totalText->setText(formatBytes(m_disk.total) + QStringLiteral(" total"));
}

QStringList DashboardView::categoryFolders(const QString &name) const
{
    const qsizetype row = BreakdownRows.indexOf(name);
    if (row >= 0)
        return m_diskService.storageFolders().value(row);
    return {m_diskService.homePath() + QLatin1Char('/') + name};
}

void DashboardView::openCategory(const StorageCategory &category)
{
    for (const QString &folder : categoryFolders(category.name)) {
        if (QFileInfo::exists(folder)) {
            UrlOpener::instance().open(FileName::toFileUrl(folder));
            return;
        }
    }
    navigate(DiskAnalyzerPage);
}

// --- largest directories ---

QWidget *DashboardView::buildLargestCard()
{
    auto *card = new DashboardCard(16, 12, this);
    card->setObjectName(QStringLiteral("largestCard"));
    auto *header = new QHBoxLayout;
    addSectionHeader(header, QStringLiteral("cube.fill"), QStringLiteral("LARGEST DIRECTORIES"), card);
    header->addStretch(1);

    m_largestScanning = new QWidget(card);
    auto *scanning = new QHBoxLayout(m_largestScanning);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(4);
    scanning->addWidget(new ActivitySpinner(10, Theme::orange(), m_largestScanning));
    scanning->addWidget(Labels::text(QStringLiteral("Scanning…"), Theme::font(10, QFont::Medium), Theme::orange(),
                                     m_largestScanning));
    PillButton *cancel = stopButton(m_largestScanning);
    cancel->setObjectName(QStringLiteral("cancelLargest"));
    connect(cancel, &PillButton::clicked, this, [this] { m_diskService.cancelLargestDirectories(); });
    scanning->addWidget(cancel);
    header->addWidget(m_largestScanning);

    m_largestPill = new LastScannedPill(card);
    header->addWidget(m_largestPill);
    m_largestRefresh =
        refreshButton(QStringLiteral("Re-scan the directory list (does not refresh Storage above)."), card);
    m_largestRefresh->setObjectName(QStringLiteral("refreshLargest"));
    connect(m_largestRefresh, &PillButton::clicked, this, [this] {
        m_diskService.rescanLargestDirectories();
        m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), true);
    });
    header->addWidget(m_largestRefresh);
    m_fullAnalyzer = linkButton(QStringLiteral("Full Analyzer →"), card);
    m_fullAnalyzer->setObjectName(QStringLiteral("fullAnalyzer"));
    connect(m_fullAnalyzer, &PillButton::clicked, this, [this] { navigate(DiskAnalyzerPage); });
    header->addWidget(m_fullAnalyzer);
    card->column()->addLayout(header);

    m_crumbBar = new RoundedFill(Theme::hover(), 6, card);
    m_crumbBar->setObjectName(QStringLiteral("drillCrumbs"));
    m_crumbRow = new QHBoxLayout(m_crumbBar);
    m_crumbRow->setContentsMargins(8, 4, 8, 4);
    m_crumbRow->setSpacing(4);
    card->column()->addWidget(m_crumbBar);

    m_drillStatus = new QWidget(card);
    auto *status = new QHBoxLayout(m_drillStatus);
    status->setContentsMargins(0, 20, 0, 20);
    status->addStretch(1);
    status->addWidget(new ActivitySpinner(14, Theme::textFaint(), m_drillStatus));
    status->addWidget(Labels::text(QStringLiteral("Scanning..."), Theme::font(11), Theme::textFaint(), m_drillStatus));
    status->addStretch(1);
    card->column()->addWidget(m_drillStatus);

    m_updateBanner = new RoundedFill(withAlpha(Theme::orange(), 0.08f), 4, card);
    auto *banner = new QHBoxLayout(m_updateBanner);
    banner->setContentsMargins(8, 4, 8, 4);
    banner->setSpacing(6);
    banner->addWidget(Labels::symbol(QStringLiteral("arrow.triangle.2.circlepath"), 9, Theme::orange(), m_updateBanner));
    banner->addWidget(Labels::text(QStringLiteral("Results updating as scan progresses…"), Theme::font(10, QFont::Medium),
                                   Theme::orange(), m_updateBanner));
    banner->addStretch(1);
    card->column()->addWidget(m_updateBanner);

    m_directoryList = new QWidget(card);
    m_directoryColumn = new QVBoxLayout(m_directoryList);
    m_directoryColumn->setContentsMargins(0, 0, 0, 0);
    m_directoryColumn->setSpacing(0);
    card->column()->addWidget(m_directoryList);

    m_directoryEmpty = Labels::text(QString(), Theme::font(12), Theme::textFaint(), card);
    m_directoryEmpty->setObjectName(QStringLiteral("directoriesEmpty"));
    m_directoryEmpty->setAlignment(Qt::AlignCenter);
    m_directoryEmpty->setContentsMargins(0, 20, 0, 20);
    card->column()->addWidget(m_directoryEmpty);
    return card;
}

void DashboardView::refreshLargest()
{
    const bool scanning = m_diskService.isScanningLargestDirs();
    m_largestScanning->setVisible(scanning);
    m_largestPill->setVisible(!scanning);
    m_largestRefresh->setVisible(!scanning);
    m_largestPill->setValues(m_diskService.lastBreakdownScan(), double(DiskService::cacheLifetimeSeconds()),
                             m_tickClock);
    setLinkEnabled(m_fullAnalyzer, !scanning, scanning ? DisabledWhileScanning : OpenAnalyzerHelp);

    const bool drilled = !m_drillPath.isEmpty();
    m_crumbBar->setVisible(drilled);
    m_drillStatus->setVisible(m_isDrilling);
    m_updateBanner->setVisible(!m_isDrilling && scanning && !drilled);

    const QList<LargeDirectory> rows = displayedDirs();
    QString emptyText;
    if (!m_isDrilling && rows.isEmpty() && !scanning)
        emptyText = drilled ? QStringLiteral("No subdirectories found") : QStringLiteral("No large folders found");
    m_directoryEmpty->setText(emptyText);
    m_directoryEmpty->setVisible(!emptyText.isEmpty());
    rebuildDirectoryRows();
}

void DashboardView::rebuildDirectoryRows()
{
    const QList<LargeDirectory> rows = displayedDirs();
    const bool samples = m_drillPath.isEmpty() && showsSampleLargeDirs();
    // While a level loads, the rows still listed belong to the level being left: a click on one would
    // put a folder under a parent it is not in.
    const bool inert = samples || (m_isDrilling && !m_drillPath.isEmpty());
    QString key = inert ? QStringLiteral("inert") : QStringLiteral("live");
    for (const LargeDirectory &row : rows)
        key += row.id.toString();
    if (key == m_directoryRowsKey)
        return;
    m_directoryRowsKey = key;

    qDeleteAll(m_directoryParts);
    m_directoryParts.clear();
    const qint64 largest = rows.isEmpty() ? 1 : rows.first().size;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            QWidget *line = hDivider(m_directoryList);
            m_directoryColumn->addWidget(line);
            m_directoryParts.append(line);
        }
        const LargeDirectory entry = rows.at(i);
        auto *row = new DirectoryRow(entry, Theme::chartColor(i), largest, inert, m_directoryList);
        connect(row, &DirectoryRow::clicked, this, [this, entry] { drillInto(entry); });
        connect(row, &DirectoryRow::revealRequested, this, [this, entry] { revealDirectory(entry); });
        connect(row, &DirectoryRow::menuRequested, this,
                [this, entry](const QPoint &pos) { showMenu(directoryMenu(entry, this), pos); });
        m_directoryColumn->addWidget(row);
        m_directoryParts.append(row);
    }
}

QList<DirectoryRow *> DashboardView::directoryRows() const
{
    QList<DirectoryRow *> rows;
    for (QWidget *part : m_directoryParts) {
        if (auto *row = qobject_cast<DirectoryRow *>(part))
            rows.append(row);
    }
    return rows;
}

void DashboardView::refreshCrumbs()
{
    qDeleteAll(m_crumbParts);
    m_crumbParts.clear();
    m_crumbButtons.clear();
    auto addPart = [this](QWidget *part) {
        m_crumbRow->addWidget(part);
        m_crumbParts.append(part);
    };
    auto *top = new PillButton(QStringLiteral("Top"), m_crumbBar);
    top->setObjectName(QStringLiteral("drillTop"));
    top->setFont(Theme::font(11));
    top->setParts({{QStringLiteral("house.fill"), 9, 0}, {}});
    top->setSpacing(3);
    top->setForeground(Theme::blue());
    top->setFocusPolicy(Qt::TabFocus);
    connect(top, &PillButton::clicked, this, &DashboardView::resetDrill);
    addPart(top);
    m_crumbButtons.append(top);
    for (qsizetype i = 0; i < m_drillPath.size(); ++i) {
        addPart(Labels::symbol(QStringLiteral("chevron.right"), 8, Theme::textFaint(), m_crumbBar));
        QString name = m_drillPath.at(i).name;
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        auto *crumb = new PillButton(name, m_crumbBar);
        crumb->setFont(Theme::font(11));
        crumb->setForeground(i == m_drillPath.size() - 1 ? Theme::textPrimary() : Theme::blue());
        crumb->setFocusPolicy(Qt::TabFocus);
        connect(crumb, &PillButton::clicked, this, [this, i] { goToCrumb(int(i)); });
        addPart(crumb);
        m_crumbButtons.append(crumb);
    }
    auto *spacer = new QWidget(m_crumbBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addPart(spacer);
    auto *fileManager = new PillButton(PlatformText::fileManagerName(), m_crumbBar);
    fileManager->setObjectName(QStringLiteral("drillFileManager"));
    fileManager->setFont(Theme::font(10));
    fileManager->setParts({{QStringLiteral("folder"), 9, 0}, {}});
    fileManager->setSpacing(3);
    fileManager->setForeground(Theme::textFaint());
    fileManager->setFocusPolicy(Qt::TabFocus);
    fileManager->setToolTip(QStringLiteral("Open in ") + PlatformText::fileManagerName());
    connect(fileManager, &PillButton::clicked, this, [this] {
        if (!m_drillPath.isEmpty())
            revealDirectory(m_drillPath.last());
    });
    addPart(fileManager);
    m_crumbButtons.append(fileManager);
}

void DashboardView::drillInto(const LargeDirectory &dir)
{
    m_drillPath.append(dir);
    startDrillLoad(dir.path);
}

void DashboardView::goToCrumb(int index)
{
    if (index < 0 || index >= m_drillPath.size())
        return;
    m_drillPath = m_drillPath.mid(0, index + 1);
    startDrillLoad(m_drillPath.last().path);
}

void DashboardView::resetDrill()
{
    abandonDrill();
    m_drillPath.clear();
    m_drillChildren.clear();
    refreshCrumbs();
    refreshLargest();
}

void DashboardView::startDrillLoad(const QString &path)
{
    // A newer load replaces the pending one: only that one's probes end.
    abandonDrill();
    const quint64 job = ProcessRegistry::newJobToken();
    m_drillJob = job;
    m_isDrilling = true;
    const QPointer<DashboardView> self = MainThread::guard(this);
    DiskService *disk = &m_diskService;
    JobPools::blocking().start(QRunnable::create([self, disk, path, job] {
        QList<LargeDirectory> children = disk->childSizes(path, job);
        MainThread::post(self, [children = std::move(children), job](DashboardView *view) {
            view->finishDrill(job, children);
        });
    }));
    refreshCrumbs();
    refreshLargest();
}

void DashboardView::finishDrill(quint64 job, const QList<LargeDirectory> &children)
{
    // A newer load, Top or a move away owns the card now.
    if (job != m_drillJob)
        return;
    m_drillJob = 0;
    m_drillChildren = children;
    m_isDrilling = false;
    refreshLargest();
    Q_EMIT drillFinished();
}

void DashboardView::abandonDrill()
{
    if (m_drillJob == 0)
        return;
    m_diskService.cancelProbes(DiskService::ProbeContext::Generic, m_drillJob);
    m_drillJob = 0;
    m_isDrilling = false;
}

void DashboardView::revealDirectory(const LargeDirectory &dir)
{
    UrlOpener::instance().open(FileName::toFileUrl(dir.path));
}

void DashboardView::copyPath(const LargeDirectory &dir)
{
    ClipboardText::copy(dir.path);
}

QMenu *DashboardView::directoryMenu(const LargeDirectory &dir, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Drill Into"), this, [this, dir] { drillInto(dir); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), this,
                    [dir] { FileViewer::instance().revealAndSelect({dir.path}); });
    menu->addAction(QStringLiteral("Open in Disk Analyzer"), this, [this] { navigate(DiskAnalyzerPage); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, dir] { copyPath(dir); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open in Terminal"), this,
                    [dir] { FileSystemService::shared().openInTerminal(dir.path); });
    return menu;
}

void DashboardView::showMenu(QMenu *menu, const QPoint &globalPos)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// --- top duplicates ---

QList<DuplicateFileGroup> DashboardView::topDuplicateGroups(const QList<DuplicateFileGroup> &groups)
{
    QList<DuplicateFileGroup> sorted = groups;
    std::stable_sort(sorted.begin(), sorted.end(), [](const DuplicateFileGroup &a, const DuplicateFileGroup &b) {
        return DuplicateRow::recoverableBytes(a) > DuplicateRow::recoverableBytes(b);
    });
    if (sorted.size() > TopDuplicateLimit)
        sorted.resize(TopDuplicateLimit);
    return sorted;
}

QString DashboardView::percentText(double progress)
{
    const double clamped = std::clamp(progress, 0.0, 1.0);
    return QString::number(int(clamped * 100)) + QLatin1Char('%');
}

QWidget *DashboardView::buildDuplicatesCard()
{
    auto *card = new DashboardCard(16, 12, this);
    card->setObjectName(QStringLiteral("duplicatesCard"));
    auto *header = new QHBoxLayout;
    addSectionHeader(header, QStringLiteral("doc.on.doc.fill"), QStringLiteral("TOP DUPLICATES"), card);
    header->addStretch(1);
    m_duplicateProgress = new QWidget(card);
    auto *progress = new QHBoxLayout(m_duplicateProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    progress->addWidget(new ActivitySpinner(10, Theme::purple(), m_duplicateProgress));
    QFont mono = Theme::monoFont10();
    mono.setWeight(QFont::DemiBold);
    m_headerPercent = Labels::text(QString(), mono, Theme::purple(), m_duplicateProgress);
    progress->addWidget(m_headerPercent);
    header->addWidget(m_duplicateProgress);
    m_reviewAll = linkButton(QStringLiteral("Review All →"), card);
    m_reviewAll->setObjectName(QStringLiteral("reviewAll"));
    connect(m_reviewAll, &PillButton::clicked, this, [this] { navigate(QStringLiteral("duplicates")); });
    header->addWidget(m_reviewAll);
    card->column()->addLayout(header);

    m_duplicateScanning = new QWidget(card);
    auto *scanning = new QVBoxLayout(m_duplicateScanning);
    scanning->setContentsMargins(4, 16, 4, 16);
    scanning->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new ActivitySpinner(14, Theme::textMuted(), m_duplicateScanning));
    line->addWidget(Labels::text(QStringLiteral("Scanning for duplicates..."), Theme::font(12, QFont::Medium),
                                 Theme::textMuted(), m_duplicateScanning));
    line->addStretch(1);
    QFont mono11 = Theme::monoFont11();
    mono11.setWeight(QFont::DemiBold);
    m_scanningPercent = Labels::text(QString(), mono11, Theme::purple(), m_duplicateScanning);
    line->addWidget(m_scanningPercent);
    scanning->addLayout(line);
    m_duplicateBar = new QProgressBar(m_duplicateScanning);
    m_duplicateBar->setRange(0, 1000);
    m_duplicateBar->setTextVisible(false);
    m_duplicateBar->setFixedHeight(4);
    m_duplicateBar->setAccessibleName(QStringLiteral("Duplicate scan progress"));
    m_duplicateBar->setStyleSheet(QStringLiteral("QProgressBar { background: #21262d; border: none; border-radius: 2px; }"
                                                 "QProgressBar::chunk { background: #a371f7; border-radius: 2px; }"));
    scanning->addWidget(m_duplicateBar);
    m_duplicatePath = new ElidedLabel(QString(), Qt::ElideMiddle, m_duplicateScanning);
    m_duplicatePath->setFont(Theme::monoFont10());
    m_duplicatePath->setColor(Theme::textFaint());
    scanning->addWidget(m_duplicatePath);
    card->column()->addWidget(m_duplicateScanning);

    m_duplicateEmpty = new QWidget(card);
    auto *empty = new QVBoxLayout(m_duplicateEmpty);
    empty->setContentsMargins(0, 24, 0, 24);
    empty->setSpacing(8);
    empty->addWidget(Labels::symbol(QStringLiteral("doc.on.doc"), 28, Theme::textFaint(), m_duplicateEmpty), 0,
                     Qt::AlignHCenter);
    empty->addWidget(Labels::text(QStringLiteral("No duplicates found"), Theme::font(12, QFont::Medium),
                                  Theme::textMuted(), m_duplicateEmpty),
                     0, Qt::AlignHCenter);
    auto *scanAgainButton = new PillButton(QStringLiteral("Scan Again"), m_duplicateEmpty);
    scanAgainButton->setObjectName(QStringLiteral("scanAgain"));
    scanAgainButton->setFont(Theme::font(12, QFont::Medium));
    scanAgainButton->setParts({{QStringLiteral("arrow.clockwise"), 10, 0}, {}});
    scanAgainButton->setForeground(Theme::blue());
    scanAgainButton->setBackground(withAlpha(Theme::blue(), 0.1f));
    scanAgainButton->setPadding(QMargins(12, 5, 12, 5));
    scanAgainButton->setCornerRadius(6);
    scanAgainButton->setFocusPolicy(Qt::TabFocus);
    connect(scanAgainButton, &PillButton::clicked, this, &DashboardView::scanAgain);
    empty->addSpacing(2);
    empty->addWidget(scanAgainButton, 0, Qt::AlignHCenter);
    card->column()->addWidget(m_duplicateEmpty);

    m_duplicateList = new QWidget(card);
    m_duplicateColumn = new QVBoxLayout(m_duplicateList);
    m_duplicateColumn->setContentsMargins(0, 0, 0, 0);
    m_duplicateColumn->setSpacing(0);
    card->column()->addWidget(m_duplicateList);
    return card;
}

void DashboardView::refreshDuplicates()
{
    const bool scanning = m_duplicates.isScanning();
    const bool hasRows = !m_topGroups.isEmpty();
    m_duplicateProgress->setVisible(scanning && hasRows);
    m_reviewAll->setVisible(hasRows);
    m_reviewAll->setEnabled(!scanning);
    m_reviewAll->setForeground(scanning ? Theme::textFaint() : Theme::blue());
    m_reviewAll->setToolTip(scanning ? QStringLiteral("Disabled while duplicate scan is in progress.")
                                     : QStringLiteral("Open the full Duplicate Finder."));
    m_duplicateScanning->setVisible(!hasRows && scanning);
    m_duplicateEmpty->setVisible(!hasRows && !scanning);
    m_duplicateList->setVisible(hasRows);
    refreshDuplicateProgress();
}

void DashboardView::refreshDuplicateProgress()
{
    const double progress = m_duplicates.progress();
    const QString percent = percentText(progress);
    m_headerPercent->setText(percent);
    m_scanningPercent->setText(percent);
    m_duplicateBar->setValue(int(std::clamp(progress, 0.0, 1.0) * 1000));
    const QString path = m_duplicates.currentPath();
    m_duplicatePath->setText(path);
    m_duplicatePath->setVisible(!path.isEmpty());
}

void DashboardView::rebuildDuplicateRows()
{
    qDeleteAll(m_duplicateParts);
    m_duplicateParts.clear();
    for (qsizetype i = 0; i < m_topGroups.size(); ++i) {
        if (i > 0) {
            QWidget *line = hDivider(m_duplicateList);
            m_duplicateColumn->addWidget(line);
            m_duplicateParts.append(line);
        }
        const DuplicateFileGroup group = m_topGroups.at(i);
        auto *row = new DuplicateRow(group, m_duplicateList);
        connect(row, &DuplicateRow::revealRequested, this, [group] {
            if (!group.files.isEmpty())
                FileViewer::instance().revealAndSelect({group.files.first().path});
        });
        connect(row, &DuplicateRow::menuRequested, this,
                [this, group](const QPoint &pos) { showMenu(duplicateMenu(group, this), pos); });
        m_duplicateColumn->addWidget(row);
        m_duplicateParts.append(row);
    }
}

QList<DuplicateRow *> DashboardView::duplicateRows() const
{
    QList<DuplicateRow *> rows;
    for (QWidget *part : m_duplicateParts) {
        if (auto *row = qobject_cast<DuplicateRow *>(part))
            rows.append(row);
    }
    return rows;
}

QMenu *DashboardView::duplicateMenu(const DuplicateFileGroup &group, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Review All Copies"), this, [this] { navigate(QStringLiteral("duplicates")); });
    if (!group.files.isEmpty()) {
        const QString first = group.files.first().path;
        menu->addAction(QStringLiteral("Reveal First Copy in ") + PlatformText::fileManagerName(), this,
                        [first] { FileViewer::instance().revealAndSelect({first}); });
        menu->addAction(QStringLiteral("Open First Copy"), this,
                        [first] { FileViewer::instance().openWithDefaultApp(first); });
    }
    menu->addSeparator();
    for (qsizetype i = 0; i < group.files.size(); ++i) {
        const QString path = group.files.at(i).path;
        menu->addAction(QStringLiteral("Reveal Copy %1").arg(i + 1), this,
                        [path] { FileViewer::instance().revealAndSelect({path}); });
    }
    return menu;
}

void DashboardView::scanAgain()
{
    m_duplicates.startScan();
}

// --- quick actions ---

QWidget *DashboardView::buildQuickActionsCard()
{
    auto *card = new DashboardCard(16, 12, this);
    card->setObjectName(QStringLiteral("quickActionsCard"));
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    addSectionHeader(header, QStringLiteral("bolt.fill"), QStringLiteral("QUICK ACTIONS"), card);
    header->addStretch(1);
    card->column()->addLayout(header);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (const QuickAction &action : std::as_const(m_quickActions)) {
        auto *tile = new QuickActionTile(action, card);
        connect(tile, &QuickActionTile::clicked, this, [this, action] { performQuickAction(action); });
        tiles->addWidget(tile, 1);
    }
    card->column()->addLayout(tiles);
    return card;
}

void DashboardView::performQuickAction(const QuickAction &action)
{
    const QString page = QuickAction::pageKey(action.name);
    if (!page.isEmpty())
        navigate(page);
}

#include "moc_DashboardView.cpp"
