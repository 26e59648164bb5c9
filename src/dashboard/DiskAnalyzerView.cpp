/*
 * Shows the Disk Analyzer page: a header, an access banner and a stack that swaps between a
 * progress view and a scrolling pair of cards, a map and a contents list, for the open folder. The
 * open folder is the last entry of m_breadcrumb, a list of FileEntry copies taken from
 * DiskService's analyzer tree, or the tree's root when the list is empty. Navigation goes through
 * setBreadcrumb, which drops any running drill and calls refresh to redraw the page from the
 * service's state. A folder without a child list is loaded by a one-level scan on the blocking
 * pool, and finishDrill keeps its result only if the job token, scan generation and starting
 * folder still match.
 */
#include "DiskAnalyzerView.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/AnalyzerHeader.h"
#include "dashboard/AnalyzerParentRow.h"
#include "dashboard/DashboardWidgets.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/Alert.h"
#include "foundation/AnalyzerTrashRun.h"
#include "foundation/Announcement.h"
#include "foundation/ClipboardText.h"
#include "foundation/DiskService.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"
#include "foundation/FileEntryTree.h"
#include "foundation/FileSystemService.h"
#include "foundation/FolderTreeScanner.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PageFocus.h"
#include "foundation/PageScrollArea.h"
#include "foundation/Theme.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/FolderPicker.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/PlatformText.h"
#include "platform/ProcessRegistry.h"
#include "platform/UrlOpener.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRunnable>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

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
    // On each tick the clock moves on and the page redraws, so the header's age text stays current
    // without any signal from the service.
    connect(&m_tickTimer, &QTimer::timeout, this, [this] {
        m_tickClock = QDateTime::currentDateTimeUtc();
        refresh();
    });
    m_tickTimer.start();
    connect(&m_disk, &DiskService::analyzerChanged, this, &DiskAnalyzerView::refresh);
    connect(&m_disk, &DiskService::analyzerTrashFinished, this, &DiskAnalyzerView::finishTrash);
    // Fills the page from whatever the service already holds before any of its signals arrive.
    refresh();
}

DiskAnalyzerView::~DiskAnalyzerView()
{
    // Cancels the probes of a drill still running, so they do not go on after the page is
    // destroyed.
    abandonDrill();
}

