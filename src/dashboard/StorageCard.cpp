/*
 * Builds the Dashboard's storage card and keeps it in step with DiskService. refresh() runs on
 * every storageBreakdownChanged and after each setter; during a scan it swaps Refresh for a
 * spinner with Cancel, and it feeds the bar, the last-scanned pill and the usage line. The disk
 * figures come only from setDisk() and start as placeholderDisk(). The categories come from the
 * service's cache, or from sampleCategories() while that cache is empty, and the bar then draws
 * them without buttons. A clicked category opens its first existing folder, or else the disk
 * analyzer page.
 */
#include "StorageCard.h"

#include "dashboard/DashboardWidgets.h"
#include "dashboard/StorageBar.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/DiskService.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/PillButtons.h"
#include "foundation/ReadingOrder.h"
#include "foundation/Theme.h"
#include "platform/FileName.h"
#include "platform/UrlOpener.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The breakdown's rows, in the order DiskService::storageFolders() gives their folders.
const QStringList BreakdownRows{QStringLiteral("Applications"), QStringLiteral("Documents"), QStringLiteral("App Data"),
                                QStringLiteral("Downloads"),    QStringLiteral("Pictures"),  QStringLiteral("Music"),
                                QStringLiteral("Desktop")};

// This is the page key for the View Details link, for System & Other, and for any category whose
// folders are all missing.
const QString DiskAnalyzerPage = QStringLiteral("diskAnalyzer");

} // namespace

// The tick clock starts at the service's now(), so the pill has a reference time before the first
// setTickClock().
StorageCard::StorageCard(DiskService &disk, QWidget *parent)
    : DashboardCard(16, 14, parent)
    , m_diskService(disk)
    , m_disk(placeholderDisk())
    , m_tickClock(disk.now())
{
    setObjectName(QStringLiteral("storageCard"));
    auto *header = new QHBoxLayout;
    DashboardWidgets::addSectionHeader(header, QStringLiteral("internaldrive.fill"), QStringLiteral("STORAGE"), this);
    header->addStretch(1);

    m_scanning = new QWidget(this);
    auto *scanning = new QHBoxLayout(m_scanning);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(6);
    scanning->addWidget(new ActivitySpinner(12, Theme::textFaint(), m_scanning));
    scanning->addWidget(Labels::text(QStringLiteral("Scanning..."), Theme::font(11), Theme::textFaint(), m_scanning));
    m_cancel = PillButtons::stop(m_scanning, PillButtons::Size::Compact);
    m_cancel->setObjectName(QStringLiteral("cancelStorage"));
    // Cancel asks the service to stop the storage breakdown only.
    connect(m_cancel, &PillButton::clicked, this, [this] { m_diskService.cancelStorageBreakdown(); });
    scanning->addWidget(m_cancel);
    header->addWidget(m_scanning);

    m_pill = new LastScannedPill(this);
    m_pill->setObjectName(QStringLiteral("storagePill"));
    header->addWidget(m_pill);
    m_refresh = DashboardWidgets::refreshButton(
        QStringLiteral("Refresh the storage breakdown (does not rescan Largest Directories)."), this);
    m_refresh->setObjectName(QStringLiteral("refreshStorage"));
    // Refresh starts two jobs on the service: a new storage breakdown and an analyzer scan of the
    // service's analyzer path.
    connect(m_refresh, &PillButton::clicked, this, [this] {
        m_diskService.rescanStorageBreakdown();
        m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), true);
    });
    header->addWidget(m_refresh);
    m_viewDetails = DashboardWidgets::linkButton(QStringLiteral("View Details →"), this);
    m_viewDetails->setObjectName(QStringLiteral("viewDetails"));
    connect(m_viewDetails, &PillButton::clicked, this, [this] { Q_EMIT pageRequested(DiskAnalyzerPage); });
    header->addWidget(m_viewDetails);
    column()->addLayout(header);

    m_storageBar = new StorageBar(this);
    connect(m_storageBar, &StorageBar::categoryClicked, this, &StorageCard::openCategory);
    // System & Other goes straight to the analyzer page, with no folder lookup.
    connect(m_storageBar, &StorageBar::systemAndOtherClicked, this, [this] { Q_EMIT pageRequested(DiskAnalyzerPage); });
    column()->addWidget(m_storageBar);

    auto *usage = new QHBoxLayout;
    usage->setSpacing(4);
    // Which disk the figures are of: the home's, which need not be the system's.
    m_diskName = Labels::text(QString(), Theme::font(11, QFont::Medium), Theme::textPrimary(), this);
    m_diskName->setObjectName(QStringLiteral("storageDiskName"));
    usage->addWidget(m_diskName);
    usage->addWidget(Labels::text(QStringLiteral("·"), Theme::font(11), Theme::textFaint(), this));
    m_usedText = Labels::text(QString(), Theme::font(11), Theme::textSecondary(), this);
    m_availableText = Labels::text(QString(), Theme::font(11), Theme::textSecondary(), this);
    m_totalText = Labels::text(QString(), Theme::font(11), Theme::textFaint(), this);
    usage->addWidget(m_usedText);
    usage->addWidget(Labels::text(QStringLiteral("·"), Theme::font(11), Theme::textFaint(), this));
    usage->addWidget(m_availableText);
    usage->addWidget(Labels::text(QStringLiteral("·"), Theme::font(11), Theme::textFaint(), this));
    usage->addWidget(m_totalText);
    usage->addStretch(1);
    column()->addLayout(usage);

    // Every change to the service's breakdown reruns refresh(); the call below fills the widgets
    // once before any such signal.
    connect(&m_diskService, &DiskService::storageBreakdownChanged, this, &StorageCard::refresh);
    refresh();
}

