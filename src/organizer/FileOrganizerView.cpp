/*
 * Lays out the Organizer page as a fixed-width rule column beside a results column, and keeps both
 * in step with a FileOrganizerModel it owns. The rule column holds the source folder, one card per
 * rule, the dry-run switch, the main and undo buttons, and an outcome line. The results column
 * holds a header over a stack: an empty state, or scrolling group cards. Each model signal
 * refreshes only the widgets it touches; a new preview deletes and rebuilds every group card, and
 * keyboard focus is handed on across these rebuilds and across run ends. Edits go back through the
 * model's setters, with each rule looked up by id.
 */
#include "FileOrganizerView.h"

#include "foundation/Announcement.h"
#include "foundation/DisplayLocale.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FileRun.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/RunTracker.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "foundation/ToggleSwitch.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/OrganizerDestinationButton.h"
#include "organizer/OrganizerFileListView.h"
#include "organizer/OrganizerGroupCard.h"
#include "organizer/OrganizerMainButton.h"
#include "organizer/OrganizerResultsHeader.h"
#include "organizer/OrganizerRuleCard.h"
#include "organizer/OrganizerService.h"
#include "organizer/OrganizerWidgets.h"
#include "platform/FolderPicker.h"
#include "platform/PlatformText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Fixed width of the rule column; its 1-pixel divider is drawn inside this width, hence the right
// margin of 1 on its layout.
constexpr int RuleColumnWidth = 340;

// A surface-coloured area with a 1-point line along one edge: the header and source sections (bottom)
// and the rule column itself (its trailing divider).
class Band : public QWidget
{
public:
    Band(Qt::Edge lineEdge, QWidget *parent)
        : QWidget(parent)
        , m_lineEdge(lineEdge)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        // Qt::BottomEdge gives the last pixel row; every other edge gives the last pixel column,
        // so a 340-wide column draws its divider at x = 339.
        const QRect line =
            m_lineEdge == Qt::BottomEdge ? QRect(0, height() - 1, width(), 1) : QRect(width() - 1, 0, 1, height());
        painter.fillRect(line, Theme::border());
    }

private:
    Qt::Edge m_lineEdge;
};

// The path box of the source folder: rounded, on the page colour, outlined.
class PathBox : public QWidget
{
public:
    explicit PathBox(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Theme::background());
        // Inset by half a pixel so the 1-pixel antialiased outline falls inside the widget instead
        // of half off its edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// A frameless, transparent area that scrolls vertically only and whose content is kept as wide as
// the viewport.
QScrollArea *plainScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // Tab goes to the controls inside; the area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    scroll->viewport()->setAutoFillBackground(false);
    ScrollBarStyle::apply(scroll);
    return scroll;
}

} // namespace

// The page on the shared service; the second constructor takes any service.
FileOrganizerView::FileOrganizerView(QWidget *parent)
    : FileOrganizerView(OrganizerService::shared(), parent)
{
}