void DiskAnalyzerView::build()
{
    Labels::fillBackground(this, Theme::background());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new AnalyzerHeader(this);
    connect(m_header, &AnalyzerHeader::cancelRequested, this, [this] { m_disk.cancelAnalyzerScan(); });
    connect(m_header, &AnalyzerHeader::changeFolderRequested, this, &DiskAnalyzerView::chooseFolder);
    connect(m_header, &AnalyzerHeader::rescanRequested, this, &DiskAnalyzerView::rescan);
    connect(m_header, &AnalyzerHeader::backRequested, this, &DiskAnalyzerView::goBack);
    connect(m_header, &AnalyzerHeader::homeRequested, this, &DiskAnalyzerView::goHome);
    connect(m_header, &AnalyzerHeader::crumbRequested, this, &DiskAnalyzerView::navigateToCrumb);
    connect(m_header, &AnalyzerHeader::openInFileManagerRequested, this, &DiskAnalyzerView::openCurrentInFileManager);
    column->addWidget(m_header);
    column->addWidget(new FDABanner(QString::fromLatin1(DiskService::AnalyzerAccessContext), m_fda, this));
    auto *border = new QWidget(this);
    border->setFixedHeight(1);
    Labels::fillBackground(border, Theme::border());
    column->addWidget(border);

    m_content = new QStackedWidget(this);
    // Index 0 is the progress view and index 1 the scroll area; refresh chooses the page by these
    // indices.
    m_content->addWidget(buildProgress());
    m_scroll = new PageScrollArea(QStringLiteral("Visual map and contents"), Qt::ScrollBarAsNeeded, m_content);
    m_scroll->setObjectName(QStringLiteral("analyzerScroll"));
    auto *cards = new QWidget(m_scroll);
    cards->setObjectName(QStringLiteral("analyzerCards"));
    Labels::fillBackground(cards, Theme::background());
    m_mapCard = new AnalyzerMapCard(cards);
    connect(m_mapCard, &AnalyzerMapCard::childTapped, this, &DiskAnalyzerView::drillInto);
    m_contentsCard = new AnalyzerContentsCard(cards);
    connect(m_contentsCard, &AnalyzerContentsCard::parentRequested, this, &DiskAnalyzerView::goBack);
    connect(m_contentsCard, &AnalyzerContentsCard::entryActivated, this, &DiskAnalyzerView::drillInto);
    connect(m_contentsCard, &AnalyzerContentsCard::revealRequested, this, &DiskAnalyzerView::revealEntry);
    connect(m_contentsCard, &AnalyzerContentsCard::menuRequested, this,
            [this](const FileEntry &entry, const QPoint &globalPos) {
                DashboardWidgets::showMenu(entryContextMenu(entry, this), globalPos);
            });
    AnalyzerEntriesList *list = m_contentsCard->entriesList();
    // Keeps the current row in view as the arrow keys move it: the row's top is mapped into the
    // scroll content, and ensureVisible gets the row's middle with a vertical margin of half its
    // height plus 20 pixels, so the whole row shows with room around it.
    connect(list, &AnalyzerEntriesList::currentRowMoved, this, [this, list](const QRect &rect) {
        const QPoint top = list->mapTo(m_scroll->widget(), rect.topLeft());
        m_scroll->ensureVisible(top.x(), top.y() + rect.height() / 2, 0, rect.height() / 2 + 20);
    });
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(m_mapCard);
    cardColumn->addWidget(m_contentsCard);
    cardColumn->addStretch(1);
    m_scroll->setWidget(cards);
    m_content->addWidget(m_scroll);
    column->addWidget(m_content, 1);

    // Backspace steps up one folder anywhere in the window; refresh enables it only when there is
    // a crumb to drop.
    m_backShortcut = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    m_backShortcut->setContext(Qt::WindowShortcut);
    connect(m_backShortcut, &QShortcut::activated, this, &DiskAnalyzerView::goBack);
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

void DiskAnalyzerView::refresh()
{
    // The rows may go while the keyboard is on them (their last item trashed, a rescan): it stays in the page.
    const QWidget *before = window()->focusWidget();
    // Records whether the keyboard was inside the page before the redraw, so focus is repaired
    // only in that case.
    const bool inPage = before && isAncestorOf(before);
    m_header->setScanState(m_disk.isScanningAnalyzer(), m_disk.lastAnalyzerScan(), m_tickClock,
                           m_disk.isAnalyzerResultPartial());
    // While an item is being moved, the header names it.
    const std::optional<FileEntry> &moving = m_disk.analyzerTrash().item();
    m_header->setTrashNote(moving ? QStringLiteral("Moving \u201c%1\u201d to the Trash\u2026").arg(moving->name)
                                  : QString());
    const std::optional<FileEntry> root = m_disk.analyzerRoot();
    const std::optional<FileEntry> current = currentEntry();
    // Without a tree the location reads "Home"; the size text appears only when there is a folder
    // to measure.
    m_header->setLocation(root ? root->name : QStringLiteral("Home"), m_breadcrumb,
                          current ? std::optional<QString>(AnalyzerEntriesModel::sizeText(*current)) : std::nullopt);
    m_backShortcut->setEnabled(!m_breadcrumb.isEmpty());

    m_scanningPath->setText(QStringLiteral("Scanning ") + m_disk.analyzerScanPath());
    // The keyboard on the rows as a scan's progress takes their place goes to the scan's Cancel, as from Rescan.
    PageFocus::showStackPage(m_content, isShowingProgress() ? 0 : 1, m_header->cancelButton());

    // A folder of more than 30 items lists its largest 30: the counts say so, and the map gathers the rest.
    const QList<FileEntry> children = sortedChildren();
    // held is the larger of the folder's own item count and the rows listed: itemCount 120 with 30
    // children listed gives 120.
    const qsizetype held = current ? std::max(current->itemCount, children.size()) : children.size();
    // A folder whose listing a stop cut short holds an unknown number of items, not none.
    const QString count = isUnlisted(current) ? AnalyzerEntriesModel::unknownText()
                                              : AnalyzerContentsCard::itemCountText(children.size(), held);
    // Only what the children take up is spread over the map, so the folder's own size is taken off
    // its total; with no folder it is 0.
    const qint64 childrenSize = current ? current->size - current->ownSize : 0;
    m_mapCard->setVisible(isShowingMap());
    m_mapCard->setFolder(count + QStringLiteral(" · ") + formatBytes(current ? current->size : 0), children,
                         childrenSize, held);

    m_contentsCard->setTitle(count);
    m_contentsCard->setParentRow(!m_breadcrumb.isEmpty(), parentName());
    // The folder's size is the base for each row's share; 1 when there is no folder, and none for
    // a partial folder, whose size is only a lower bound.
    std::optional<qint64> parentSize = current ? current->size : 1;
    if (current && current->isPartial)
        parentSize.reset();
    m_contentsCard->setEntries(children, parentSize);
    m_contentsCard->setBody(bodyFor(children));
    // Focus is repaired only when it was in the page, so a redraw never pulls it from elsewhere in
    // the window.
    if (inPage)
        keepFocusOnAControl();
    // A scan that ended while the page shows says what it found, as a folder opened does.
    if (std::exchange(m_scanning, m_disk.isScanningAnalyzer()) && !m_scanning)
        Announcement::say(
            this,
            (m_disk.isAnalyzerResultPartial() ? QStringLiteral("Scan stopped: ") : QStringLiteral("Scan finished: "))
                + openedText());
}

void DiskAnalyzerView::keepFocusOnAControl()
{
    // A stack that changes its page gives the keyboard to the new page itself, a filler without a name.
    if (PageFocus::isOnControl(this))
        return;
    // Up to the parent folder is the way on from a folder emptied; else the page's first control.
    QWidget *up = m_contentsCard->parentRow();
    // The parent row is shown only while a crumb exists, so at the top level focus falls back to
    // the page's first control.
    if (up->isVisibleTo(this))
        up->setFocus(Qt::OtherFocusReason);
    else
        PageFocus::focusFirstControl(this);
}

bool DiskAnalyzerView::isUnlisted(const std::optional<FileEntry> &entry)
{
    // A folder counts as unlisted only when it is partial or unreadable and has no child list at
    // all; a present but empty list is a listed, empty folder.
    return entry && (entry->isPartial || entry->isUnreadable) && !entry->children;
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
    // With crumbs [A, B] the parent of B is A; with a single crumb the parent is the root, or
    // "Home" when there is no tree.
    if (m_breadcrumb.size() >= 2)
        return m_breadcrumb.at(m_breadcrumb.size() - 2).name;
    const std::optional<FileEntry> root = m_disk.analyzerRoot();
    return root ? root->name : QStringLiteral("Home");
}

QString DiskAnalyzerView::openedText() const
{
    const std::optional<FileEntry> current = currentEntry();
    if (!current)
        return {};
    const QList<FileEntry> children = sortedChildren();
    // Uses the same counting rule as refresh, but in words for the announcement, with "size
    // unknown" for a partial folder.
    const QString count = isUnlisted(current)
        ? QStringLiteral("items unknown")
        : AnalyzerContentsCard::itemCountText(children.size(), std::max(current->itemCount, children.size()));
    const QString size = current->isPartial ? QStringLiteral("size unknown") : formatBytes(current->size);
    return QStringLiteral("%1: %2, %3").arg(DisplayName::of(current->name), count, size);
}

DiskAnalyzerView::Body DiskAnalyzerView::body() const
{
    return bodyFor(sortedChildren());
}

DiskAnalyzerView::Body DiskAnalyzerView::bodyFor(const QList<FileEntry> &children) const
{
    // A running drill shows Loading ahead of every other state.
    if (m_isScanningDeeper)
        return Body::Loading;
    if (const std::optional<FileEntry> current = currentEntry(); current && current->isUnreadable)
        return Body::Unreadable;
    // Empty is only for a listed folder with no children; an unlisted one stays on Rows, whose
    // count reads unknown.
    return children.isEmpty() && !isUnlisted(currentEntry()) ? Body::Empty : Body::Rows;
}

bool DiskAnalyzerView::isShowingProgress() const
{
    // Progress replaces the cards only while a scan runs and there is no root yet to show.
    return m_disk.isScanningAnalyzer() && !m_disk.analyzerRoot();
}

bool DiskAnalyzerView::isShowingMap() const
{
    // A folder a stopped scan did not finish has no true proportions to draw.
    const std::optional<FileEntry> entry = currentEntry();
    return entry && !entry->isPartial && entry->children && !entry->children->isEmpty();
}

void DiskAnalyzerView::setBreadcrumb(const QList<FileEntry> &crumbs)
{
    // The drill is dropped before the crumbs change, so its result cannot land in the folder now
    // shown.
    abandonDrill();
    m_breadcrumb = crumbs;
    refresh();
}

bool DiskAnalyzerView::keysInRows() const
{
    const QWidget *focused = window()->focusWidget();
    // The keyboard counts as on the rows when it is on the entries list or the parent row.
    return focused && (focused == entriesList() || focused == m_contentsCard->parentRow());
}

void DiskAnalyzerView::sayOpened(bool keysInRows, const QUuid &left)
{
    // Going back with the keyboard on the rows puts the current row on the folder just left, found
    // by id; if no row matches, the first row is used.
    if (keysInRows && body() == Body::Rows) {
        AnalyzerEntriesModel *model = entriesModel();
        int row = 0;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->entries().at(i).id == left)
                row = i;
        }
        entriesList()->setFocus(Qt::OtherFocusReason);
        entriesList()->setCurrentIndex(model->index(row, 0));
    }
    Announcement::say(this, openedText());
}

