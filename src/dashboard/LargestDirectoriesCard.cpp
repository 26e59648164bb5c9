/*
 * Shows the largest folders DiskService has found, and lets the user drill into any of them one
 * level at a time. Each level's child sizes are measured on a worker thread, and a breadcrumb bar
 * leads back up. The card has three pieces of state: m_drillPath, the crumbs opened;
 * m_drillChildren, the last level loaded; and m_drillJob, the token of the load in flight. Every
 * load abandons the previous one first, and finishDrill drops any result whose token is no longer
 * current. refresh() recomputes what is visible from the service's scan state, and it rebuilds the
 * rows only when their ids or inertness change. Until the service has published a list, fixed
 * sample rows are shown, and they are inert.
 */
#include "LargestDirectoriesCard.h"

#include "dashboard/DashboardWidgets.h"
#include "dashboard/DirectoryRow.h"
#include "dashboard/RoundedFill.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/ClipboardText.h"
#include "foundation/Color.h"
#include "foundation/DiskService.h"
#include "foundation/DisplayName.h"
#include "foundation/FileSystemService.h"
#include "foundation/Labels.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/PillButtons.h"
#include "foundation/ReadingOrder.h"
#include "foundation/Theme.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/PlatformText.h"
#include "platform/ProcessRegistry.h"
#include "platform/UrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRunnable>
#include <QVBoxLayout>

namespace {

// The page id that both the Full Analyzer link and the row menu's "Open in Disk Analyzer" item
// emit.
const QString DiskAnalyzerPage = QStringLiteral("diskAnalyzer");

} // namespace