// The model is a child of this widget, so it goes when the page does.
FileOrganizerView::FileOrganizerView(OrganizerService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new FileOrganizerModel(service, this))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);

    // The rule column keeps its fixed width; the results column takes all the space left (stretch
    // 1).
    auto *body = new QHBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildRuleColumn());
    body->addWidget(buildResultsColumn(), 1);

    // Only while the Undo button is shown and enabled, wherever the focus is in the window (a run moves
    // it to the sidebar); a focused text input keeps Ctrl+Z for its own typing.
    auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, this, &FileOrganizerView::undoFromShortcut);

    // refreshRules updates the cards made in buildRuleColumn; it creates and removes none.
    connect(m_model, &FileOrganizerModel::rulesChanged, this, &FileOrganizerView::refreshRules);
    connect(m_model, &FileOrganizerModel::sourceDirectoryChanged, this,
            [this] { m_sourcePath->setText(m_model->sourceDirectory()); });
    connect(m_model, &FileOrganizerModel::runStateChanged, this, &FileOrganizerView::refreshRunState);
    // Progress of this area's run, or of another that changes the source folder.
    connect(&RunTracker::shared(), &RunTracker::changed, this, &FileOrganizerView::refreshEmptyText);
    // A new preview deletes and rebuilds the group cards; exclusions, collapsing and sorting below
    // only refresh the cards already there, and the header.
    connect(m_model, &FileOrganizerModel::previewChanged, this, &FileOrganizerView::rebuildGroups);
    connect(m_model, &FileOrganizerModel::previewingChanged, this, &FileOrganizerView::refreshEmptyText);
    connect(m_model, &FileOrganizerModel::exclusionsChanged, this, [this] {
        for (OrganizerGroupCard *card : std::as_const(m_groupCards))
            card->refreshInclusion();
        m_resultsHeader->refresh();
    });
    connect(m_model, &FileOrganizerModel::collapsedGroupsChanged, this, [this] {
        for (OrganizerGroupCard *card : std::as_const(m_groupCards))
            card->refreshCollapsed();
        m_resultsHeader->refresh();
    });
    connect(m_model, &FileOrganizerModel::previewSortChanged, this, [this] {
        for (OrganizerGroupCard *card : std::as_const(m_groupCards))
            card->refreshSort();
        m_resultsHeader->refresh();
    });

    // Brings every part into line with the model before any signal arrives.
    refreshRules();
    refreshRunState();
    rebuildGroups();
}