void DiskAnalyzerView::goBack()
{
    if (m_breadcrumb.isEmpty())
        return;
    // Taken before setBreadcrumb, whose refresh can move the focus.
    const bool keys = keysInRows();
    const QUuid left = m_breadcrumb.constLast().id;
    setBreadcrumb(m_breadcrumb.mid(0, m_breadcrumb.size() - 1));
    sayOpened(keys, left);
}

void DiskAnalyzerView::navigateToCrumb(int index)
{
    // Only a crumb with another after it can be chosen; the last crumb is the open folder. With
    // three crumbs only indices 0 and 1 do anything, and index 0 keeps just the first.
    if (index < 0 || index + 1 >= m_breadcrumb.size())
        return;
    const QUuid left = m_breadcrumb.at(index + 1).id;
    setBreadcrumb(m_breadcrumb.mid(0, index + 1));
    sayOpened(false, left);
}

void DiskAnalyzerView::goHome()
{
    if (m_breadcrumb.isEmpty())
        return;
    // The folder left is the first crumb, the one opened from the top level.
    const QUuid left = m_breadcrumb.constFirst().id;
    setBreadcrumb({});
    sayOpened(false, left);
}

void DiskAnalyzerView::chooseFolder()
{
    FolderPickerRequest request;
    request.title = QStringLiteral("Choose a folder to analyze");
    request.startFolder = m_disk.analyzerScanPath();
    const QString chosen = FolderPicker::instance().chooseFolder(this, request);
    // An empty result means the picker was cancelled, and the analyzer's folder stays as it was.
    if (chosen.isEmpty())
        return;
    m_disk.setAnalyzerScanPath(chosen);
    setBreadcrumb({});
    m_disk.scanAnalyzer(chosen, true);
}

