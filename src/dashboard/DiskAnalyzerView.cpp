#include "DiskAnalyzerView.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/AnalyzerParentRow.h"
#include "dashboard/CrumbButton.h"
#include "dashboard/TreemapView.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/CardStyle.h"
#include "foundation/ClipboardText.h"
#include "foundation/DiskService.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"
#include "foundation/FileEntryTree.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PillButton.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FileViewer.h"
#include "platform/FolderPicker.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/PlatformText.h"
#include "platform/ProcessRegistry.h"
#include "platform/SymbolIcon.h"
#include "platform/UrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRunnable>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cerrno>

#include <algorithm>
#include <cmath>

namespace {

QFont trackedFont(int size, QFont::Weight weight)
{
    QFont font = Theme::font(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A 1-point line in a colour, inset from the left.
QWidget *divider(const QColor &color, int leadingInset, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setFixedHeight(1);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(leadingInset, 0, 0, 0);
    auto *line = new QWidget(holder);
    Labels::fillBackground(line, color);
    row->addWidget(line);
    return holder;
}

QWidget *card(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    Labels::fillBackground(widget, Theme::surface());
    CardStyle::apply(widget);
    return widget;
}

PillButton *headerButton(const QString &text, const QString &symbol, const QColor &foreground,
                         const QColor &background, const QMargins &padding, qreal radius, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(12, QFont::Medium));
    button->setParts({{symbol, 11, 0}, {}});
    button->setSpacing(4);
    button->setForeground(foreground);
    button->setBackground(background);
    button->setPadding(padding);
    button->setCornerRadius(radius);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

DiskAnalyzerView::DiskAnalyzerView(QWidget *parent)
    : DiskAnalyzerView(DiskService::shared(), FDAService::shared(), parent)
{
}

DiskAnalyzerView::DiskAnalyzerView(DiskService &disk, FDAService &fda, QWidget *parent)
    : QWidget(parent)
    , m_disk(disk)
    , m_fda(fda)
    , m_tickClock(QDateTime::currentDateTimeUtc())
{
    setObjectName(QStringLiteral("diskAnalyzerView"));
    build();
    m_tickTimer.setInterval(TickIntervalMs);
    connect(&m_tickTimer, &QTimer::timeout, this, [this] {
        m_tickClock = QDateTime::currentDateTimeUtc();
        refresh();
    });
    m_tickTimer.start();
    connect(&m_disk, &DiskService::analyzerChanged, this, &DiskAnalyzerView::refresh);
    refresh();
}

DiskAnalyzerView::~DiskAnalyzerView()
{
    abandonDrill();
}

void DiskAnalyzerView::build()
{
    Labels::fillBackground(this, Theme::background());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new FDABanner(QString::fromLatin1(DiskService::AnalyzerAccessContext), m_fda, this));
    column->addWidget(divider(Theme::border(), 0, this));

    m_content = new QStackedWidget(this);
    m_content->addWidget(buildProgress());
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("analyzerScroll"));
    m_scroll->setAccessibleName(QStringLiteral("Visual map and contents"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    ScrollBarStyle::apply(m_scroll);
    auto *cards = new QWidget(m_scroll);
    cards->setObjectName(QStringLiteral("analyzerCards"));
    Labels::fillBackground(cards, Theme::background());
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(buildMapCard());
    cardColumn->addWidget(buildContentsCard());
    cardColumn->addStretch(1);
    m_scroll->setWidget(cards);
    m_content->addWidget(m_scroll);
    column->addWidget(m_content, 1);

    m_backShortcut = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    m_backShortcut->setContext(Qt::WindowShortcut);
    connect(m_backShortcut, &QShortcut::activated, this, &DiskAnalyzerView::goBack);
}

QWidget *DiskAnalyzerView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("analyzerHeader"));
    Labels::fillBackground(header, Theme::surface());
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(Labels::symbol(QStringLiteral("internaldrive"), 16, Theme::blue(), header));
    title->addWidget(Labels::text(QStringLiteral("Disk Analyzer"), Theme::font(16, QFont::Bold), Theme::textPrimary(),
                               header));
    title->addStretch(1);

    m_scanningBox = new QWidget(header);
    auto *scanning = new QHBoxLayout(m_scanningBox);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(8);
    scanning->addWidget(new ActivitySpinner(14, Theme::textMuted(), m_scanningBox));
    scanning->addWidget(
        Labels::text(QStringLiteral("Scanning..."), Theme::font(12), Theme::textMuted(), m_scanningBox));
    auto *cancel = new PillButton(QStringLiteral("Cancel"), m_scanningBox);
    cancel->setObjectName(QStringLiteral("cancelScan"));
    cancel->setFont(Theme::font(11, QFont::Medium));
    cancel->setForeground(Theme::red());
    cancel->setBackground(withAlpha(Theme::red(), 0.12f));
    cancel->setPadding(QMargins(10, 4, 10, 4));
    cancel->setCornerRadius(5);
    cancel->setToolTip(QStringLiteral("Stop scanning"));
    cancel->setFocusPolicy(Qt::TabFocus);
    connect(cancel, &PillButton::clicked, this, [this] { m_disk.cancelAnalyzerScan(); });
    scanning->addWidget(cancel);
    title->addWidget(m_scanningBox);

    m_idleBox = new QWidget(header);
    auto *idle = new QHBoxLayout(m_idleBox);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(8);
    m_pill = new LastScannedPill(m_idleBox);
    idle->addWidget(m_pill);
    PillButton *change = headerButton(QStringLiteral("Change Folder"), QStringLiteral("folder.badge.gearshape"),
                                      Theme::textMuted(), Theme::raised(), QMargins(10, 5, 10, 5), 6, m_idleBox);
    change->setObjectName(QStringLiteral("changeFolder"));
    connect(change, &PillButton::clicked, this, &DiskAnalyzerView::chooseFolder);
    idle->addWidget(change);
    PillButton *rescanButton = headerButton(QStringLiteral("Rescan"), QStringLiteral("arrow.clockwise"), Theme::blue(),
                                            withAlpha(Theme::blue(), 0.1f), QMargins(12, 5, 12, 5), 6, m_idleBox);
    rescanButton->setObjectName(QStringLiteral("rescan"));
    connect(rescanButton, &PillButton::clicked, this, &DiskAnalyzerView::rescan);
    idle->addWidget(rescanButton);
    title->addWidget(m_idleBox);
    // Both forms of the header take the same height, so the breadcrumb does not jump when a scan starts.
    const int rowHeight = std::max(m_idleBox->sizeHint().height(), m_scanningBox->sizeHint().height());
    m_idleBox->setFixedHeight(rowHeight);
    m_scanningBox->setFixedHeight(rowHeight);
    column->addLayout(title);
    column->addWidget(buildBreadcrumbBar());
    return header;
}

QWidget *DiskAnalyzerView::buildBreadcrumbBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("analyzerBreadcrumb"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#analyzerBreadcrumb { background: %1; border-radius: 6px; }")
                           .arg(Theme::hover().name()));
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(0);