QWidget *FileOrganizerView::buildRuleColumn()
{
    auto *columnWidget = new Band(Qt::RightEdge, this);
    columnWidget->setFixedWidth(RuleColumnWidth);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    auto *header = new Band(Qt::BottomEdge, columnWidget);
    auto *headerLayout = new QVBoxLayout(header);
    // The bottom margin is one more than the others (16 + 1) to leave room for the Band's 1-pixel
    // bottom line; the source section does the same with 12 + 1.
    headerLayout->setContentsMargins(16, 16, 16, 17);
    headerLayout->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(
        OrganizerWidgets::symbol(QStringLiteral("folder.badge.gearshape"), Theme::purple(), 16, header));
    titleRow->addWidget(OrganizerWidgets::label(QStringLiteral("File Organizer"), Theme::font(16, QFont::Bold),
                                                Theme::textPrimary(), header));
    titleRow->addStretch(1);
    headerLayout->addLayout(titleRow);
    headerLayout->addWidget(OrganizerWidgets::label(QStringLiteral("Rules to automatically sort files into folders."),
                                                    Theme::font(11), Theme::textFaint(), header));
    column->addWidget(header);

    auto *source = new Band(Qt::BottomEdge, columnWidget);
    auto *sourceLayout = new QVBoxLayout(source);
    sourceLayout->setContentsMargins(12, 12, 12, 13);
    sourceLayout->setSpacing(4);
    sourceLayout->addWidget(OrganizerWidgets::caption(QStringLiteral("SOURCE FOLDER"), Theme::textFaint(), source, 10));
    auto *box = new PathBox(source);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(8, 8, 8, 8);
    boxRow->setSpacing(6);
    boxRow->addWidget(OrganizerWidgets::symbol(QStringLiteral("folder.fill"), Theme::blue(), 12, box));
    // The full path as stored, never shortened to "~".
    m_sourcePath = new ElidedLabel(m_model->sourceDirectory(), Qt::ElideMiddle, box);
    m_sourcePath->setFont(Theme::monoFont11());
    m_sourcePath->setColor(Theme::textMuted());
    // Ignored width, so a long path never widens the fixed column; the label shortens it in the
    // middle instead.
    m_sourcePath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    boxRow->addWidget(m_sourcePath, 1);
    m_change = new PillButton(QStringLiteral("Change"), box);
    m_change->setFont(Theme::font(11, QFont::Medium));
    m_change->setForeground(Theme::blue());
    m_change->setUnderlineOnHover(true);
    m_change->setAccessibleName(QStringLiteral("Change source folder"));
    m_change->setCursor(Qt::PointingHandCursor);
    m_change->setFocusPolicy(Qt::StrongFocus);
    boxRow->addWidget(m_change);
    sourceLayout->addWidget(box);
    column->addWidget(source);
    connect(m_change, &QAbstractButton::clicked, this, &FileOrganizerView::chooseFolder);

    QScrollArea *rulesScroll = plainScrollArea(columnWidget);
    rulesScroll->setAccessibleName(QStringLiteral("Rules"));
    // Always shown, so the rule cards keep the same width whether or not the list overflows.
    rulesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *rulesList = new QWidget(rulesScroll);
    auto *rulesLayout = new QVBoxLayout(rulesList);
    rulesLayout->setContentsMargins(12, 12, 12, 12);
    rulesLayout->setSpacing(8);
    // Read once: one card for each rule present when the page is built.
    const QList<OrganizerRule> rules = m_model->rules();
    for (const OrganizerRule &rule : rules) {
        auto *card = new OrganizerRuleCard(rule, rulesList);
        const QUuid id = rule.id;
        // By id at the moment of the change, never by a stored position.
        connect(card, &OrganizerRuleCard::enabledChanged, this,
                [this, id](bool enabled) { m_model->setRuleEnabled(m_model->ruleIndex(id), enabled); });
        // The id is captured by value and resolved again in chooseDestination.
        connect(card, &OrganizerRuleCard::destinationClicked, this, [this, id] { chooseDestination(id); });
        rulesLayout->addWidget(card);
        m_ruleCards.append(card);
    }
    // Keeps the cards at the top when they don't fill the column.
    rulesLayout->addStretch(1);
    rulesScroll->setWidget(rulesList);
    column->addWidget(rulesScroll, 1);

    auto *actions = new QWidget(columnWidget);
    auto *actionLayout = new QVBoxLayout(actions);
    actionLayout->setContentsMargins(12, 12, 12, 12);
    actionLayout->setSpacing(8);
    auto *dryRunRow = new QHBoxLayout;
    dryRunRow->setSpacing(6);
    m_dryRun = new ToggleSwitch(QStringLiteral("Dry Run (preview only)"), actions);
    m_dryRun->setTint(Theme::purple());
    // Starts from the model's flag; refreshRunState keeps it in step later.
    m_dryRun->setChecked(m_model->isDryRun());
    m_dryRun->setFocusPolicy(Qt::StrongFocus);
    dryRunRow->addWidget(OrganizerWidgets::symbol(QStringLiteral("eye"), Theme::textMuted(), 11, actions));
    dryRunRow->addWidget(OrganizerWidgets::label(QStringLiteral("Dry Run (preview only)"), Theme::font(12),
                                                 Theme::textMuted(), actions));
    dryRunRow->addStretch(1);
    dryRunRow->addWidget(m_dryRun);
    actionLayout->addLayout(dryRunRow);
    connect(m_dryRun, &QAbstractButton::toggled, m_model, &FileOrganizerModel::setDryRun);

    m_mainButton = new OrganizerMainButton(actions);
    actionLayout->addWidget(m_mainButton);
    // In dry run this only previews; otherwise it organizes the files that are included.
    connect(m_mainButton, &QAbstractButton::clicked, m_model, &FileOrganizerModel::performMainAction);

    m_undoButton = new PillButton(QString(), actions);
    m_undoButton->setParts({{QStringLiteral("arrow.uturn.backward"), 11, 0}, {}});
    m_undoButton->setSpacing(6);
    m_undoButton->setFont(Theme::font(12, QFont::Medium));
    m_undoButton->setForeground(Theme::blue());
    // The undo button's fill is the theme blue at 12% opacity.
    QColor undoFill = Theme::blue();
    undoFill.setAlphaF(0.12);
    m_undoButton->setBackground(undoFill);
    m_undoButton->setCornerRadius(7);
    m_undoButton->setPadding(QMargins(10, 7, 10, 7));
    m_undoButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_undoButton->setCursor(Qt::PointingHandCursor);
    m_undoButton->setFocusPolicy(Qt::StrongFocus);
    m_undoButton->setToolTip(QStringLiteral("Move files back to their original locations (%1)")
                                 .arg(PlatformText::shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Z))));
    actionLayout->addWidget(m_undoButton);
    // The returned bool is ignored here; whatever follows is shown by refreshRunState from the
    // model's state.
    connect(m_undoButton, &QAbstractButton::clicked, m_model, &FileOrganizerModel::undoLastOrganize);

    // Green to begin with; refreshRunState recolours it for each message.
    m_undoResult = OrganizerWidgets::label(QString(), Theme::font(11), Theme::green(), actions);
    m_undoResult->setWordWrap(true);
    m_undoResult->setAlignment(Qt::AlignCenter);
    // A refusal, a run's failure or an undo's outcome on it is heard when it appears.
    Announcement::makeAlert(m_undoResult);
    actionLayout->addWidget(m_undoResult);
    column->addWidget(actions);
    return columnWidget;
}