DiskUsage StorageCard::placeholderDisk()
{
    // These figures are m_disk's value from construction until setDisk() replaces them.
    return {536'870'912'000, 343'597'383'680, 193'273'528'320, QStringLiteral("System Disk")};
}

// Built once, on the first call. categories() returns this list only while the service's cache is
// empty, and the bar then gets it as placeholders, so no buttons are made for it.
const QList<StorageCategory> &StorageCard::sampleCategories()
{
    static const QList<StorageCategory> list{
        {QUuid::createUuid(),
         QStringLiteral("Applications"),
         98'200'000'000,
         QStringLiteral("58a6ff"),
         QStringLiteral("app.fill"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("Documents"),
         67'400'000'000,
         QStringLiteral("a371f7"),
         QStringLiteral("doc.fill"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("App Data"),
         34'100'000'000,
         QStringLiteral("3fb950"),
         QStringLiteral("books.vertical.fill"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("Downloads"),
         28'700'000'000,
         QStringLiteral("da3633"),
         QStringLiteral("arrow.down.circle.fill"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("Pictures"),
         22'100'000'000,
         QStringLiteral("d29922"),
         QStringLiteral("photo.fill"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("Music"),
         18'200'000'000,
         QStringLiteral("39d2c0"),
         QStringLiteral("music.note"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("Desktop"),
         15'300'000'000,
         QStringLiteral("f778ba"),
         QStringLiteral("desktopcomputer"),
         {}},
        {QUuid::createUuid(),
         QStringLiteral("System"),
         15'000'000'000,
         QStringLiteral("8b949e"),
         QStringLiteral("gearshape.fill"),
         {}},
    };
    return list;
}

void StorageCard::setDisk(const DiskUsage &disk)
{
    m_disk = disk;
    refresh();
}

// Only the pill reads the clock, but the whole card is refreshed.
void StorageCard::setTickClock(const QDateTime &now)
{
    m_tickClock = now;
    refresh();
}

QList<StorageCategory> StorageCard::categories() const
{
    const QList<StorageCategory> cached = m_diskService.cachedCategories();
    // An empty cache falls back to sampleCategories(). showsSampleCategories() makes the same
    // test, so the two agree within one refresh().
    return cached.isEmpty() ? sampleCategories() : cached;
}

bool StorageCard::showsSampleCategories() const
{
    return m_diskService.cachedCategories().isEmpty();
}

void StorageCard::setStarting(bool starting)
{
    m_starting = starting;
    refresh();
}

void StorageCard::refresh()
{
    // The caller's starting flag and a running breakdown both count as scanning.
    const bool scanning = m_starting || m_diskService.isScanningStorage();
    // The keyboard on Refresh goes to the scan's Cancel that takes its place, and back as the scan ends.
    if (scanning)
        PageFocus::showInstead(m_scanning, m_refresh, m_cancel);
    else
        PageFocus::showInstead(m_refresh, m_scanning, m_refresh);
    // The pill is hidden during a scan but still receives the last scan time, the cache lifetime
    // in seconds and the tick clock.
    m_pill->setVisible(!scanning);
    m_pill->setValues(m_diskService.lastBreakdownScan(), double(DiskService::cacheLifetimeSeconds()), m_tickClock);
    // The analyzer link is disabled while a scan is shown.
    DashboardWidgets::setAnalyzerLinkEnabled(m_viewDetails, !scanning);
    // The bar gets fresh data on every refresh and rebuilds its buttons each time, which is why
    // the reading order is applied afterwards.
    m_storageBar->setData(categories(), m_disk, showsSampleCategories());
    m_diskName->setText(DisplayName::of(m_disk.name));
    m_usedText->setText(formatBytes(m_disk.used) + QStringLiteral(" used"));
    m_availableText->setText(formatBytes(m_disk.available) + QStringLiteral(" available"));
    m_totalText->setText(formatBytes(m_disk.total) + QStringLiteral(" total"));
    // The bar's segments are made anew: Tab reaches them after the header, before the next card.
    ReadingOrder::apply(this);
}

QStringList StorageCard::categoryFolders(const QString &name) const
{
    // A known name maps by its position to a row of storageFolders(); for example, Downloads is
    // row 3. value() gives an empty list when the service returns fewer rows.
    const qsizetype row = BreakdownRows.indexOf(name);
    if (row >= 0)
        return m_diskService.storageFolders().value(row);
    // Any other name is taken as a folder directly under the home path, for example home +
    // /System.
    return {m_diskService.homePath() + QLatin1Char('/') + name};
}

void StorageCard::openCategory(const StorageCategory &category)
{
    // The first folder that exists is opened as a file URL and the search stops; an empty list, or
    // no existing folder, leads to the analyzer page.
    for (const QString &folder : categoryFolders(category.name)) {
        if (QFileInfo::exists(folder)) {
            UrlOpener::instance().open(FileName::toFileUrl(folder));
            return;
        }
    }
    Q_EMIT pageRequested(DiskAnalyzerPage);
}

#include "moc_StorageCard.cpp"