    m_backButton = new PillButton(QString(), bar);
    m_backButton->setObjectName(QStringLiteral("goBack"));
    m_backButton->setParts({{QStringLiteral("chevron.left"), 11, 0}});
    m_backButton->setForeground(Theme::blue());
    m_backButton->setBackground(withAlpha(Theme::blue(), 0.1f));
    m_backButton->setPadding(QMargins(4, 4, 4, 4));
    m_backButton->setCornerRadius(4);
    m_backButton->setAccessibleName(QStringLiteral("Go back"));
    m_backButton->setToolTip(QStringLiteral("Go back"));
    m_backButton->setFocusPolicy(Qt::TabFocus);
    connect(m_backButton, &PillButton::clicked, this, &DiskAnalyzerView::goBack);
    row->addWidget(m_backButton);
    row->addSpacing(8);

    m_homeCrumb = new CrumbButton(QString(), bar);
    m_homeCrumb->setObjectName(QStringLiteral("homeCrumb"));
    m_homeCrumb->setSymbol(QStringLiteral("house.fill"), 9);
    connect(m_homeCrumb, &CrumbButton::clicked, this, &DiskAnalyzerView::goHome);
    row->addWidget(m_homeCrumb);

    m_crumbRow = new QHBoxLayout;
    m_crumbRow->setContentsMargins(0, 0, 0, 0);
    m_crumbRow->setSpacing(0);
    row->addLayout(m_crumbRow);
    row->addStretch(1);
    row->addSpacing(12);