LargestDirectoriesCard::LargestDirectoriesCard(DiskService &disk, QWidget *parent)
    : DashboardCard(16, 12, parent)
    , m_diskService(disk)
    , m_tickClock(disk.now())
{
    setObjectName(QStringLiteral("largestCard"));
    auto *header = new QHBoxLayout;
    DashboardWidgets::addSectionHeader(header, QStringLiteral("cube.fill"), QStringLiteral("LARGEST DIRECTORIES"),
                                       this);
    header->addStretch(1);

    // The spinner, label and Cancel form one group; refresh swaps it with the Refresh button.
    m_scanning = new QWidget(this);
    auto *scanning = new QHBoxLayout(m_scanning);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(4);
    scanning->addWidget(new ActivitySpinner(10, Theme::orange(), m_scanning));
    scanning->addWidget(
        Labels::text(QStringLiteral("Scanning…"), Theme::font(10, QFont::Medium), Theme::orange(), m_scanning));
    m_cancel = PillButtons::stop(m_scanning, PillButtons::Size::Compact);
    m_cancel->setObjectName(QStringLiteral("cancelLargest"));
    // Cancel stops only the largest-directories scan, not the analyzer scan that Refresh also
    // starts.
    connect(m_cancel, &PillButton::clicked, this, [this] { m_diskService.cancelLargestDirectories(); });
    scanning->addWidget(m_cancel);
    header->addWidget(m_scanning);

    m_pill = new LastScannedPill(this);
    m_pill->setObjectName(QStringLiteral("largestPill"));
    header->addWidget(m_pill);
    m_refresh = DashboardWidgets::refreshButton(
        QStringLiteral("Re-scan the directory list (does not refresh Storage above)."), this);
    m_refresh->setObjectName(QStringLiteral("refreshLargest"));
    // One press restarts two scans: the largest-directories list and the analyzer's scan of its
    // current path.
    connect(m_refresh, &PillButton::clicked, this, [this] {
        m_diskService.rescanLargestDirectories();
        m_diskService.scanAnalyzer(m_diskService.analyzerScanPath(), true);
    });
    header->addWidget(m_refresh);
    m_fullAnalyzer = DashboardWidgets::linkButton(QStringLiteral("Full Analyzer →"), this);
    m_fullAnalyzer->setObjectName(QStringLiteral("fullAnalyzer"));
    connect(m_fullAnalyzer, &PillButton::clicked, this, [this] { Q_EMIT pageRequested(DiskAnalyzerPage); });
    header->addWidget(m_fullAnalyzer);
    column()->addLayout(header);

    // The crumb bar is shown only while drilled; refreshCrumbs fills its row.
    m_crumbBar = new RoundedFill(Theme::hover(), 6, this);
    m_crumbBar->setObjectName(QStringLiteral("drillCrumbs"));
    m_crumbRow = new QHBoxLayout(m_crumbBar);
    m_crumbRow->setContentsMargins(8, 4, 8, 4);
    m_crumbRow->setSpacing(4);
    column()->addWidget(m_crumbBar);

    // The centred spinner shows while a drill level loads, in place of an empty-list message.
    m_drillStatus = new QWidget(this);
    auto *status = new QHBoxLayout(m_drillStatus);
    status->setContentsMargins(0, 20, 0, 20);
    status->addStretch(1);
    status->addWidget(new ActivitySpinner(14, Theme::textFaint(), m_drillStatus));
    status->addWidget(Labels::text(QStringLiteral("Scanning..."), Theme::font(11), Theme::textFaint(), m_drillStatus));
    status->addStretch(1);
    column()->addWidget(m_drillStatus);

    // The banner shows only at the top level while the scan runs, because only the top list is
    // being updated live.
    m_updateBanner = new RoundedFill(Color::withAlpha(Theme::orange(), 0.08f), 4, this);
    auto *banner = new QHBoxLayout(m_updateBanner);
    banner->setContentsMargins(8, 4, 8, 4);
    banner->setSpacing(6);
    banner->addWidget(
        Labels::symbol(QStringLiteral("arrow.triangle.2.circlepath"), 9, Theme::orange(), m_updateBanner));
    banner->addWidget(Labels::text(QStringLiteral("Results updating as scan progresses…"),
                                   Theme::font(10, QFont::Medium), Theme::orange(), m_updateBanner));
    banner->addStretch(1);
    column()->addWidget(m_updateBanner);

    m_directoryList = new QWidget(this);
    m_directoryColumn = new QVBoxLayout(m_directoryList);
    m_directoryColumn->setContentsMargins(0, 0, 0, 0);
    m_directoryColumn->setSpacing(0);
    column()->addWidget(m_directoryList);

    // The text is set by refresh; an empty string also hides the label.
    m_directoryEmpty = Labels::text(QString(), Theme::font(12), Theme::textFaint(), this);
    m_directoryEmpty->setObjectName(QStringLiteral("directoriesEmpty"));
    m_directoryEmpty->setAlignment(Qt::AlignCenter);
    m_directoryEmpty->setContentsMargins(0, 20, 0, 20);
    column()->addWidget(m_directoryEmpty);

    // Each change to the service's list re-runs refresh, which rebuilds rows only if their ids
    // changed.
    connect(&m_diskService, &DiskService::largestDirectoriesChanged, this, &LargestDirectoriesCard::refresh);
    // The pill shows the breakdown's age: it changes with the breakdown.
    connect(&m_diskService, &DiskService::storageBreakdownChanged, this, &LargestDirectoriesCard::refreshPill);
    refresh();
}

LargestDirectoriesCard::~LargestDirectoriesCard()
{
    // Cancels the probes of a load still running, so they stop after the card is gone.
    abandonDrill();
}