void DiskAnalyzerView::rescan()
{
    // A rescan is ignored while a scan runs.
    if (m_disk.isScanningAnalyzer())
        return;
    setBreadcrumb({});
    m_disk.scanAnalyzer(m_disk.analyzerScanPath(), true);
}

void DiskAnalyzerView::selectFirst()
{
    AnalyzerEntriesModel *model = entriesModel();
    if (model->rowCount() == 0)
        return;
    entriesList()->setFocus(Qt::OtherFocusReason);
    entriesList()->setCurrentIndex(model->index(0, 0));
}

void DiskAnalyzerView::drillInto(const FileEntry &entry)
{
    // A file cannot be opened as a folder; it is revealed in the file manager instead.
    if (!entry.isDirectory) {
        revealEntry(entry);
        return;
    }
    const bool keys = keysInRows();
    // Children already in the tree are shown at once, with no scan.
    if (entry.children && !entry.children->isEmpty()) {
        QList<FileEntry> crumbs = m_breadcrumb;
        crumbs.append(entry);
        setBreadcrumb(crumbs);
        sayOpened(keys);
        return;
    }
    scanDeeper(entry);
    // The rows give way to "Loading contents...": the keyboard waits on the control that took it.
    m_drillKeys = keys ? window()->focusWidget() : nullptr;
}