    m_openButton = new PillButton(QStringLiteral("Open in ") + PlatformText::fileManagerName(), bar);
    m_openButton->setObjectName(QStringLiteral("openInFileManager"));
    m_openButton->setFont(Theme::font(11));
    m_openButton->setParts({{QStringLiteral("folder"), 10, 0}, {}});
    m_openButton->setSpacing(4);
    m_openButton->setForeground(Theme::textMuted());
    m_openButton->setFocusPolicy(Qt::TabFocus);
    connect(m_openButton, &PillButton::clicked, this, &DiskAnalyzerView::openCurrentInFileManager);
    row->addWidget(m_openButton);
    row->addSpacing(12);
    m_sizeLabel = Labels::text(QString(), Theme::font(12, QFont::DemiBold), Theme::textFaint(), bar);
    m_sizeLabel->setObjectName(QStringLiteral("currentSize"));
    row->addWidget(m_sizeLabel);
    return bar;
}

QWidget *DiskAnalyzerView::buildProgress()
{
    auto *state = new QWidget(this);
    state->setObjectName(QStringLiteral("analyzerProgress"));
    auto *column = new QVBoxLayout(state);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new ActivitySpinner(32, Theme::textMuted(), state), 0, Qt::AlignHCenter);
    column->addWidget(Labels::text(QStringLiteral("Analyzing disk usage..."), Theme::font(14, QFont::Medium),
                                Theme::textMuted(), state),
                      0, Qt::AlignHCenter);
    m_scanningPath = new ElidedLabel(QString(), Qt::ElideMiddle, state);
    m_scanningPath->setObjectName(QStringLiteral("scanningPath"));
    m_scanningPath->setFont(Theme::monoFont11());
    m_scanningPath->setColor(Theme::textFaint());
    column->addWidget(m_scanningPath, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QWidget *DiskAnalyzerView::buildMapCard()
{
    m_mapCard = card(QStringLiteral("visualMapCard"), this);
    auto *column = new QVBoxLayout(m_mapCard);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(Labels::text(QStringLiteral("VISUAL MAP"), trackedFont(11, QFont::Bold), Theme::textMuted(),
                                m_mapCard));
    header->addStretch(1);
    m_mapCount = Labels::text(QString(), Theme::font(11), Theme::textFaint(), m_mapCard);
    m_mapCount->setObjectName(QStringLiteral("mapCount"));
    header->addWidget(m_mapCount);
    column->addLayout(header);
    m_treemap = new TreemapView(m_mapCard);
    m_treemap->setFixedHeight(MapHeight);
    m_treemap->setCornerRadius(8);
    column->addWidget(m_treemap);
    return m_mapCard;
}

QWidget *DiskAnalyzerView::buildContentsCard()
{
    QWidget *contents = card(QStringLiteral("contentsCard"), this);
    auto *column = new QVBoxLayout(contents);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_contentsTitle = Labels::text(QString(), trackedFont(11, QFont::Bold), Theme::textMuted(), contents);
    m_contentsTitle->setObjectName(QStringLiteral("contentsTitle"));
    column->addWidget(m_contentsTitle);

    // The headings line up with the row columns: stripe, symbol, name, size, share, reveal.
    auto *headings = new QHBoxLayout;
    headings->setContentsMargins(8, 0, 8, 0);
    headings->setSpacing(10);
    const QFont headingFont = trackedFont(10, QFont::Bold);
    headings->addSpacing(3 + 10 + 18);
    headings->addWidget(Labels::text(QStringLiteral("NAME"), headingFont, Theme::textFaint(), contents), 1);
    for (const auto &[text, width] :
         {std::pair{QStringLiteral("SIZE"), 80}, std::pair{QStringLiteral("% OF PARENT"), 90}}) {
        QLabel *heading = Labels::text(text, headingFont, Theme::textFaint(), contents);
        heading->setFixedWidth(width);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headings->addWidget(heading);
    }
    headings->addSpacing(24);
    column->addLayout(headings);

    m_parentRow = new AnalyzerParentRow(contents);
    m_parentRow->setObjectName(QStringLiteral("parentRow"));
    connect(m_parentRow, &AnalyzerParentRow::clicked, this, &DiskAnalyzerView::goBack);
    column->addWidget(m_parentRow);
    m_parentDivider = divider(Theme::divider(), 40, contents);
    column->addWidget(m_parentDivider);

    m_body = new QStackedWidget(contents);
    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("loadingContents"));
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(0, 30, 0, 30);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new ActivitySpinner(14, Theme::textMuted(), loading));
    loadingRow->addWidget(
        Labels::text(QStringLiteral("Loading contents..."), Theme::font(12), Theme::textFaint(), loading));
    loadingRow->addStretch(1);
    m_body->addWidget(loading);

    auto *empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("emptyContents"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 30, 0, 30);
    emptyColumn->setSpacing(6);
    emptyColumn->addWidget(Labels::symbol(QStringLiteral("folder"), 24, Theme::textFaint(), empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(
        Labels::text(QStringLiteral("Empty directory"), Theme::font(12), Theme::textFaint(), empty), 0,
        Qt::AlignHCenter);
    m_body->addWidget(empty);

    m_model = new AnalyzerEntriesModel(this);
    m_list = new AnalyzerEntriesList(m_body);
    m_list->setObjectName(QStringLiteral("contentsList"));
    m_list->setModel(m_model);
    connect(m_list, &AnalyzerEntriesList::rowActivated, this,
            [this](int row) { drillInto(m_model->entryAt(row)); });
    connect(m_list, &AnalyzerEntriesList::revealClicked, this,
            [this](int row) { revealEntry(m_model->entryAt(row)); });
    connect(m_list, &AnalyzerEntriesList::contextMenuRequested, this, &DiskAnalyzerView::showContextMenu);
    connect(m_list, &AnalyzerEntriesList::currentRowMoved, this, [this](const QRect &rect) {
        const QPoint top = m_list->mapTo(m_scroll->widget(), rect.topLeft());
        m_scroll->ensureVisible(top.x(), top.y() + rect.height() / 2, 0, rect.height() / 2 + 20);
    });
    m_body->addWidget(m_list);
    column->addWidget(m_body);
    return contents;
}

std::optional<FileEntry> DiskAnalyzerView::currentEntry() const
{
    if (!m_breadcrumb.isEmpty())
        return m_breadcrumb.constLast();
    return m_disk.analyzerRoot();
}

QList<FileEntry> DiskAnalyzerView::sortedChildren() const
{
    const std::optional<FileEntry> entry = currentEntry();
    if (!entry || !entry->children)
        return {};
    QList<FileEntry> children = *entry->children;
    sortBySizeDescending(children);
    return children;
}

QString DiskAnalyzerView::parentName() const
{
    if (m_breadcrumb.size() >= 2)
        return m_breadcrumb.at(m_breadcrumb.size() - 2).name;
    const std::optional<FileEntry> root = m_disk.analyzerRoot();
    return root ? root->name : QStringLiteral("Home");
}

DiskAnalyzerView::Body DiskAnalyzerView::body() const
{
    if (m_isScanningDeeper)
        return Body::Loading;
    return sortedChildren().isEmpty() ? Body::Empty : Body::Rows;
}

bool DiskAnalyzerView::isShowingProgress() const
{
    return m_disk.isScanningAnalyzer() && !m_disk.analyzerRoot();
}

bool DiskAnalyzerView::isShowingMap() const
{
    const std::optional<FileEntry> entry = currentEntry();
    return entry && entry->children && !entry->children->isEmpty();
}

void DiskAnalyzerView::setBreadcrumb(const QList<FileEntry> &crumbs)
{
    abandonDrill();
    m_breadcrumb = crumbs;
    refresh();
}

void DiskAnalyzerView::goBack()
{
    if (m_breadcrumb.isEmpty())
        return;
    setBreadcrumb(m_breadcrumb.mid(0, m_breadcrumb.size() - 1));
}

void DiskAnalyzerView::navigateToCrumb(int index)
{
    if (index < 0 || index + 1 >= m_breadcrumb.size())
        return;
    setBreadcrumb(m_breadcrumb.mid(0, index + 1));
}

void DiskAnalyzerView::goHome()
{
    if (!m_breadcrumb.isEmpty())
        setBreadcrumb({});
}

void DiskAnalyzerView::chooseFolder()
{
    FolderPickerRequest request;
    request.title = QStringLiteral("Choose a folder to analyze");
    request.startFolder = m_disk.analyzerScanPath();
    const QString chosen = FolderPicker::instance().chooseFolder(this, request);
    if (chosen.isEmpty())
        return;
    m_disk.setAnalyzerScanPath(chosen);
    setBreadcrumb({});
    m_disk.scanAnalyzer(chosen, true);
}

void DiskAnalyzerView::rescan()
{
    if (m_disk.isScanningAnalyzer())
        return;
    setBreadcrumb({});
    m_disk.scanAnalyzer(m_disk.analyzerScanPath(), true);
}

void DiskAnalyzerView::selectFirst()
{
    if (m_model->rowCount() == 0)
        return;
    m_list->setFocus(Qt::OtherFocusReason);
    m_list->setCurrentIndex(m_model->index(0, 0));
}

void DiskAnalyzerView::drillInto(const FileEntry &entry)
{
    if (!entry.isDirectory) {
        revealEntry(entry);
        return;
    }
    if (entry.children && !entry.children->isEmpty()) {
        QList<FileEntry> crumbs = m_breadcrumb;
        crumbs.append(entry);
        setBreadcrumb(crumbs);
        return;
    }
    scanDeeper(entry.path);
}

void DiskAnalyzerView::scanDeeper(const QString &path)
{
    // A newer drill replaces the running one: only that one's probes end.
    abandonDrill();
    const quint64 job = ProcessRegistry::newJobToken();
    m_drillJob = job;
    m_drillGeneration = m_disk.analyzerScanGeneration();
    const std::optional<FileEntry> origin = currentEntry();
    m_drillOrigin = origin ? origin->id : QUuid();
    m_isScanningDeeper = true;
    // Cleared before the worker starts, so a stop of an earlier page scan does not cut this one short.
    FileSystemService::shared().setScanCancelled(false);
    const QPointer<DiskAnalyzerView> self = MainThread::guard(this);
    JobPools::blocking().start(QRunnable::create([self, path, job] {
        FileEntry node = FileSystemService::shared().scanTree(path, 0, 1, job);
        MainThread::post(self, [node = std::move(node), job](DiskAnalyzerView *view) { view->finishDrill(job, node); });
    }));
    refresh();
}

void DiskAnalyzerView::finishDrill(quint64 job, const FileEntry &node)
{
    // A newer drill or a move away owns the page now.
    if (job != m_drillJob)
        return;
    m_drillJob = 0;
    m_isScanningDeeper = false;
    const std::optional<FileEntry> current = currentEntry();
    const bool pushed = m_disk.analyzerScanGeneration() == m_drillGeneration
                        && (current ? current->id : QUuid()) == m_drillOrigin;
    if (pushed)
        m_breadcrumb.append(node);
    refresh();
    Q_EMIT drillFinished(pushed);
}

void DiskAnalyzerView::abandonDrill()
{
    if (m_drillJob == 0)
        return;
    m_disk.cancelProbes(DiskService::ProbeContext::Generic, m_drillJob);
    m_drillJob = 0;
    m_isScanningDeeper = false;
}

void DiskAnalyzerView::tapBlock(const StorageCategory &block, const QList<FileEntry> &children)
{
    for (const FileEntry &child : children) {
        if (child.name == block.name) {
            drillInto(child);
            return;
        }
    }
}

void DiskAnalyzerView::revealEntry(const FileEntry &entry)
{
    FileViewer::instance().revealAndSelect({entry.path});
}

void DiskAnalyzerView::openEntry(const FileEntry &entry)
{
    FileViewer::instance().openWithDefaultApp(entry.path);
}

void DiskAnalyzerView::copyPath(const FileEntry &entry)
{
    ClipboardText::copy(entry.path);
}

void DiskAnalyzerView::openInTerminal(const FileEntry &entry)
{
    FileSystemService::shared().openInTerminal(entry.path);
}

void DiskAnalyzerView::openCurrentInFileManager()
{
    if (const std::optional<FileEntry> entry = currentEntry())
        UrlOpener::instance().open(FileName::toFileUrl(entry->path));
}

QString DiskAnalyzerView::trashMenuLabel(bool waitForScan)
{
    return waitForScan ? QStringLiteral("Move to Trash (wait for scan)") : QStringLiteral("Move to Trash");
}

QMenu *DiskAnalyzerView::entryContextMenu(const FileEntry &entry, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (entry.isDirectory)
        menu->addAction(QStringLiteral("Drill Into"), this, [this, entry] { drillInto(entry); });
    else
        menu->addAction(QStringLiteral("Open"), this, [this, entry] { openEntry(entry); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), this,
                    [this, entry] { revealEntry(entry); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, entry] { copyPath(entry); });
    if (entry.isDirectory) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Open in Terminal"), this, [this, entry] { openInTerminal(entry); });
    }
    menu->addSeparator();
    const bool waiting = m_disk.isScanningAnalyzer() || m_isScanningDeeper;
    QAction *trash = menu->addAction(trashMenuLabel(waiting), this, [this, entry] { moveToTrash(entry); });
    trash->setEnabled(!waiting && !m_isTrashing);
    return menu;
}