QWidget *FileOrganizerView::buildResultsColumn()
{
    auto *columnWidget = new QWidget(this);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Refreshed from this view after every change to runs, exclusions, collapsing, sorting or
    // results.
    m_resultsHeader = new OrganizerResultsHeader(m_model, columnWidget);
    column->addWidget(m_resultsHeader);

    // Two pages: the empty state, shown while the preview holds no file, and the scrolling group
    // cards.
    m_resultsStack = new QStackedWidget(columnWidget);
    m_emptyState = new QWidget(m_resultsStack);
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(16, 80, 16, 80);
    empty->setSpacing(12);
    empty->addWidget(
        OrganizerWidgets::symbol(QStringLiteral("arrow.triangle.2.circlepath"), Theme::textFaint(), 36, m_emptyState),
        0, Qt::AlignHCenter);
    // Default wording; refreshEmptyText replaces it while a preview is made or waits for a run.
    m_emptyText = OrganizerWidgets::label(QStringLiteral("Click \"Preview Changes\" to see what will be organized"),
                                          Theme::font(12), Theme::textFaint(), m_emptyState);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    empty->addWidget(m_emptyText);
    empty->addStretch(1);
    m_resultsStack->addWidget(m_emptyState);

    m_groupScroll = plainScrollArea(m_resultsStack);
    m_groupContainer = new QWidget(m_groupScroll);
    m_groupLayout = new QVBoxLayout(m_groupContainer);
    m_groupLayout->setContentsMargins(12, 12, 12, 12);
    m_groupLayout->setSpacing(12);
    // A trailing stretch: rebuildGroups inserts each card before it, at count() - 1, so the cards
    // stay packed at the top.
    m_groupLayout->addStretch(1);
    m_groupScroll->setWidget(m_groupContainer);
    m_resultsStack->addWidget(m_groupScroll);
    column->addWidget(m_resultsStack, 1);
    return columnWidget;
}

// Each card finds its rule by id in the current list; a card whose rule is no longer found keeps
// its last look. The destination is passed expanded, the way labels read it.
void FileOrganizerView::refreshRules()
{
    const QList<OrganizerRule> rules = m_model->rules();
    for (OrganizerRuleCard *card : std::as_const(m_ruleCards)) {
        const qsizetype index = m_model->ruleIndex(card->ruleId());
        if (index >= 0)
            card->showRule(rules.at(index), m_model->expandedPath(rules.at(index).destination));
    }
}