void DiskAnalyzerView::scanDeeper(const FileEntry &folder)
{
    // A newer drill replaces the running one: only that one's probes end.
    abandonDrill();
    // The job token, the tree's scan generation and the folder the drill starts from are recorded,
    // so finishDrill can tell whether the result still belongs where it would go.
    const quint64 job = ProcessRegistry::newJobToken();
    m_drillJob = job;
    m_drillGeneration = m_disk.analyzerScanGeneration();
    const std::optional<FileEntry> origin = currentEntry();
    m_drillOrigin = origin ? origin->id : QUuid();
    m_isScanningDeeper = true;
    // Cleared before the worker starts, so a stop of an earlier page scan does not cut this one short.
    FileSystemService::shared().setScanCancelled(false);
    // The folder measures as the tree it was listed in measured it: the same loops left out, the same hard-linked
    // files counted elsewhere.
    QList<FileEntry> way;
    if (const std::optional<FileEntry> root = m_disk.analyzerRoot())
        way.append(*root);
    way.append(m_breadcrumb);
    const FolderTreeScanner::Within within = FolderTreeScanner::within(way, folder);
    const QPointer<DiskAnalyzerView> self = MainThread::guard(this);
    // The worker gets the path and the within rules by value and posts the node back to the GUI
    // thread with its token, through a pointer guarded against the page being gone.
    JobPools::blocking().start(QRunnable::create([self, path = folder.path, job, within] {
        FileEntry node = FileSystemService::shared().scanTree(path, 0, 1, job, within);
        MainThread::post(self, [node = std::move(node), job](DiskAnalyzerView *view) { view->finishDrill(job, node); });
    }));
    // Redraws at once so the body shows Loading while the worker runs.
    refresh();
}

void DiskAnalyzerView::finishDrill(quint64 job, const FileEntry &node)
{
    // A newer drill or a move away owns the page now.
    if (job != m_drillJob)
        return;
    // Loading ends whatever happens below, even when the result is dropped.
    m_drillJob = 0;
    m_isScanningDeeper = false;
    const std::optional<FileEntry> current = currentEntry();
    // The result goes onto the crumbs only if no new scan replaced the tree and the page still
    // shows the folder the drill started from.
    const bool pushed =
        m_disk.analyzerScanGeneration() == m_drillGeneration && (current ? current->id : QUuid()) == m_drillOrigin;
    if (pushed)
        m_breadcrumb.append(node);
    refresh();
    if (pushed)
        sayOpened(m_drillKeys && m_drillKeys == window()->focusWidget());
    m_drillKeys = nullptr;
    // Reports whether the folder was opened or its result dropped.
    Q_EMIT drillFinished(pushed);
}

