/*
 * Shows the duplicate finder page: a header with scan progress and statistics, the settings panel,
 * filter chips, bulk marking buttons, the result list or an empty state, and a delete bar. Every
 * mark, scan and move goes to DuplicateService. The service's signals call the refresh methods,
 * which read its state back and set texts and visibility. The filter chip changes only which
 * groups the list and statistics show; marking, counting and moving always cover every group. A
 * deletion starts from a confirmation box. Its outcome shows in the delete bar, and the serial of
 * the last outcome seen is acknowledged when the page goes.
 */
#include "DuplicateFinderView.h"

#include "duplicates/DuplicateListModel.h"
#include "duplicates/DuplicateListView.h"
#include "duplicates/DuplicateService.h"
#include "duplicates/DuplicateSettingsPanel.h"
#include "duplicates/DuplicateTypeFilter.h"
#include "foundation/Alert.h"
#include "foundation/Announcement.h"
#include "foundation/ClipboardText.h"
#include "foundation/Color.h"
#include "foundation/DisplayLocale.h"
#include "foundation/EdgeStrip.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/RunOutcomeRow.h"
#include "foundation/RunRefusalLine.h"
#include "foundation/StatLabel.h"
#include "foundation/Theme.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FileViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Uses the shared service instance.
DuplicateFinderView::DuplicateFinderView(QWidget *parent)
    : DuplicateFinderView(DuplicateService::shared(), parent)
{
}