void DiskAnalyzerView::showContextMenu(int row, const QPoint &globalPos)
{
    const FileEntry entry = m_model->entryAt(row);
    if (entry.id.isNull())
        return;
    QMenu *menu = entryContextMenu(entry, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

namespace {

// Re-checked right before the move: the row may describe an item that was replaced since the scan.
std::optional<FileError> changedSinceScan(const QString &path, bool isDirectory, qint64 size)
{
    const FileStatus now = FileStatus::of(path);
    if (!now.exists)
        return FileError::posix(now.error);
    if (now.isDirectory() != isDirectory || (!isDirectory && now.size != size))
        return FileError::posix(ESTALE, QStringLiteral("it changed since the scan."));
    return std::nullopt;
}

} // namespace

void DiskAnalyzerView::moveToTrash(const FileEntry &entry)
{
    // One move at a time, and never while a scan may still hand back the item it is moving.
    if (m_isTrashing || m_disk.isScanningAnalyzer() || m_isScanningDeeper)
        return;
    m_isTrashing = true;
    const QPointer<DiskService> disk = MainThread::guard(&m_disk);
    const QPointer<DiskAnalyzerView> self = MainThread::guard(this);
    JobPools::blocking().start(QRunnable::create([disk, self, path = entry.path, size = entry.size,
                                                  isDirectory = entry.isDirectory] {
        std::optional<FileError> error = changedSinceScan(path, isDirectory, size);
        if (!error)
            error = FileSystemService::shared().moveToTrash(path);
        // The tree learns of the move even when the page has gone meanwhile.
        if (!error)
            MainThread::post(disk, [path, size](DiskService *service) { service->removeAnalyzerItem(path, size); });
        MainThread::post(self, [path, size, error](DiskAnalyzerView *view) { view->finishTrash(path, size, error); });
    }));
}

void DiskAnalyzerView::finishTrash(const QString &path, qint64 size, const std::optional<FileError> &error)
{
    m_isTrashing = false;
    if (error) {
        showAlert(QStringLiteral("Couldn't move to trash: ") + error->message);
        Q_EMIT trashFinished(path, false);
        return;
    }
    // The crumbs are copies of the tree: each loses the item as the tree did.
    for (FileEntry &crumb : m_breadcrumb)
        FileEntryTree::removeItem(crumb, path, size);
    refresh();
    Q_EMIT trashFinished(path, true);
}

void DiskAnalyzerView::showAlert(const QString &message)
{
    if (m_alert)
        m_alert->close();
    // Plain text: a file name may look like markup.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QString(), QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(message);
    alert->setWindowModality(Qt::WindowModal);
    connect(alert, &QDialog::finished, this, [this, alert] {
        if (m_alert == alert)
            m_alert = nullptr;
        alert->deleteLater();
    });
    m_alert = alert;
    alert->open();
}

void DiskAnalyzerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_disk.scanAnalyzer(m_disk.analyzerScanPath(), false);
}

void DiskAnalyzerView::refresh()
{
    const bool scanning = m_disk.isScanningAnalyzer();
    m_scanningBox->setVisible(scanning);
    m_idleBox->setVisible(!scanning);
    m_pill->setValues(m_disk.lastAnalyzerScan(), double(DiskService::cacheLifetimeSeconds()), m_tickClock);

    refreshCrumbs();
    const std::optional<FileEntry> current = currentEntry();
    m_openButton->setVisible(current.has_value());
    m_sizeLabel->setVisible(current.has_value());
    m_sizeLabel->setText(current ? formatBytes(current->size) : QString());
    m_backShortcut->setEnabled(!m_breadcrumb.isEmpty());

    m_scanningPath->setText(QStringLiteral("Scanning ") + m_disk.analyzerScanPath());
    m_content->setCurrentIndex(isShowingProgress() ? 0 : 1);

    const QList<FileEntry> children = sortedChildren();
    m_mapCard->setVisible(isShowingMap());
    m_mapCount->setText(QString::number(current && current->children ? current->children->size() : 0)
                        + QStringLiteral(" items · ") + formatBytes(current ? current->size : 0));
    const QList<StorageCategory> blocks = treemapCategories(children);
    // Rebuilt only when the blocks change, so a pointer resting on a tile keeps its highlight.
    const QList<StorageCategory> shown = m_treemap->categories();
    const bool sameBlocks = std::equal(blocks.cbegin(), blocks.cend(), shown.cbegin(), shown.cend(),
                                       [](const StorageCategory &a, const StorageCategory &b) {
                                           return a.name == b.name && a.size == b.size && a.color == b.color;
                                       });
    if (!sameBlocks)
        m_treemap->setCategories(blocks);
    m_treemap->setOnTap([this, children](const StorageCategory &block) { tapBlock(block, children); });

    m_contentsTitle->setText(QStringLiteral("CONTENTS (") + QString::number(children.size())
                             + QStringLiteral(" items)"));
    const bool nested = !m_breadcrumb.isEmpty();
    m_parentRow->setVisible(nested);
    m_parentDivider->setVisible(nested);
    m_parentRow->setParentName(parentName());

    const qint64 parentSize = current ? current->size : 1;
    const QList<FileEntry> listed = m_model->entries();
    const bool sameRows = parentSize == m_model->parentSize()
                          && std::equal(children.cbegin(), children.cend(), listed.cbegin(), listed.cend(),
                                        [](const FileEntry &a, const FileEntry &b) {
                                            return a.id == b.id && a.size == b.size && a.name == b.name;
                                        });
    if (!sameRows) {
        m_model->setEntries(children, parentSize);
        m_list->fitRows();
    }
    switch (body()) {
    case Body::Loading:
        m_body->setCurrentIndex(0);
        break;
    case Body::Empty:
        m_body->setCurrentIndex(1);
        break;
    case Body::Rows:
        m_body->setCurrentIndex(2);
        break;
    }
    // A stacked widget is as tall as its tallest page; the card takes the height of the page it shows.
    for (int i = 0; i < m_body->count(); ++i)
        m_body->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                         i == m_body->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_body->setFixedHeight(m_body->currentWidget()->sizeHint().height());
}

void DiskAnalyzerView::refreshCrumbs()
{
    const std::optional<FileEntry> root = m_disk.analyzerRoot();
    const bool atRoot = m_breadcrumb.isEmpty();
    m_backButton->setVisible(!atRoot);
    m_homeCrumb->setLabel(root ? root->name : QStringLiteral("Home"));
    m_homeCrumb->setTextFont(Theme::font(12, atRoot ? QFont::DemiBold : QFont::Normal));
    m_homeCrumb->setColor(atRoot ? Theme::textPrimary() : Theme::blue());

    QList<QPair<QUuid, QString>> wanted;
    for (const FileEntry &crumb : m_breadcrumb)
        wanted.append({crumb.id, crumb.name});
    if (wanted == m_shownCrumbs)
        return;
    m_shownCrumbs = wanted;
    for (QWidget *part : std::as_const(m_crumbParts)) {
        // Later: the crumb clicked may be the one whose signal is running now.
        part->setParent(nullptr);
        part->deleteLater();
    }
    m_crumbParts.clear();
    QWidget *bar = m_homeCrumb->parentWidget();
    for (int i = 0; i < m_breadcrumb.size(); ++i) {
        QLabel *chevron = Labels::symbol(QStringLiteral("chevron.right"), 9, Theme::textFaint(), bar);
        chevron->setFixedSize(9 + 8, 9);
        chevron->setAlignment(Qt::AlignCenter);
        const bool last = i + 1 == m_breadcrumb.size();
        auto *crumb = new CrumbButton(m_breadcrumb.at(i).name, bar);
        crumb->setObjectName(QStringLiteral("crumb"));
        crumb->setTextFont(Theme::font(12, last ? QFont::DemiBold : QFont::Normal));
        crumb->setColor(last ? Theme::textPrimary() : Theme::blue());
        connect(crumb, &CrumbButton::clicked, this, [this, i] { navigateToCrumb(i); });
        m_crumbRow->addWidget(chevron);
        m_crumbRow->addWidget(crumb);
        m_crumbParts.append(chevron);
        m_crumbParts.append(crumb);
    }
}

void DiskAnalyzerView::sortBySizeDescending(QList<FileEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FileEntry &a, const FileEntry &b) { return a.size > b.size; });
}