void DiskAnalyzerView::abandonDrill()
{
    if (m_drillJob == 0)
        return;
    // Cancels only this drill's probes, by its job token.
    m_disk.cancelProbes(DiskService::ProbeContext::Generic, m_drillJob);
    m_drillJob = 0;
    m_isScanningDeeper = false;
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

bool DiskAnalyzerView::isTrashing() const
{
    return m_disk.isTrashingAnalyzerItem();
}

DiskAnalyzerView::TrashState DiskAnalyzerView::trashState(const FileEntry &entry) const
{
    // Another item's move blocks every trash action; the item being moved reads as moving;
    // otherwise any running scan or drill blocks it.
    if (const std::optional<FileEntry> &moving = m_disk.analyzerTrash().item())
        return moving->path == entry.path ? TrashState::MovingThis : TrashState::WaitForMove;
    return m_disk.isScanningAnalyzer() || m_isScanningDeeper ? TrashState::WaitForScan : TrashState::Ready;
}

QString DiskAnalyzerView::trashMenuLabel(TrashState state)
{
    switch (state) {
    case TrashState::Ready:
        break;
    case TrashState::WaitForScan:
        return QStringLiteral("Move to Trash (wait for scan)");
    case TrashState::WaitForMove:
        return QStringLiteral("Move to Trash (wait for move)");
    case TrashState::MovingThis:
        return QStringLiteral("Moving to Trash\u2026");
    }
    // Ready falls through the switch to the plain label.
    return QStringLiteral("Move to Trash");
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
    const TrashState state = trashState(entry);
    QAction *trash = menu->addAction(trashMenuLabel(state), this, [this, entry] { moveToTrash(entry); });
    // Only the Ready state can be chosen; the other states' labels say what to wait for.
    trash->setEnabled(state == TrashState::Ready);
    return menu;
}

void DiskAnalyzerView::moveToTrash(const FileEntry &entry)
{
    // Never while a one-level scan may still hand back the item; the service refuses the rest.
    if (m_isScanningDeeper)
        return;
    const std::optional<FileEntry> folder = currentEntry();
    const QList<FileEntry> children = sortedChildren();
    const auto listed = std::find_if(children.cbegin(), children.cend(),
                                     [&entry](const FileEntry &child) { return child.id == entry.id; });
    // The item's place among the sorted rows, or -1 when it is not listed there.
    const int row = listed == children.cend() ? -1 : int(listed - children.cbegin());
    if (m_disk.moveAnalyzerItemToTrash(entry, folder ? &*folder : nullptr)) {
        // The row is remembered only when the keyboard is on the list, so finishTrash can put the
        // current row on the item that takes its place.
        m_trashRow = window()->focusWidget() == entriesList() ? row : -1;
        return;
    }
    // Another run is changing the folder holding the item: it stays, and the alert names that run.
    if (const QString refused = m_disk.analyzerTrash().run().refusalLine(QStringLiteral("move to the Trash"));
        !refused.isEmpty())
        showAlert(refused);
}

void DiskAnalyzerView::finishTrash(const FileEntryTree::Removal &removal, bool moved)
{
    // A failed move keeps the tree and the crumbs as they were and shows the failure if the page
    // is on screen.
    if (!moved) {
        m_trashRow = -1;
        showTrashFailure();
        Q_EMIT trashFinished(removal.path, false);
        return;
    }
    // The crumbs are copies of the tree: each loses the item as the tree did.
    for (FileEntry &crumb : m_breadcrumb)
        FileEntryTree::removeItem(crumb, removal);
    refresh();
    // The keyboard on the rows goes on from the row that took the item's place.
    const int rows = entriesModel()->rowCount();
    const int row = std::exchange(m_trashRow, -1);
    // The row is clamped to the rows left: trashing row 4, the last of five, leaves four, so the
    // current row becomes row 3.
    if (row >= 0 && rows > 0 && window()->focusWidget() == entriesList())
        entriesList()->setCurrentIndex(entriesModel()->index(std::min(row, rows - 1), 0));
    const QString name = DisplayName::of(QFileInfo(removal.path).fileName());
    Announcement::say(this,
                      m_disk.analyzerTrash().wasGone() ? QStringLiteral("\u201c%1\u201d was no longer there").arg(name)
                                                       : QStringLiteral("Moved \u201c%1\u201d to the Trash").arg(name));
    Q_EMIT trashFinished(removal.path, true);
}

void DiskAnalyzerView::showTrashFailure()
{
    const PendingOutcome<QString> &failure = m_disk.analyzerTrash().failure();
    // A failure is shown only while the page is visible; a pending one otherwise waits for
    // showEvent.
    if (!isVisible() || !failure.isPending())
        return;
    showAlert(*failure.value());
    // Acknowledged by its serial, so a later failure is not marked as seen.
    m_disk.analyzerTrash().acknowledgeFailure(failure.serial());
}

void DiskAnalyzerView::showAlert(const QString &message)
{
    // One alert at a time: a new one closes the one still open.
    if (m_alert)
        m_alert->close();
    // Plain text: a file name may look like markup.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QString(), QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(message);
    alert->setWindowModality(Qt::WindowModal);
    // m_alert is cleared only if it still points at this alert, since a newer one may already have
    // replaced it; deleteLater then frees the closed box.
    connect(alert, &QDialog::finished, this, [this, alert] {
        if (m_alert == alert)
            m_alert = nullptr;
        alert->deleteLater();
    });
    m_alert = alert;
    Alert::open(alert);
}

void DiskAnalyzerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the scan and surfaces a pending failure; later shows leave the
    // page as it is.
    if (m_appeared)
        return;
    m_appeared = true;
    m_disk.scanAnalyzer(m_disk.analyzerScanPath(), false);
    // A move that failed while no Disk Analyzer page was on screen says so now.
    showTrashFailure();
}

void DiskAnalyzerView::sortBySizeDescending(QList<FileEntry> &entries)
{
    // What a stopped scan left unmeasured goes after what it measured: its size is only a lower bound.
    std::stable_sort(entries.begin(), entries.end(), [](const FileEntry &a, const FileEntry &b) {
        // Unmeasured entries go after measured ones, and within each group larger comes first: a
        // measured 1 GB folder precedes a partial 5 GB one. The stable sort keeps ties in tree
        // order.
        return a.isPartial != b.isPartial ? !a.isPartial : a.size > b.size;
    });
}

#include "moc_DiskAnalyzerView.cpp"