DuplicateFinderView::DuplicateFinderView(DuplicateService &service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
{
    Labels::fillBackground(this, Theme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new FDABanner(QString(DuplicateService::AccessContext), FDAService::shared(), this));
    m_settings = new DuplicateSettingsPanel(m_service, this);
    column->addWidget(m_settings);
    column->addWidget(buildFilterBar());
    column->addWidget(buildBulkBar());
    m_model = new DuplicateListModel(this);
    m_list = new DuplicateListView(m_model, this);
    // The list and the empty state both stretch. refreshSections shows exactly one of them, so
    // whichever shows fills the middle.
    column->addWidget(m_list, 1);
    column->addWidget(buildEmptyState(), 1);
    column->addWidget(buildDeleteBar());

    connect(m_list, &DuplicateListView::toggleRequested, this, &DuplicateFinderView::toggleKeep);
    connect(m_list, &DuplicateListView::keepOnlyRequested, this, &DuplicateFinderView::keepOnlyThis);
    connect(m_list, &DuplicateListView::openRequested, this, &DuplicateFinderView::openFile);
    connect(m_list, &DuplicateListView::quickLookRequested, this, &DuplicateFinderView::quickLook);
    connect(m_list, &DuplicateListView::revealRequested, this, &DuplicateFinderView::revealInFileManager);
    connect(m_list, &DuplicateListView::copyRequested, this, &DuplicateFinderView::copyPath);
    connect(m_list, &DuplicateListView::keepNewestRequested, this,
            [this](const QUuid &id) { m_service.keepNewest(id); });
    connect(m_list, &DuplicateListView::keepOldestRequested, this,
            [this](const QUuid &id) { m_service.keepOldest(id); });

    connect(&m_service, &DuplicateService::groupsChanged, this, &DuplicateFinderView::refreshAll);
    // When scanning turns off, the whole page is refreshed and a summary of what was found is
    // announced.
    connect(&m_service, &DuplicateService::isScanningChanged, this, [this](bool scanning) {
        refreshAll();
        if (!scanning)
            Announcement::say(this, scanSummary());
    });
    connect(&m_service, &DuplicateService::isDeletingChanged, this, &DuplicateFinderView::refreshAll);
    connect(&m_service, &DuplicateService::deletionOutcomeChanged, this, &DuplicateFinderView::refreshDeleteBar);
    // The run reports each moved copy, which refreshes the "Moving to Trash… done of total" text.
    connect(&m_service.run(), &FileRun::progressChanged, this, &DuplicateFinderView::refreshDeleteBar);
    connect(&m_service, &DuplicateService::progressChanged, this, &DuplicateFinderView::refreshProgress);
    connect(&m_service, &DuplicateService::currentPathChanged, this, &DuplicateFinderView::refreshProgress);
    refreshAll();
}

DuplicateFinderView::~DuplicateFinderView()
{
    // The service outlives the page: nothing of it may reach half-destroyed widgets.
    m_service.disconnect(this);
    m_service.run().disconnect(this);
    // An open confirmation box is destroyed with the page; deleting a null pointer does nothing.
    delete m_confirmation.data();
    // A page built later shows only an outcome that came after what this one showed.
    if (m_shownOutcome != 0)
        m_service.acknowledgeDeletion(m_shownOutcome);
}

QWidget *DuplicateFinderView::buildHeader()
{
    QWidget *header = EdgeStrip::make(QStringLiteral("duplicatesHeader"), EdgeStrip::Edge::Bottom, this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(Labels::symbol(QStringLiteral("doc.on.doc.fill"), 16, Theme::purple(), header));
    titleRow->addWidget(
        Labels::text(QStringLiteral("Duplicate Finder"), Theme::font(16, QFont::Bold), Theme::textPrimary(), header));
    titleRow->addStretch(1);

    m_progressRow = new QWidget(header);
    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_progressBar = new QProgressBar(m_progressRow);
    // A range of 0 to 1000 lets refreshProgress move the bar in tenths of a percent.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedSize(100, 6);
    m_progressBar->setAccessibleName(QStringLiteral("Scan progress"));
    m_progressBar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                                "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                     .arg(Theme::raised().name(), Theme::purple().name()));
    progress->addWidget(m_progressBar);
    m_percent = Labels::text({}, Theme::font(11), Theme::textMuted(), m_progressRow);
    progress->addWidget(m_percent);
    m_cancel = new PillButton(QStringLiteral("Cancel"), m_progressRow);
    m_cancel->setFont(Theme::font(11, QFont::Medium));
    m_cancel->setForeground(Theme::red());
    m_cancel->setBackground(Color::withAlpha(Theme::red(), 0.12));
    m_cancel->setPadding(QMargins(10, 4, 10, 4));
    m_cancel->setCornerRadius(5);
    m_cancel->setToolTip(QStringLiteral("Stop scanning"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_service.cancelScan(); });
    progress->addWidget(m_cancel);
    titleRow->addWidget(m_progressRow);

    m_settingsToggle = new PillButton(QStringLiteral("Hide Settings"), header);
    m_settingsToggle->setParts({{QStringLiteral("gearshape"), 11}, {}});
    m_settingsToggle->setFont(Theme::font(12, QFont::Medium));
    m_settingsToggle->setForeground(Theme::textMuted());
    m_settingsToggle->setBackground(Theme::raised());
    m_settingsToggle->setPadding(QMargins(10, 5, 10, 5));
    m_settingsToggle->setCornerRadius(6);
    m_settingsToggle->setCheckable(true);
    // The toggle's text, checked state and visibility are all set again by refreshHeader from
    // m_showSettings.
    m_settingsToggle->setChecked(true);
    m_settingsToggle->setFocusPolicy(Qt::StrongFocus);
    connect(m_settingsToggle, &QAbstractButton::clicked, this, &DuplicateFinderView::toggleSettings);
    titleRow->addWidget(m_settingsToggle);
    column->addLayout(titleRow);

    m_statsRow = new QWidget(header);
    auto *stats = new QHBoxLayout(m_statsRow);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(20);
    m_groupsStat = new StatLabel(QStringLiteral("Groups"), {}, Theme::textPrimary(), m_statsRow);
    m_filesStat = new StatLabel(QStringLiteral("Files"), {}, Theme::textPrimary(), m_statsRow);
    m_wastedStat = new StatLabel(QStringLiteral("Wasted"), {}, Theme::red(), m_statsRow);
    m_wastedStat->setToolTip(QStringLiteral("Disk space that removing every copy but one of each group frees"));
    m_toDeleteStat = new StatLabel(QStringLiteral("To delete"), {}, Theme::green(), m_statsRow);
    m_toDeleteStat->setToolTip(QStringLiteral("Disk space that moving the marked copies frees"));
    stats->addWidget(m_groupsStat);
    stats->addWidget(m_filesStat);
    stats->addWidget(m_wastedStat);
    stats->addWidget(m_toDeleteStat);
    stats->addStretch(1);
    column->addWidget(m_statsRow);

    m_currentPath = new ElidedLabel({}, Qt::ElideMiddle, header);
    m_currentPath->setFont(Theme::monoFont11());
    m_currentPath->setColor(Theme::textFaint());
    column->addWidget(m_currentPath);
    return header;
}

QWidget *DuplicateFinderView::buildFilterBar()
{
    m_filterBar = EdgeStrip::make(QStringLiteral("duplicatesFilters"), EdgeStrip::Edge::Bottom, this);
    auto *row = new QHBoxLayout(m_filterBar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);
    row->addWidget(Labels::symbol(QStringLiteral("line.3.horizontal.decrease"), 11, Theme::textFaint(), m_filterBar));
    // One chip per filter key. The key is stored as the chip's object name, which refreshChips and
    // chip() compare against m_filter.
    for (const QString &key : DuplicateTypeFilter::filters()) {
        auto *chip = new PillButton(DuplicateTypeFilter::chipTitle(key), m_filterBar);
        chip->setObjectName(key);
        chip->setFont(Theme::font(11, QFont::Medium));
        chip->setPadding(QMargins(10, 4, 10, 4));
        chip->setCornerRadius(12);
        chip->setCheckable(true);
        chip->setAccessibleName(chip->text());
        chip->setFocusPolicy(Qt::StrongFocus);
        // setFilter runs first: its refreshHeader updates the statistic labels that shownText
        // reads for the announcement.
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            setFilter(key);
            Announcement::say(this, QStringLiteral("%1: %2").arg(DuplicateTypeFilter::chipTitle(key), shownText()));
        });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    row->addStretch(1);
    return m_filterBar;
}

QWidget *DuplicateFinderView::buildBulkBar()
{
    m_bulkBar = EdgeStrip::make(QStringLiteral("duplicatesBulk"), EdgeStrip::Edge::Bottom, this);
    auto *row = new QHBoxLayout(m_bulkBar);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    // Plain functions, not member-function pointers: GCC's UBSan vptr check on a call through a member
    // pointer reads a register it never set, and the sanitizer build stops on that false alarm.
    struct Command
    {
        QString title;
        QString symbol;
        QColor color;
        void (*action)(DuplicateService &);
    };
    // The first two commands set marks; the last two keep one copy per group by date.
    const Command commands[] = {
        {QStringLiteral("Select All Duplicates"), QStringLiteral("checkmark.circle.fill"), Theme::red(),
         [](DuplicateService &service) { service.selectAllDuplicates(); }},
        {QStringLiteral("Select None"), QStringLiteral("circle"), Theme::textMuted(),
         [](DuplicateService &service) { service.selectNone(); }},
        {QStringLiteral("Keep Newest"), QStringLiteral("clock.arrow.circlepath"), Theme::blue(),
         [](DuplicateService &service) { service.keepNewestInAllGroups(); }},
        {QStringLiteral("Keep Oldest"), QStringLiteral("clock.fill"), Theme::orange(),
         [](DuplicateService &service) { service.keepOldestInAllGroups(); }},
    };
    for (const Command &command : commands) {
        // The divider goes before the third button, between the marking pair and the keep-by-date
        // pair.
        if (m_bulkButtons.size() == 2) {
            auto *divider = new QWidget(m_bulkBar);
            divider->setFixedSize(1, 16);
            Labels::fillBackground(divider, Theme::divider());
            row->addWidget(divider);
        }
        auto *button = new PillButton(command.title, m_bulkBar);
        button->setParts({{command.symbol, 10}, {}});
        button->setFont(Theme::font(11, QFont::Medium));
        button->setForeground(command.color);
        button->setBackground(Color::withAlpha(command.color, 0.1));
        button->setPadding(QMargins(8, 4, 8, 4));
        button->setCornerRadius(6);
        button->setAccessibleName(command.title);
        button->setFocusPolicy(Qt::StrongFocus);
        // The function pointer is captured by value. After it runs, the new marked count is
        // announced.
        connect(button, &QAbstractButton::clicked, this, [this, action = command.action] {
            action(m_service);
            Announcement::say(this, markedText());
        });
        row->addWidget(button);
        m_bulkButtons.append(button);
    }
    row->addStretch(1);
    return m_bulkBar;
}

QWidget *DuplicateFinderView::buildEmptyState()
{
    m_emptyState = new QWidget(this);
    auto *column = new QVBoxLayout(m_emptyState);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(Labels::symbol(QStringLiteral("doc.on.doc"), 36, Theme::textFaint(), m_emptyState), 0,
                      Qt::AlignHCenter);
    column->addWidget(Labels::text(QStringLiteral("Configure scan directories above and click Start Scan"),
                                   Theme::font(13), Theme::textMuted(), m_emptyState),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_emptyState;
}

QWidget *DuplicateFinderView::buildDeleteBar()
{
    m_deleteBar = EdgeStrip::make(QStringLiteral("duplicatesDeleteBar"), EdgeStrip::Edge::Top, this);
    auto *rows = new QVBoxLayout(m_deleteBar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // The line reflects the service's run. Its refusingChanged signal re-runs refreshDeleteBar so
    // the bar appears and hides with it.
    m_refusal = new RunRefusalLine(m_service.run(), QStringLiteral("move to the Trash"), m_deleteBar);
    connect(m_refusal, &RunRefusalLine::refusingChanged, this, &DuplicateFinderView::refreshDeleteBar);
    rows->addWidget(m_refusal);

    m_outcomeRow = new RunOutcomeRow(m_deleteBar);
    // Dismissing acknowledges the current outcome by its serial, the same call the destructor
    // makes for the last outcome shown.
    connect(m_outcomeRow, &RunOutcomeRow::dismissed, this,
            [this] { m_service.acknowledgeDeletion(m_service.deletionOutcome().serial()); });
    rows->addWidget(m_outcomeRow);

    m_markedRow = new QWidget(m_deleteBar);
    auto *row = new QHBoxLayout(m_markedRow);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    row->addWidget(Labels::symbol(QStringLiteral("exclamationmark.triangle.fill"), 12, Theme::orange(), m_markedRow));
    m_deleteText = Labels::text({}, Theme::font(12), Theme::textMuted(), m_markedRow);
    row->addWidget(m_deleteText);
    row->addStretch(1);
    m_moveButton = new UnavailablePillButton(QStringLiteral("Move to Trash"), m_markedRow);
    m_moveButton->setParts({{QStringLiteral("trash.fill"), 12}, {}});
    m_moveButton->setSpacing(6);
    m_moveButton->setFont(Theme::font(12, QFont::DemiBold));
    m_moveButton->setForeground(Qt::white);
    m_moveButton->setBackground(Theme::red());
    m_moveButton->setPadding(QMargins(16, 7, 16, 7));
    m_moveButton->setCornerRadius(6);
    m_moveButton->setAccessibleName(QStringLiteral("Move to Trash"));
    m_moveButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_moveButton, &QAbstractButton::clicked, this, &DuplicateFinderView::requestDeletion);
    row->addWidget(m_moveButton);
    rows->addWidget(m_markedRow);
    return m_deleteBar;
}

QList<DuplicateFileGroup> DuplicateFinderView::filteredGroups() const
{
    // The filter applies to display only; the service's groups stay whole.
    return DuplicateTypeFilter::apply(m_service.groups(), m_filter);
}

int DuplicateFinderView::markedFileCount() const
{
    // Counts marks in every group, not only in the filtered ones.
    return m_service.markedCount(m_service.groupIds());
}

qint64 DuplicateFinderView::markedBytes() const
{
    return m_service.markedBytes(m_service.groupIds());
}

void DuplicateFinderView::setFilter(const QString &key)
{
    m_filter = key;
    // The delete bar is not refreshed here because its counts do not depend on the filter.
    refreshChips();
    refreshList();
    refreshHeader();
}

void DuplicateFinderView::toggleSettings()
{
    m_showSettings = !m_showSettings;
    refreshHeader();
    refreshSections();
}

void DuplicateFinderView::refreshAll()
{
    refreshChips();
    refreshList();
    refreshHeader();
    refreshProgress();
    refreshSections();
    refreshDeleteBar();
}

void DuplicateFinderView::refreshList()
{
    m_model->setGroups(filteredGroups());
    const bool empty = m_model->rowCount() == 0;
    // The bulk buttons are disabled when the list shows no rows and while copies are moving.
    for (PillButton *button : std::as_const(m_bulkButtons))
        button->setEnabled(!empty && !m_service.isDeleting());
}

void DuplicateFinderView::refreshChips()
{
    for (PillButton *chip : std::as_const(m_chips)) {
        const bool selected = chip->objectName() == m_filter;
        chip->setChecked(selected);
        // The selected chip is purple on a faint purple fill; the others are muted on a
        // transparent fill.
        chip->setForeground(selected ? Theme::purple() : Theme::textMuted());
        chip->setBackground(selected ? Color::withAlpha(Theme::purple(), 0.15) : QColor(Qt::transparent));
    }
}

void DuplicateFinderView::refreshHeader()
{
    const bool scanning = m_service.isScanning();
    const bool hasGroups = !m_service.groups().isEmpty();
    m_progressRow->setVisible(scanning);
    // With no groups the settings panel is always shown (refreshSections), so the toggle would do
    // nothing and stays hidden, as it does during a scan.
    m_settingsToggle->setVisible(!scanning && hasGroups);
    m_settingsToggle->setText(m_showSettings ? QStringLiteral("Hide Settings") : QStringLiteral("Settings"));
    // Announced by the label a user sees, whichever it is now.
    m_settingsToggle->setAccessibleName(m_settingsToggle->text());
    m_settingsToggle->setChecked(m_showSettings);
    m_statsRow->setVisible(hasGroups);

    const QList<DuplicateFileGroup> shown = filteredGroups();
    qsizetype files = 0;
    qint64 wasted = 0;
    for (const DuplicateFileGroup &group : shown) {
        files += group.files.size();
        // Each group's figure already saturates, and so does this sum: an overflow pins the total
        // to the largest qint64.
        if (__builtin_add_overflow(wasted, group.wastedBytes(), &wasted))
            wasted = std::numeric_limits<qint64>::max();
    }
    m_groupsStat->setValue(QString::number(shown.size()));
    m_filesStat->setValue(QString::number(files));
    m_wastedStat->setValue(formatBytes(wasted));
    // What a deletion would move: a copy whose group keeps none stays.
    const DuplicateService::Movable movable = m_service.movable(m_service.groupIds());
    m_toDeleteStat->setValue(QStringLiteral("%1 files (%2)").arg(movable.count).arg(formatBytes(movable.bytes)));
    // Shown whenever anything is marked, even when every marked copy is held back and the count
    // reads 0.
    m_toDeleteStat->setVisible(movable.count + movable.heldBack > 0);
}

void DuplicateFinderView::refreshProgress()
{
    // Progress is clamped to 0..1. The 1e-9 keeps a product such as 0.29 × 100 =
    // 28.999999999999996 from flooring to 28 instead of 29.
    const double progress = std::clamp(m_service.progress(), 0.0, 1.0);
    m_progressBar->setValue(int(std::lround(progress * 1000)));
    m_percent->setText(QString::number(int(std::floor(progress * 100 + 1e-9))) + u'%');
    const QString path = m_service.currentPath();
    m_currentPath->setText(path);
    // The path shows only during a scan and only when there is one.
    m_currentPath->setVisible(m_service.isScanning() && !path.isEmpty());
}

void DuplicateFinderView::refreshSections()
{
    const bool hasGroups = !m_service.groups().isEmpty();
    // Results show while a scan runs or once groups exist. Otherwise only the empty state and the
    // settings panel show.
    const bool results = hasGroups || m_service.isScanning();
    m_settings->setVisible(m_showSettings || !hasGroups);
    m_filterBar->setVisible(results);
    m_bulkBar->setVisible(results);
    m_list->setVisible(results);
    m_emptyState->setVisible(!results);
}

void DuplicateFinderView::refreshDeleteBar()
{
    // Focus is read before any row is hidden, since hiding a focused control moves the keyboard
    // away from the bar.
    QWidget *focused = window()->focusWidget();
    const bool focusInBar = focused && m_deleteBar->isAncestorOf(focused);

    // Progress comes ten times a second while the copies move: the marks are counted only when shown.
    const bool deleting = m_service.isDeleting();
    // While deleting, marked stays 0 and markedShown rests on deleting alone.
    int marked = 0;
    if (deleting) {
        const FileRun &run = m_service.run();
        m_deleteText->setText(deletingText(run.done(), run.total()));
    } else {
        const QList<QUuid> all = m_service.groupIds();
        marked = m_service.markedCount(all);
        m_deleteText->setText(markedText());
    }
    const bool moveEnabled = !deleting && !m_service.isScanning();

    const std::optional<DuplicateService::Deletion> &outcome = m_service.deletionOutcome().value();
    // An older outcome is hidden while a newer deletion runs.
    const bool showsOutcome = outcome && !deleting;
    if (showsOutcome) {
        m_outcomeRow->setOutcome(outcomeText(outcome->movedPaths.size(), outcome->freedBytes,
                                             outcome->failureLines.size(), outcome->goneCount, outcome->causes,
                                             outcome->refusals),
                                 outcome->success());
    }
    const bool markedShown = marked > 0 || deleting;
    // The bar shows when any of its three rows has something: marks or progress, an outcome, or a
    // refusing run.
    const bool barShown = markedShown || showsOutcome || m_refusal->isRefusing();

    m_moveButton->setAvailable(moveEnabled, deleting);
    // What shows comes first, so that the keyboard goes to its place before what held it hides: a control that hides
    // with the keyboard hands it on to the next control of the window, the sidebar.
    if (showsOutcome)
        m_outcomeRow->show();
    if (markedShown)
        m_markedRow->show();
    if (barShown)
        m_deleteBar->show();
    if (focusInBar) {
        // It stays on its control while that shows (Move to Trash, unavailable while the copies move); else the
        // outcome's Dismiss, the list, the page's own Rescan, or the page's first control. Only when it moves: a focus
        // set again is heard again.
        const auto stays = [&](QWidget *control) {
            if (control == m_moveButton)
                return markedShown;
            if (control == m_refusal)
                return m_refusal->isRefusing();
            if (m_outcomeRow->isAncestorOf(control))
                return showsOutcome;
            // Any other control in the bar keeps focus only if the bar stays and the control is
            // visible and enabled.
            return barShown && control->isVisibleTo(this) && control->isEnabled();
        };
        QWidget *rescan = m_settings->startButton();
        // Example: the outcome is dismissed with nothing marked and the list visible, so focus
        // goes to the list. With no list, it goes to the settings panel's start button if usable,
        // else to the page's first control.
        QWidget *place = stays(focused)                        ? focused
            : markedShown                                      ? m_moveButton
            : showsOutcome                                     ? m_outcomeRow->dismissButton()
            : m_list->isVisibleTo(this)                        ? static_cast<QWidget *>(m_list)
            : rescan->isVisibleTo(this) && rescan->isEnabled() ? rescan
                                                               : PageFocus::firstControl(this);
        if (place && place != focused)
            place->setFocus(Qt::OtherFocusReason);
    }
    // Rows hide only after focus has moved to a place that stays.
    m_outcomeRow->setVisible(showsOutcome);
    m_markedRow->setVisible(markedShown);
    m_deleteBar->setVisible(barShown);
    // Called after visibility is settled, since it records only an outcome the row actually shows.
    noteOutcomeShown();
}

QString DuplicateFinderView::markedText() const
{
    const QList<QUuid> all = m_service.groupIds();
    QString text = QStringLiteral("%1 files marked for deletion (%2)")
                       .arg(m_service.markedCount(all))
                       .arg(formatBytes(m_service.markedBytes(all)));
    // Held-back copies are ones whose group has every copy marked; they stay whatever the user
    // confirms.
    if (const int heldBack = m_service.movable(all).heldBack; heldBack > 0)
        text += QStringLiteral(" \u00b7 %1 stay: every copy of their group is marked").arg(heldBack);
    return text;
}

QString DuplicateFinderView::shownText() const
{
    // Reads the statistic labels, so it reflects the last refreshHeader.
    return QStringLiteral("%1 groups, %2 files, %3 wasted")
        .arg(m_groupsStat->value(), m_filesStat->value(), m_wastedStat->value());
}

QString DuplicateFinderView::scanSummary() const
{
    // A cancelled scan leaves the service's current path set to CancelledText, which tells
    // "stopped" from "finished".
    const QString ending = m_service.currentPath() == DuplicateService::CancelledText ? QStringLiteral("Scan stopped")
                                                                                      : QStringLiteral("Scan finished");
    if (m_service.groups().isEmpty())
        return ending + QStringLiteral(": no duplicates found");
    // Joins the ending with the shown counts and the marked text, for example "Scan finished: 3
    // groups, 7 files, … wasted. 4 files marked for deletion (…)".
    return QStringLiteral("%1: %2. %3").arg(ending, shownText(), markedText());
}

QString DuplicateFinderView::deletingText(qint64 done, qint64 total)
{
    const QLocale locale = DisplayLocale::current();
    // Both counts are formatted with the display locale's digit grouping.
    return QStringLiteral("Moving to Trash\u2026 %1 of %2").arg(locale.toString(done), locale.toString(total));
}

namespace {

// Why the deletion's own check kept failed copies, each reason with how many it kept unless it kept them all.
QString refusalText(const DuplicateDeletionCheck::Refusals &refusals, qint64 failed)
{
    QStringList reasons;
    // When every failure had this reason, the sentence is given without a number; otherwise the
    // numbered phrase is used. Example: 3 failed, 2 kept-copy and 1 changed gives "2 because the
    // copies their group keeps are gone or changed since the scan; 1 changed since the scan".
    const auto add = [&](qint64 count, const QString &all, const QString &some) {
        if (count > 0)
            reasons.append(count == failed ? all : some.arg(count));
    };
    // The singular wording is used only for exactly one failure.
    const bool one = failed == 1;
    add(refusals.everyCopyMarked,
        one ? QStringLiteral("every copy of its group was marked, and one copy of each group is always kept")
            : QStringLiteral("every copy of their group was marked, and one copy of each group is always kept"),
        QStringLiteral("%1 because every copy of their group was marked"));
    add(refusals.keptCopyChanged,
        one ? QStringLiteral("the copy its group keeps is gone or changed since the scan")
            : QStringLiteral("the copies their group keeps are gone or changed since the scan"),
        QStringLiteral("%1 because the copies their group keeps are gone or changed since the scan"));
    add(refusals.changed,
        one ? QStringLiteral("it changed since the scan") : QStringLiteral("they changed since the scan"),
        QStringLiteral("%1 changed since the scan"));
    // Failures from system errors count toward failed but not toward any refusal, so the reasons
    // may cover fewer copies than failed. With none at all this returns empty.
    return reasons.join(QStringLiteral("; "));
}

} // namespace

QString DuplicateFinderView::outcomeText(qsizetype movedCount, qint64 movedBytes, qsizetype failedCount,
                                         qint64 goneCount, const FailureCauses &causes,
                                         const DuplicateDeletionCheck::Refusals &refusals)
{
    QString text = movedCount == 1
        ? QStringLiteral("Moved 1 duplicate copy to the Trash (%1)").arg(formatBytes(movedBytes))
        : QStringLiteral("Moved %1 duplicate copies to the Trash (%2)").arg(movedCount).arg(formatBytes(movedBytes));
    // Copies already gone count as done, and are reported apart from moved and failed ones.
    if (goneCount > 0)
        text += QStringLiteral(" \u00b7 ") + FileRun::goneDetail(goneCount);
    if (failedCount > 0) {
        text += QStringLiteral(" \u00b7 %1 could not be moved").arg(failedCount);
        if (const QString why = refusalText(refusals, failedCount); !why.isEmpty())
            text += QStringLiteral(": ") + why;
        // The system causes of the failures are added after the check's own reasons.
        text = causes.appendedTo(text, FailureCauses::Target::Trash);
    }
    return text;
}

void DuplicateFinderView::noteOutcomeShown()
{
    // The serial is recorded only while the page is visible and the outcome row shows, so the
    // destructor acknowledges only an outcome a user could have seen.
    if (isVisible() && isOutcomeShown())
        m_shownOutcome = m_service.deletionOutcome().serial();
}

void DuplicateFinderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An outcome that arrived while the page was hidden counts as seen once the page appears.
    noteOutcomeShown();
}

PillButton *DuplicateFinderView::chip(const QString &key) const
{
    for (PillButton *chip : m_chips) {
        if (chip->objectName() == key)
            return chip;
    }
    return nullptr;
}

bool DuplicateFinderView::isSettingsShown() const
{
    // This and the queries below use isVisibleTo(this), so they report the page's own choice even
    // while the page itself is hidden.
    return m_settings->isVisibleTo(this);
}

bool DuplicateFinderView::isResultsShown() const
{
    return m_list->isVisibleTo(this);
}

bool DuplicateFinderView::isEmptyStateShown() const
{
    return m_emptyState->isVisibleTo(this);
}

bool DuplicateFinderView::isDeleteBarShown() const
{
    // "Delete bar shown" means the marked row; a bar holding only an outcome or a refusal does not
    // count.
    return m_deleteBar->isVisibleTo(this) && m_markedRow->isVisibleTo(this);
}

bool DuplicateFinderView::isStatsShown() const
{
    return m_statsRow->isVisibleTo(this);
}

bool DuplicateFinderView::isProgressShown() const
{
    return m_progressRow->isVisibleTo(this);
}

QString DuplicateFinderView::deleteBarText() const
{
    return m_deleteText->text();
}

bool DuplicateFinderView::isOutcomeShown() const
{
    return m_deleteBar->isVisibleTo(this) && m_outcomeRow->isVisibleTo(this);
}

QString DuplicateFinderView::outcomeText() const
{
    return isOutcomeShown() ? m_outcomeRow->text() : QString();
}

QString DuplicateFinderView::confirmationMessage() const
{
    const DuplicateService::Movable movable = m_service.movable(m_service.groupIds());
    const QString rule =
        QStringLiteral("every copy of their group is marked, and one copy of each group is always kept");
    // Every marked copy is held back: the message explains why and offers no move.
    if (movable.count == 0)
        return QStringLiteral("None of the %1 marked files can be moved: %2. Unmark the copy to keep in each group.")
            .arg(movable.heldBack)
            .arg(rule);
    QString text = QStringLiteral("Move %1 files (%2) to Trash? This can be undone from the Trash.")
                       .arg(movable.count)
                       .arg(formatBytes(movable.bytes));
    if (movable.heldBack > 0)
        text += QStringLiteral("\n\n%1 other marked files stay where they are: %2.").arg(movable.heldBack).arg(rule);
    return text;
}

void DuplicateFinderView::requestDeletion()
{
    // Only one box at a time, none during a deletion, and none with nothing marked.
    if (m_confirmation || m_service.isDeleting() || markedFileCount() == 0)
        return;
    // Nothing can move: the box only says why, and offers no move that would refuse every copy.
    if (m_service.movable(m_service.groupIds()).count == 0) {
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Nothing to Move"), confirmationMessage(),
                                    QMessageBox::NoButton, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        // The information box has OK as its only button.
        box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        m_confirmation = box;
        Alert::open(box);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Confirm Deletion"), confirmationMessage(),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *move = box->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    // Cancel is both the default and the escape button, so neither Enter nor Escape starts a move.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box closes and deletes itself after any button. Only Move to Trash does more.
    connect(box, &QMessageBox::buttonClicked, this, [this, move](QAbstractButton *button) {
        // Every group, whatever the chip: the message counted them all. The outcome shows in the list.
        // Refused, the bar names the run that holds a folder of the marked copies, and the keyboard goes there
        // rather than back to the button, as if the copies were on their way.
        if (button == move && !m_service.startDeletion(m_service.groupIds())) {
            m_refusal->refresh();
            if (m_refusal->isRefusing())
                m_refusal->setFocus(Qt::OtherFocusReason);
        }
    });
    m_confirmation = box;
    Alert::open(box);
}

void DuplicateFinderView::toggleKeep(const QUuid &groupId, const QUuid &fileId)
{
    m_service.toggleKeep(groupId, fileId);
}

void DuplicateFinderView::keepOnlyThis(const QUuid &groupId, const QUuid &fileId)
{
    m_service.keepOnlyThis(groupId, fileId);
}

void DuplicateFinderView::openFile(const QString &path)
{
    FileViewer::instance().openWithDefaultApp(path);
}

void DuplicateFinderView::quickLook(const QString &path)
{
    // The file is selected in the file manager and then opened with its default application.
    FileViewer::instance().revealAndSelect({path});
    FileViewer::instance().openWithDefaultApp(path);
}

void DuplicateFinderView::revealInFileManager(const QString &path)
{
    FileViewer::instance().revealAndSelect({path});
}

void DuplicateFinderView::copyPath(const QString &path)
{
    ClipboardText::copy(path);
}

void DuplicateFinderView::rescan()
{
    // Ignored while a scan is already running.
    if (!m_service.isScanning())
        m_service.startScan();
}

void DuplicateFinderView::selectFirst()
{
    const int row = m_model->firstFileRow();
    // A negative row means the list has no file row to select.
    if (row < 0)
        return;
    // The keyboard first: the row then takes it, and screen readers hear the row rather than the list.
    m_list->setFocus();
    m_list->setCurrentIndex(m_model->index(row));
}

PillButton *DuplicateFinderView::dismissOutcomeButton() const
{
    return m_outcomeRow->dismissButton();
}

#include "moc_DuplicateFinderView.cpp"