QList<StorageCategory> DiskAnalyzerView::treemapCategories(const QList<FileEntry> &children)
{
    if (children.isEmpty())
        return {};
    qint64 total = 0;
    for (const FileEntry &child : children)
        total += child.size;
    if (total < 1)
        return {};
    const double threshold = BlockThreshold * double(total);
    QList<StorageCategory> blocks;
    qint64 kept = 0;
    qsizetype left = 0;
    for (const FileEntry &child : children) {
        if (double(child.size) >= threshold && blocks.size() < MaxBlocks) {
            blocks.append({QUuid::createUuid(), child.name, child.size,
                           colorHexString(Theme::chartColor(blocks.size())),
                           child.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                           {}});
            kept += child.size;
        } else {
            ++left;
        }
    }
    const qint64 rest = total - kept;
    if (rest > 0 && left > 0)
        blocks.append({QUuid::createUuid(), QString::number(left) + QStringLiteral(" others"), rest,
                       QString::fromLatin1(OthersColor), QStringLiteral("ellipsis"), {}});
    return inflateSmallCategories(blocks, InflateFraction);
}

QList<StorageCategory> DiskAnalyzerView::inflateSmallCategories(QList<StorageCategory> blocks, double fraction)
{
    if (blocks.isEmpty())
        return blocks;
    double total = 0;
    for (const StorageCategory &block : blocks)
        total += double(block.size);
    if (!(total > 0))
        return blocks;
    const auto minimum = qint64(std::trunc(fraction * total));
    for (StorageCategory &block : blocks) {
        if (block.size < minimum)
            block = {QUuid::createUuid(), block.name, minimum, block.color, block.icon, {}};
    }
    double newTotal = 0;
    for (const StorageCategory &block : blocks)
        newTotal += double(block.size);
    if (newTotal > 0 && newTotal != total) {
        const double factor = total / newTotal;
        for (StorageCategory &block : blocks)
            block = {QUuid::createUuid(), block.name, qint64(std::trunc(factor * double(block.size))), block.color,
                     block.icon, {}};
    }
    return blocks;
}