void FileOrganizerView::refreshRunState()
{
    const bool running = m_model->isRunning();
    // The previous value comes back while the new one is stored: false then true marks a run's
    // start, true then false marks its end.
    const bool wasRunning = std::exchange(m_wasRunning, running);
    const qsizetype pairs = m_model->lastMovePairs().size();
    // At a run's start, notes whether the keyboard was on the main button, so the end can decide
    // where focus goes.
    if (running && !wasRunning)
        m_runFromMainButton = window()->focusWidget() == m_mainButton;
    // An undo started from its button disables it, and its end hides it: the focus goes to the main
    // button beside it rather than on to the next control in the window.
    if (m_undoButton->hasFocus() && (running || pairs == 0))
        m_mainButton->setFocus(Qt::OtherFocusReason);
    if (m_dryRun->isChecked() != m_model->isDryRun())
        m_dryRun->setChecked(m_model->isDryRun());
    m_mainButton->setLook(running, m_model->isDryRun());
    // With 3 move pairs this reads "Undo Last Organize (3)"; with 0 the button is hidden below.
    m_undoButton->setText(QStringLiteral("Undo Last Organize (%1)").arg(pairs));
    m_undoButton->setAccessibleName(m_undoButton->text());
    m_undoButton->setVisible(pairs > 0);
    // Stays visible but cannot be pressed while any run of the service is in flight.
    m_undoButton->setEnabled(!running);
    // An organize that moved files hands the keyboard from the main button to its own undo, which names what it
    // did; pressed again, the main button would only run it again.
    if (wasRunning && !running && std::exchange(m_runFromMainButton, false) && window()->focusWidget() == m_mainButton
        && !m_model->isDryRun() && m_model->movedCount() > 0 && m_undoButton->isVisibleTo(this))
        m_undoButton->setFocus(Qt::OtherFocusReason);
    // A refusal, while the run that caused it goes on, stands where the undo's outcome, or why files of the last
    // organize stayed, is shown.
    const std::optional<QString> refusal = m_model->refusal();
    const std::optional<QString> runFailure = m_model->runFailure();
    // Only one message shows at a time: a refusal first, then a run failure, then the undo's
    // outcome.
    const std::optional<QString> message = refusal ? refusal : runFailure ? runFailure : m_model->undoMessage();
    m_undoResult->setText(message.value_or(QString()));
    // Red for a refusal, a run failure, or an undo outcome containing "could not"; green
    // otherwise.
    const bool failed = refusal || runFailure || (message && message->contains(QStringLiteral("could not")));
    OrganizerWidgets::setTextColor(m_undoResult, failed ? Theme::red() : Theme::green());
    m_undoResult->setVisible(message.has_value());
    // Heard as it appears, and again when it says something else or tells of a later run or undo.
    const OrganizerService &service = m_model->service();
    // A refusal has no serial (0). The serial is put before the text, so the same wording from a
    // later outcome still differs: "7 …" becomes "8 …" and is announced again.
    const quint64 serial = refusal ? 0 : runFailure ? service.runOutcome().serial() : service.undoMessage().serial();
    Announcement::announceChange(m_undoResult, message ? QStringLiteral("%1 %2").arg(serial).arg(*message) : QString());
    m_resultsHeader->refresh();
    refreshEmptyText();
    // Outcomes count as shown only while the page is visible; showEvent covers outcomes that
    // arrive while it is hidden.
    if (isVisible())
        m_model->noteOutcomesShown();
}

void FileOrganizerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->noteOutcomesShown();
}

// Called on the model's previewingChanged and on every RunTracker change, so the counts follow a
// run as it progresses.
void FileOrganizerView::refreshEmptyText()
{
    const FileRun *waitsFor = m_model->previewWaitsFor();
    // A preview that does not have to wait is being listed or re-sorted.
    if (!waitsFor && m_model->isPreviewing()) {
        m_emptyText->setText(QStringLiteral("Listing the folder\u2026"));
        return;
    }
    if (!waitsFor) {
        m_emptyText->setText(QStringLiteral("Click \"Preview Changes\" to see what will be organized"));
        return;
    }
    const FileRun &run = *waitsFor;
    // A page built while a run moves files lists the folder only once the run has ended.
    const QLocale locale = DisplayLocale::current();
    // The counts use the display locale: with 1200 of 5000 done, an English locale gives "1,200 of
    // 5,000".
    m_emptyText->setText(QStringLiteral("%1… %2 of %3 done. The folder is listed again when the run ends.")
                             .arg(run.description(), locale.toString(run.done()), locale.toString(run.total())));
}