const QList<LargeDirectory> &LargestDirectoriesCard::sampleLargeDirs()
{
    // The list is built once, so its ids are created once; repeated refreshes yield the same row
    // key and skip the rebuild.
    static const QList<LargeDirectory> list{
        {QUuid::createUuid(), QStringLiteral("Xcode.app"), QStringLiteral("/Applications/Xcode.app"), 35'200'000'000},
        {QUuid::createUuid(), QStringLiteral("node_modules"), QStringLiteral("~/Projects/**/node_modules"),
         24'800'000'000},
        {QUuid::createUuid(), QStringLiteral("Photos Library"),
         QStringLiteral("~/Pictures/Photos Library.photoslibrary"), 22'100'000'000},
        {QUuid::createUuid(), QStringLiteral("Containers"), QStringLiteral("~/Library/Containers"), 18'600'000'000},
        {QUuid::createUuid(), QStringLiteral("Music Library"), QStringLiteral("~/Music/Music Library.musiclibrary"),
         15'200'000'000},
    };
    return list;
}

QList<LargeDirectory> LargestDirectoriesCard::largeDirs() const
{
    return showsSampleLargeDirs() ? sampleLargeDirs() : m_diskService.cachedLargeDirs();
}

bool LargestDirectoriesCard::showsSampleLargeDirs() const
{
    // Samples show only before any publish; once the service has published, even an empty list
    // counts as a real result and shows "No large folders found".
    return m_diskService.cachedLargeDirs().isEmpty() && !m_diskService.hasPublishedLargeDirs();
}

QList<LargeDirectory> LargestDirectoriesCard::displayedDirs() const
{
    // While drilled, the rows are the last loaded level. During a load this is still the level
    // being left, or empty after Top.
    return m_drillPath.isEmpty() ? largeDirs() : m_drillChildren;
}

void LargestDirectoriesCard::setTickClock(const QDateTime &now)
{
    m_tickClock = now;
    refresh();
}

void LargestDirectoriesCard::refreshPill()
{
    // The pill shows the age of the storage breakdown scan, not the directory scan, measured
    // against the tick clock with the cache lifetime as its limit.
    m_pill->setValues(m_diskService.lastBreakdownScan(), double(DiskService::cacheLifetimeSeconds()), m_tickClock);
}

void LargestDirectoriesCard::setStarting(bool starting)
{
    // Lets the caller show the scanning state before the service itself reports a scan.
    m_starting = starting;
    refresh();
}

void LargestDirectoriesCard::refresh()
{
    // While scanning, the keyboard moves from Refresh to the Cancel that replaces it. When
    // scanning ends it moves back to Refresh.
    const bool scanning = m_starting || m_diskService.isScanningLargestDirs();
    // The keyboard on Refresh goes to the scan's Cancel that takes its place, and back as the scan ends.
    if (scanning)
        PageFocus::showInstead(m_scanning, m_refresh, m_cancel);
    else
        PageFocus::showInstead(m_refresh, m_scanning, m_refresh);
    m_pill->setVisible(!scanning);
    refreshPill();
    // The analyzer link is disabled, not hidden, during a scan.
    DashboardWidgets::setAnalyzerLinkEnabled(m_fullAnalyzer, !scanning);

    const bool drilled = !m_drillPath.isEmpty();
    m_crumbBar->setVisible(drilled);
    m_drillStatus->setVisible(m_isDrilling);
    m_updateBanner->setVisible(!m_isDrilling && scanning && !drilled);

    const QList<LargeDirectory> rows = displayedDirs();
    QString emptyText;
    // An empty message needs no load and no scan in progress. For example, a drilled level with
    // zero children reads "No subdirectories found".
    if (!m_isDrilling && rows.isEmpty() && !scanning)
        emptyText = drilled ? QStringLiteral("No subdirectories found") : QStringLiteral("No large folders found");
    m_directoryEmpty->setText(emptyText);
    m_directoryEmpty->setVisible(!emptyText.isEmpty());
    rebuildDirectoryRows();
    // Rows and crumbs are made anew: Tab reaches them where they show, before the next card.
    ReadingOrder::apply(this);
}

void LargestDirectoriesCard::rebuildDirectoryRows()
{
    const QList<LargeDirectory> rows = displayedDirs();
    // Samples matter only at the top level; a drilled level never shows them.
    const bool samples = m_drillPath.isEmpty() && showsSampleLargeDirs();
    // While a level loads, the rows still listed belong to the level being left: a click on one would
    // put a folder under a parent it is not in.
    const bool inert = samples || (m_isDrilling && !m_drillPath.isEmpty());
    // The key is the inert/live prefix followed by every row id in order. For example, the same
    // three ids becoming inert changes the prefix and forces a rebuild, while an identical key
    // keeps the existing widgets and their focus.
    QString key = inert ? QStringLiteral("inert") : QStringLiteral("live");
    for (const LargeDirectory &row : rows)
        key += row.id.toString();
    if (key == m_directoryRowsKey)
        return;
    m_directoryRowsKey = key;

    qDeleteAll(m_directoryParts);
    m_directoryParts.clear();
    // Every row's bar is scaled against the first row's size. The fallback of 1 applies only to an
    // empty list, which builds no rows.
    const qint64 largest = rows.isEmpty() ? 1 : rows.first().size;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A divider goes between rows but not before the first; it joins m_directoryParts so it is
        // deleted with the rows.
        if (i > 0) {
            QWidget *line = DashboardWidgets::divider(m_directoryList);
            m_directoryColumn->addWidget(line);
            m_directoryParts.append(line);
        }
        // The entry is copied so that each lambda owns its directory, independent of the list it
        // came from.
        const LargeDirectory entry = rows.at(i);
        // The colour comes from the row's position, so the same index always gets the same chart
        // colour.
        auto *row = new DirectoryRow(entry, Theme::chartColor(i), largest, inert, m_directoryList);
        connect(row, &DirectoryRow::clicked, this, [this, entry] { drillInto(entry); });
        connect(row, &DirectoryRow::revealRequested, this, [this, entry] { revealDirectory(entry); });
        connect(row, &DirectoryRow::menuRequested, this,
                [this, entry](const QPoint &pos) { DashboardWidgets::showMenu(directoryMenu(entry, this), pos); });
        m_directoryColumn->addWidget(row);
        m_directoryParts.append(row);
    }
}

QList<DirectoryRow *> LargestDirectoriesCard::directoryRows() const
{
    QList<DirectoryRow *> rows;
    // m_directoryParts mixes rows and dividers; the qobject_cast keeps only the rows.
    for (QWidget *part : m_directoryParts) {
        if (auto *row = qobject_cast<DirectoryRow *>(part))
            rows.append(row);
    }
    return rows;
}

void LargestDirectoriesCard::refreshCrumbs()
{
    // The whole bar is rebuilt on each call. It runs Top, then a chevron and crumb per path entry,
    // then a spacer and the file-manager button. Only buttons go into m_crumbButtons.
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
    connect(top, &PillButton::clicked, this, &LargestDirectoriesCard::resetDrill);
    addPart(top);
    m_crumbButtons.append(top);
    for (qsizetype i = 0; i < m_drillPath.size(); ++i) {
        addPart(Labels::symbol(QStringLiteral("chevron.right"), 8, Theme::textFaint(), m_crumbBar));
        auto *crumb = new PillButton(DisplayName::of(m_drillPath.at(i).name), m_crumbBar);
        crumb->setFont(Theme::font(11));
        // The last crumb is drawn in the primary colour, marking the folder shown; earlier crumbs
        // are blue links.
        crumb->setForeground(i == m_drillPath.size() - 1 ? Theme::textPrimary() : Theme::blue());
        crumb->setFocusPolicy(Qt::TabFocus);
        // Captures the depth, so a click cuts the path back to that crumb; clicking the last crumb
        // reloads the same level.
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
    // Opens the folder of the last crumb. While there are crumbs the bar is visible, so the guard
    // only covers an empty path.
    connect(fileManager, &PillButton::clicked, this, [this] {
        if (!m_drillPath.isEmpty())
            revealDirectory(m_drillPath.last());
    });
    addPart(fileManager);
    m_crumbButtons.append(fileManager);
}

void LargestDirectoriesCard::drillInto(const LargeDirectory &dir)
{
    // The folder is pushed before loading so the crumb for it appears while its children are
    // measured.
    m_drillPath.append(dir);
    startDrillLoad(dir.path);
}

void LargestDirectoriesCard::goToCrumb(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_drillPath.size())
        return;
    // For example, with the path A/B/C and index 1, the path becomes A/B and B's children are
    // loaded again.
    m_drillPath = m_drillPath.mid(0, index + 1);
    startDrillLoad(m_drillPath.last().path);
}

void LargestDirectoriesCard::resetDrill()
{
    // The load is abandoned before clearing so its probes are cancelled with the token still set.
    abandonDrill();
    m_drillPath.clear();
    m_drillChildren.clear();
    refreshCrumbs();
    refresh();
}

void LargestDirectoriesCard::startDrillLoad(const QString &path)
{
    // A newer load replaces the pending one: only that one's probes end.
    abandonDrill();
    // The token both tags the probes for cancelling and identifies the result when it returns.
    const quint64 job = ProcessRegistry::newJobToken();
    m_drillJob = job;
    m_isDrilling = true;
    // The card is reached through a guarded pointer, and the result is posted back to the GUI
    // thread, where finishDrill runs.
    const QPointer<LargestDirectoriesCard> self = MainThread::guard(this);
    DiskService *disk = &m_diskService;
    JobPools::blocking().start(QRunnable::create([self, disk, path, job] {
        // childSizes runs on the blocking pool, off the GUI thread, and is given the job token.
        QList<LargeDirectory> children = disk->childSizes(path, job);
        MainThread::post(self, [children = std::move(children), job](LargestDirectoriesCard *card) {
            card->finishDrill(job, children);
        });
    }));
    // The crumbs and the spinner update at once, before any result arrives.
    refreshCrumbs();
    refresh();
}

void LargestDirectoriesCard::finishDrill(quint64 job, const QList<LargeDirectory> &children)
{
    // A newer load, Top or a move away owns the card now.
    if (job != m_drillJob)
        return;
    // Clearing the token means a later abandonDrill cancels nothing for a finished load.
    m_drillJob = 0;
    m_drillChildren = children;
    m_isDrilling = false;
    refresh();
    // The signal comes after refresh, so listeners see the new rows already built.
    Q_EMIT drillFinished();
}

void LargestDirectoriesCard::abandonDrill()
{
    // With no load running there is nothing to cancel, and m_isDrilling is left as it is.
    if (m_drillJob == 0)
        return;
    // Only probes in the Generic context tagged with this job are cancelled.
    m_diskService.cancelProbes(DiskService::ProbeContext::Generic, m_drillJob);
    m_drillJob = 0;
    m_isDrilling = false;
}

void LargestDirectoriesCard::revealDirectory(const LargeDirectory &dir)
{
    // Opens the folder itself through its file URL; the menu's Reveal instead selects it in the
    // file manager.
    UrlOpener::instance().open(FileName::toFileUrl(dir.path));
}

void LargestDirectoriesCard::copyPath(const LargeDirectory &dir)
{
    ClipboardText::copy(dir.path);
}

QMenu *LargestDirectoriesCard::directoryMenu(const LargeDirectory &dir, QWidget *parent)
{
    // The menu is parented to the given widget and returned for the caller to show and own.
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Drill Into"), this, [this, dir] { drillInto(dir); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), this,
                    [dir] { FileViewer::instance().revealAndSelect({dir.path}); });
    // The request names only the analyzer page; the chosen directory is not passed along.
    menu->addAction(QStringLiteral("Open in Disk Analyzer"), this, [this] { Q_EMIT pageRequested(DiskAnalyzerPage); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, dir] { copyPath(dir); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open in Terminal"), this,
                    [dir] { FileSystemService::shared().openInTerminal(dir.path); });
    return menu;
}

#include "moc_LargestDirectoriesCard.cpp"