QString DiskAnalyzerView::colorHexString(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("58a6ff");
    const QColor rgb = color.toRgb();
    const auto component = [](float value) { return int(std::trunc(double(value) * 255)); };
    return QString::asprintf("%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}

QString DiskAnalyzerView::iconName(const FileEntry &entry)
{
    if (entry.isDirectory) {
        const QString &name = entry.name;
        if (name.endsWith(QLatin1String(".app")))
            return QStringLiteral("app.fill");
        if (name.endsWith(QLatin1String(".photoslibrary")))
            return QStringLiteral("photo.fill");
        if (name.endsWith(QLatin1String(".xcodeproj")) || name.endsWith(QLatin1String(".xcworkspace")))
            return QStringLiteral("hammer.fill");
        return QStringLiteral("folder.fill");
    }
    struct Kind {
        std::initializer_list<const char *> extensions;
        const char *symbol;
    };
    static const Kind kinds[] = {
        {{"jpg", "jpeg", "png", "gif", "heic", "webp"}, "photo.fill"},
        {{"mp4", "mov", "avi", "mkv"}, "film.fill"},
        {{"mp3", "aac", "wav", "flac", "m4a"}, "music.note"},
        {{"pdf"}, "doc.richtext.fill"},
        {{"zip", "gz", "tar", "rar", "7z"}, "doc.zipper"},
        {{"swift", "py", "js", "ts", "java", "c", "cpp", "h"}, "chevron.left.forwardslash.chevron.right"},
        {{"dmg", "iso", "img"}, "externaldrive.fill"},
    };
    const QString extension = FileSystemService::pathExtension(FileSystemService::lastPathComponent(entry.path));
    for (const Kind &kind : kinds) {
        for (const char *each : kind.extensions) {
            if (extension == QLatin1String(each))
                return QString::fromLatin1(kind.symbol);
        }
    }
    return QStringLiteral("doc.fill");
}

#include "moc_DiskAnalyzerView.cpp"