void FileOrganizerView::rebuildGroups()
{
    // A preview that found nothing shows the empty state before the cards go: the keyboard on one of them is handed
    // on as the stack changes, where deleting its card would drop it.
    if (m_model->previewCount() == 0)
        refreshResults();
    // Taken before the cards are deleted, since deleting the focused card moves the focus
    // elsewhere.
    const QWidget *focused = window()->focusWidget();
    const bool keysInGroups = focused && m_groupContainer->isAncestorOf(focused);
    for (OrganizerGroupCard *card : std::as_const(m_groupCards))
        delete card;
    m_groupCards.clear();
    const QList<PreviewGroup> groups = m_model->groupedPreview();
    for (const PreviewGroup &group : groups) {
        auto *card = new OrganizerGroupCard(m_model, group, m_groupContainer);
        connect(card, &OrganizerGroupCard::destinationRequested, this, &FileOrganizerView::chooseDestination);
        // When a file list's current row moves, the outer area scrolls so the row's centre is
        // visible, with one row height of margin above and below.
        connect(card->fileList(), &OrganizerFileListView::currentRowRectChanged, this, [this, card](const QRect &rect) {
            const QPoint center = card->fileList()->mapTo(m_groupContainer, rect.center());
            m_groupScroll->ensureVisible(center.x(), center.y(), 0, rect.height());
        });
        m_groupLayout->insertWidget(m_groupLayout->count() - 1, card);
        m_groupCards.append(card);
    }
    // Called again after the cards exist, so the stack shows the cards or the empty state and the
    // header counts match.
    refreshResults();
    // Found again: the keyboard that was on the old cards goes to the first row of the new ones.
    if (keysInGroups)
        selectFirst();
}

void FileOrganizerView::refreshResults()
{
    // With no file left to show, the keyboard goes to the main button, the way on the empty state names: the
    // header's controls over the results hide with them.
    PageFocus::showStackPage(m_resultsStack,
                             m_model->previewCount() == 0 ? m_emptyState : static_cast<QWidget *>(m_groupScroll),
                             m_mainButton);
    m_resultsHeader->refresh();
}

// True while the stack shows the empty state rather than the group cards.
bool FileOrganizerView::isShowingEmptyState() const
{
    return m_resultsStack->currentWidget() == m_emptyState;
}

// True while a preview, or a re-sort of a large one, is under way.
bool FileOrganizerView::isBusy() const
{
    return m_model->isPreviewing();
}

// Asks the model for a new preview; while a run is in flight, the model holds it until that run
// ends.
void FileOrganizerView::rescan()
{
    m_model->runPreview();
}

// Only the first card is tried; if its list has no rows, focus stays where it is.
void FileOrganizerView::selectFirst()
{
    if (m_groupCards.isEmpty())
        return;
    OrganizerFileListView *list = m_groupCards.first()->fileList();
    if (list->model()->rowCount() > 0) {
        list->setCurrentIndex(list->model()->index(0, 0));
        list->setFocus();
    }
}

void FileOrganizerView::chooseFolder()
{
    FolderPickerRequest request;
    request.startFolder = m_model->sourceDirectory();
    // A cancelled panel answers an empty path, which setSourceDirectory ignores.
    m_model->setSourceDirectory(FolderPicker::instance().chooseFolder(this, request));
}

void FileOrganizerView::chooseDestination(const QUuid &ruleId)
{
    const qsizetype index = m_model->ruleIndex(ruleId);
    // An unknown id returns before any panel opens.
    if (index < 0)
        return;
    // A copy of the rule, so the panel's title and start folder don't depend on the list while the
    // modal panel runs.
    const OrganizerRule rule = m_model->rules().at(index);
    FolderPickerRequest request;
    request.title = QStringLiteral("Choose destination folder for ") + rule.name;
    request.acceptLabel = QStringLiteral("Select");
    request.canCreateFolders = true;
    request.startFolder = m_model->expandedPath(rule.destination);
    const QString chosen = FolderPicker::instance().chooseFolder(this, request);
    // Looked up again: the table may not hold the rule at the same place after a modal panel.
    m_model->changeGroupDestination(ruleId, chosen);
}

// Follows the button's state: hidden when there are no move pairs, disabled while a run is in
// flight; in either case the shortcut does nothing.
void FileOrganizerView::undoFromShortcut()
{
    if (!m_undoButton->isHidden() && m_undoButton->isEnabled())
        m_model->undoLastOrganize();
}

#include "moc_FileOrganizerView.cpp"
