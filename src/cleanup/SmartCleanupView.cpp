/*
 * Shows Smart Cleanup from a CleanupViewModel: a header with the scan's state, the last-scanned
 * pill, the totals and the list's select controls; a stack with a scanning page, an empty page or
 * the category cards; and a footer with a refusal line, the selection row with Clean, or the last
 * run's outcome. Each model signal redraws only the parts it touches, inside keepingFocus, so the
 * keyboard never drops out of the page when its control hides. Cleaning goes through a
 * window-modal confirmation whose Clean button calls clean(); the model's showConfirmClean follows
 * that box's life. The serial of the outcome shown while the page is visible is acknowledged when
 * the page goes.
 */
#include "SmartCleanupView.h"

#include "cleanup/CleanupCategoryCard.h"
#include "cleanup/CleanupCheckBox.h"
#include "cleanup/CleanupTexts.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/CleanupWidgets.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/Alert.h"
#include "foundation/Announcement.h"
#include "foundation/DiskService.h"
#include "foundation/EdgeStrip.h"
#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"
#include "foundation/FormatBytes.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PageFocus.h"
#include "foundation/PageScrollArea.h"
#include "foundation/PillButton.h"
#include "foundation/PillButtons.h"
#include "foundation/RunOutcomeRow.h"
#include "foundation/RunRefusalLine.h"
#include "foundation/ScanningBox.h"
#include "foundation/StatLabel.h"
#include "foundation/Theme.h"
#include "foundation/UnavailablePillButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

// Uses the process's single model, so every page built this way sees the same scan, choices and
// running clean.
SmartCleanupView::SmartCleanupView(QWidget *parent)
    : SmartCleanupView(CleanupViewModel::shared(), parent)
{
}

// The tick clock starts at the model's own "now", which tests may set, so the pill's age and the
// model's freshness use one clock.
SmartCleanupView::SmartCleanupView(CleanupViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_tickClock(model.now())
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    // The banner is given the model's AccessContext string as its context.
    column->addWidget(new FDABanner(QString(CleanupViewModel::AccessContext), FDAService::shared(), this));

    // refreshContent picks which of these three pages the stack shows.
    m_content = new QStackedWidget(this);
    m_scanningState = buildScanningState();
    m_emptyState = buildEmptyState();
    m_scroll = new PageScrollArea(QStringLiteral("Categories"), Qt::ScrollBarAlwaysOn, m_content);
    m_cardColumn = new QWidget(m_scroll);
    m_cardColumn->setAutoFillBackground(true);
    // The card column takes the page's palette, so the scroll area shows the page's background
    // around the cards.
    m_cardColumn->setPalette(palette);
    m_cardLayout = new QVBoxLayout(m_cardColumn);
    m_cardLayout->setContentsMargins(16, 16, 16, 16);
    m_cardLayout->setSpacing(10);
    // The trailing stretch keeps the cards at the top; rebuildCards inserts each new card before
    // it, at count() - 1.
    m_cardLayout->addStretch(1);
    m_scroll->setWidget(m_cardColumn);
    m_content->addWidget(m_scanningState);
    m_content->addWidget(m_emptyState);
    m_content->addWidget(m_scroll);
    column->addWidget(m_content, 1);
    column->addWidget(buildFooter());

    // A new list replaces every card, which may take the focused one with it, so all redraws run
    // inside keepingFocus.
    connect(&m_model, &CleanupViewModel::categoriesChanged, this, [this] {
        keepingFocus([this] {
            rebuildCards();
            refreshHeader();
            refreshFooter();
            refreshContent();
        });
        // selectFirst asked while no card existed left itself pending; the first list that brings
        // cards runs it again.
        if (m_selectFirstPending)
            selectFirst();
    });
    // Scanning changes the header's row, the footer's Clean availability and possibly the stack's
    // page.
    connect(&m_model, &CleanupViewModel::scanningChanged, this, [this] {
        keepingFocus([this] {
            refreshHeader();
            refreshFooter();
            refreshContent();
        });
        // The end of a scan the user asked for is heard; the one a clean starts by itself is no news over its outcome.
        if (m_scanAsked && !m_model.isScanning()) {
            m_scanAsked = false;
            Announcement::say(this, scanSummary());
        }
    });
    connect(&m_model, &CleanupViewModel::selectionChanged, this, [this] {
        keepingFocus([this] {
            refreshCards();
            refreshHeader();
            refreshFooter();
        });
    });
    // Expansion, listings and visible rows show only inside the cards, so header and footer stay
    // as they are.
    connect(&m_model, &CleanupViewModel::previewsChanged, this, &SmartCleanupView::refreshCards);
    // A clean changes only the footer: its line, the button's caption and percent, and the outcome
    // row.
    connect(&m_model, &CleanupViewModel::cleaningChanged, this, [this] { keepingFocus([this] { refreshFooter(); }); });

    // The timer runs only while the page is shown: showEvent starts it, hideEvent stops it.
    m_tickTimer.setInterval(TickIntervalMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &SmartCleanupView::tick);

    // First draw from whatever the shared model already holds, such as a scan or a clean started
    // from another page.
    rebuildCards();
    refreshHeader();
    refreshFooter();
    refreshContent();
}

SmartCleanupView::~SmartCleanupView()
{
    // The page goes while the model lives on: no change may reach its half-destroyed widgets, and an
    // open confirmation closes with it.
    m_model.disconnect(this);
    delete m_confirmation.data();
    // A page built later shows only an outcome that came after what this one showed.
    if (m_shownOutcome != 0)
        m_model.acknowledgeCleanResult(m_shownOutcome);
}

QWidget *SmartCleanupView::buildHeader()
{
    QWidget *header = EdgeStrip::make(QStringLiteral("cleanupHeader"), EdgeStrip::Edge::Bottom, this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(CleanupWidgets::symbolLabel(QStringLiteral("sparkles"), Theme::orange(), 16, header));
    titleRow->addWidget(CleanupWidgets::textLabel(QStringLiteral("Smart Cleanup"), Theme::font(16, QFont::Bold),
                                                  Theme::textPrimary(), header));
    titleRow->addStretch(1);

    auto *scanning = new ScanningBox(12, header);
    // Kept so focusContent and refreshContent can hand the keyboard to Cancel while a scan runs
    // and Rescan is hidden.
    m_cancelButton = scanning->cancelButton();
    m_cancelButton->setFocusPolicy(Qt::StrongFocus);
    connect(scanning, &ScanningBox::cancelRequested, this, [this] {
        // Makes scanSummary say "Scan stopped" rather than "Scan finished" when this scan's end is
        // announced.
        m_stopAsked = true;
        m_model.cancelScan();
    });
    // The scanning row and the idle row share the title row; refreshHeader shows one of them, by
    // isScanning.
    m_scanningRow = scanning;
    titleRow->addWidget(m_scanningRow);

    m_idleRow = new QWidget(header);
    auto *idle = new QHBoxLayout(m_idleRow);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(8);
    m_pill = new LastScannedPill(m_idleRow);
    idle->addWidget(m_pill);
    m_rescanButton =
        PillButtons::tinted(QStringLiteral("Rescan"), QStringLiteral("arrow.clockwise"), Theme::orange(), m_idleRow);
    m_rescanButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_rescanButton, &QAbstractButton::clicked, this, &SmartCleanupView::rescan);
    idle->addWidget(m_rescanButton);
    titleRow->addWidget(m_idleRow);
    column->addLayout(titleRow);

    QLabel *intro = CleanupWidgets::textLabel(
        QStringLiteral("Finds and removes temporary files, caches, and build artifacts that are "
                       "safe to delete."),
        Theme::font(12), Theme::textMuted(), header);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(20);
    // Values are empty here; refreshHeader fills them from the model.
    m_categoriesStat = new StatLabel(QStringLiteral("Categories"), {}, Theme::textPrimary(), header);
    m_reclaimableStat = new StatLabel(QStringLiteral("Total Reclaimable"), {}, Theme::orange(), header);
    m_selectedStat = new StatLabel(QStringLiteral("Selected"), {}, Theme::green(), header);
    stats->addWidget(m_categoriesStat);
    stats->addWidget(m_reclaimableStat);
    stats->addWidget(m_selectedStat);
    stats->addStretch(1);
    // Hidden by refreshHeader while the list is empty, as there is nothing to select.
    m_listControls = new QWidget(header);
    auto *controls = new QHBoxLayout(m_listControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_selectAll = CleanupWidgets::selectAllLabel(11, m_listControls);
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] {
        m_model.selectAll();
        // The footer's line, with its count and size, is said aloud so a keyboard user hears what
        // the click chose.
        Announcement::say(this, m_footerText->text());
    });
    controls->addWidget(m_selectAll);
    controls->addWidget(
        CleanupWidgets::textLabel(QStringLiteral("|"), Theme::font(11), Theme::textFaint(), m_listControls));
    m_selectNone = CleanupWidgets::selectNoneLabel(11, m_listControls);
    connect(m_selectNone, &QAbstractButton::clicked, this, [this] {
        m_model.deselectAll();
        Announcement::say(this, m_footerText->text());
    });
    controls->addWidget(m_selectNone);
    stats->addWidget(m_listControls);
    column->addLayout(stats);
    return header;
}

QWidget *SmartCleanupView::buildScanningState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new ActivitySpinner(28, Theme::textMuted(), state), 0, Qt::AlignHCenter);
    column->addWidget(CleanupWidgets::textLabel(QStringLiteral("Scanning for cleanable files\u2026"),
                                                Theme::font(14, QFont::Medium), Theme::textMuted(), state),
                      0, Qt::AlignHCenter);
    QLabel *detail = CleanupWidgets::textLabel(
        QStringLiteral("Checking browser caches, logs, Xcode, package manager caches, Downloads "
                       "and Trash"),
        Theme::font(11), Theme::textFaint(), state);
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignCenter);
    // A centred label gets its one-line height from the layout: give the wrapped lines their room.
    detail->setFixedWidth(400);
    // heightForWidth(400) is the height the wrapped text needs at the fixed width: two lines where
    // the text breaks once.
    detail->setMinimumHeight(detail->heightForWidth(400));
    column->addWidget(detail, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QWidget *SmartCleanupView::buildEmptyState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(CleanupWidgets::symbolLabel(QStringLiteral("checkmark.circle.fill"), Theme::green(), 36, state),
                      0, Qt::AlignHCenter);
    column->addWidget(CleanupWidgets::textLabel(QStringLiteral("Your system is clean!"), Theme::font(14, QFont::Medium),
                                                Theme::textMuted(), state),
                      0, Qt::AlignHCenter);
    column->addWidget(CleanupWidgets::textLabel(QStringLiteral("No significant cache or temporary files found."),
                                                Theme::font(12), Theme::textFaint(), state),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QWidget *SmartCleanupView::buildFooter()
{
    m_footer = EdgeStrip::make(QStringLiteral("cleanupFooter"), EdgeStrip::Edge::Top, this);
    auto *rows = new QVBoxLayout(m_footer);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // The line watches the model's run; a refusal alone keeps the footer shown, so its change
    // redraws the footer.
    m_refusal = new RunRefusalLine(m_model.run(), QStringLiteral("clean"), m_footer);
    connect(m_refusal, &RunRefusalLine::refusingChanged, this, [this] { keepingFocus([this] { refreshFooter(); }); });
    rows->addWidget(m_refusal);

    m_selectionRow = new QWidget(m_footer);
    auto *row = new QHBoxLayout(m_selectionRow);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    row->addWidget(CleanupWidgets::symbolLabel(QStringLiteral("sparkles"), Theme::orange(), 12, m_selectionRow));
    m_footerText = CleanupWidgets::textLabel({}, Theme::font(12), Theme::textMuted(), m_selectionRow);
    row->addWidget(m_footerText);
    row->addStretch(1);
    m_cleanButton = new UnavailablePillButton({}, m_selectionRow);
    m_cleanButton->setFont(Theme::font(12, QFont::DemiBold));
    m_cleanButton->setForeground(Qt::white);
    m_cleanButton->setBackground(Theme::orange());
    m_cleanButton->setPadding(QMargins(16, 7, 16, 7));
    m_cleanButton->setCornerRadius(6);
    m_cleanButton->setSpacing(6);
    m_cleanButton->setFocusPolicy(Qt::StrongFocus);
    // The click only asks: requestClean opens the confirmation, and the clean starts from its
    // Clean button.
    connect(m_cleanButton, &QAbstractButton::clicked, this, &SmartCleanupView::requestClean);
    row->addWidget(m_cleanButton);
    rows->addWidget(m_selectionRow);

    m_resultRow = new RunOutcomeRow(m_footer);
    // Dismiss drops the model's pending outcome, so at the next footer redraw the selection row
    // comes back.
    connect(m_resultRow, &RunOutcomeRow::dismissed, this, [this] { m_model.dismissCleanResult(); });
    rows->addWidget(m_resultRow);
    return m_footer;
}

void SmartCleanupView::rebuildCards()
{
    // The focus stays with the category it was on, or with the list, when the cards holding it go.
    QWidget *focused = window()->focusWidget();
    QString focusedId;
    bool focusInCards = false;
    // Finds the card that is or holds the focused widget and keeps its category id, which outlives
    // the card.
    for (CleanupCategoryCard *card : std::as_const(m_cards)) {
        if (focused && (focused == card || card->isAncestorOf(focused))) {
            focusInCards = true;
            focusedId = card->categoryId();
        }
    }
    // The scroll area takes the keyboard first, so hiding the focused card does not pass it to the
    // next control of the window.
    if (focusInCards)
        m_scroll->setFocus(Qt::OtherFocusReason);
    // Old cards leave the layout at once; deleting them waits for the event loop, as one may be the sender.
    for (CleanupCategoryCard *card : std::as_const(m_cards)) {
        card->hide();
        m_cardLayout->removeWidget(card);
        card->deleteLater();
    }
    m_cards.clear();
    const QList<CleanupCategory> categories = m_model.categories();
    for (const CleanupCategory &category : categories) {
        auto *card = new CleanupCategoryCard(m_model, category.id, m_cardColumn);
        // Keeps a focused row in view: a row 40 high at y 300 of the column asks ensureVisible for
        // y 320 with a margin of 40, so 280 to 360, the whole row, shows.
        connect(card, &CleanupCategoryCard::rowFocused, this, [this, card](const QRect &rect) {
            const QPoint top = card->mapTo(m_cardColumn, rect.topLeft());
            m_scroll->ensureVisible(top.x(), top.y() + rect.height() / 2, 0, rect.height());
        });
        // Before the trailing stretch, so cards keep the model's order at the top.
        m_cardLayout->insertWidget(m_cardLayout->count() - 1, card);
        m_cards.append(card);
    }
    // The keyboard goes back to the same category's box when it is still listed, else to the first
    // card's box.
    if (focusInCards) {
        CleanupCategoryCard *again = card(focusedId);
        if (again)
            again->checkBox()->setFocus(Qt::OtherFocusReason);
        else if (!m_cards.isEmpty())
            m_cards.first()->checkBox()->setFocus(Qt::OtherFocusReason);
    }
}

void SmartCleanupView::refreshCards()
{
    for (CleanupCategoryCard *card : std::as_const(m_cards))
        card->refresh();
}

void SmartCleanupView::refreshHeader()
{
    const bool scanning = m_model.isScanning();
    m_scanningRow->setVisible(scanning);
    m_idleRow->setVisible(!scanning);
    // The pill judges the scan's age by the disk service's cache lifetime, in seconds, at the
    // page's tick time.
    m_pill->setValues(m_model.lastScanTime(), double(DiskService::cacheLifetimeSeconds()), m_tickClock);

    const QList<CleanupCategory> categories = m_model.categories();
    // Every listed category counts, checked or not: 1 GB and 200 MB show 1.2 GB reclaimable.
    qint64 reclaimable = 0;
    for (const CleanupCategory &category : categories)
        reclaimable += category.size;
    m_categoriesStat->setValue(QString::number(categories.size()));
    m_reclaimableStat->setValue(formatBytes(reclaimable));
    const int selected = m_model.selectedCategoryCount();
    m_selectedStat->setValue(formatBytes(m_model.totalSelectedBytes()));
    // The Selected total shows only once at least one category is checked.
    m_selectedStat->setVisible(selected > 0);
    m_listControls->setVisible(!categories.isEmpty());
}

void SmartCleanupView::refreshFooter()
{
    QWidget *focused = window()->focusWidget();
    // Taken before anything changes, as the footer's controls may hide below.
    const bool focusInFooter = focused && m_footer->isAncestorOf(focused);

    const int count = m_model.selectedCategoryCount();
    const qint64 total = m_model.totalSelectedBytes();
    const bool cleaning = m_model.isCleaning();
    // After a run its outcome takes the place of the Clean button while nothing is chosen, until a page has shown
    // it, it is dismissed or another run starts.
    const std::optional<CleaningRun::Result> &result = m_model.cleanOutcome().value();
    // Ticking any category brings the selection row back over the outcome; the outcome itself
    // stays pending in the model.
    const bool showsResult = result && !cleaning && count == 0;
    if (cleaning) {
        // The run works from what was chosen when it started, whatever is ticked now.
        m_footerText->setText(CleanupTexts::cleaningText(m_model.run().done(), m_model.run().total()));
        // 0.374 becomes 37, shown as "Cleaning… 37%"; below 0.005 it rounds to 0 and the caption
        // shows no percent.
        const int percent = qRound(m_model.cleanProgress() * 100);
        m_cleanButton->setParts({{QString(), 12, 0, true}, {}});
        m_cleanButton->setText(percent > 0 ? QStringLiteral("Cleaning\u2026 %1%").arg(percent)
                                           : QStringLiteral("Cleaning\u2026"));
    } else {
        m_footerText->setText(CleanupTexts::footerText(count, total));
        m_cleanButton->setParts({{QStringLiteral("trash.fill"), 12}, {}});
        m_cleanButton->setText(CleanupTexts::cleanButtonCaption(total, count));
    }
    // A scan clears choices and reviews, so nothing may start from the list it is replacing.
    const bool cleanEnabled = !cleaning && !m_model.isScanning();
    // The outcome's text is built only when it will show.
    if (showsResult) {
        m_resultRow->setOutcome(CleanupTexts::cleanResultText(result->bytesRemoved, result->removedCount,
                                                              result->failedCount, result->goneCount, result->causes),
                                result->success());
    }
    // The footer shows for a choice, an outcome, a clean in flight or a refusal; with none of
    // these it hides.
    const bool shown = count > 0 || showsResult || cleaning || m_refusal->isRefusing();

    m_cleanButton->setAvailable(cleanEnabled, cleaning);
    // Its percent is drawn, not said over and over to the keyboard's user: the footer's line says how far it is.
    m_cleanButton->setAccessibleName(cleaning ? QStringLiteral("Cleaning\u2026") : QString());
    // What shows comes first, so that the keyboard goes to its place before what held it hides: a control that hides
    // with the keyboard hands it on to the next control of the window, the sidebar.
    if (showsResult)
        m_resultRow->show();
    else
        m_selectionRow->show();
    if (shown)
        m_footer->show();
    if (focusInFooter) {
        // Where the keyboard in the footer goes: the refusal it is on, the outcome's Dismiss, Clean (unavailable while
        // a run or a scan holds it), or the page's content once the footer goes. Only when it moves: a focus set again
        // is heard again.
        QWidget *place = focused == m_refusal && m_refusal->isRefusing() ? static_cast<QWidget *>(m_refusal)
            : showsResult                                                ? m_resultRow->dismissButton()
            : shown                                                      ? m_cleanButton
                                                                         : nullptr;
        if (!place)
            focusContent();
        else if (place != focused)
            place->setFocus(Qt::OtherFocusReason);
    }
    // Hiding comes last, after the keyboard has its new place.
    m_selectionRow->setVisible(!showsResult);
    m_resultRow->setVisible(showsResult);
    m_footer->setVisible(shown);
    // After the rows' visibility is final, since noteOutcomeShown reads it.
    noteOutcomeShown();
}

void SmartCleanupView::noteOutcomeShown()
{
    // A page that exists but is not visible has not shown the outcome; the serial kept here is
    // what the destructor acknowledges.
    if (isVisible() && isCleanResultShown())
        m_shownOutcome = m_model.cleanOutcome().serial();
}

void SmartCleanupView::keepingFocus(const std::function<void()> &refresh)
{
    // Focus outside the page before the redraw is left alone; only focus the page held is looked
    // after.
    QWidget *before = window()->focusWidget();
    const bool inPage = before && isAncestorOf(before);
    refresh();
    QWidget *after = window()->focusWidget();
    // Focus that left the page, or stayed on a widget now hidden inside it, goes to the page's
    // content.
    if (inPage && !(after && isAncestorOf(after) && after->isVisibleTo(this)))
        focusContent();
}

void SmartCleanupView::focusContent()
{
    // The first category's box, unless it is disabled: its category left the list (a clean emptied it) or is locked.
    CleanupCheckBox *first =
        !m_cards.isEmpty() && m_content->currentWidget() == m_scroll ? m_cards.first()->checkBox() : nullptr;
    if (first && first->isEnabled())
        first->setFocus(Qt::OtherFocusReason);
    else if (m_rescanButton->isVisibleTo(this))
        m_rescanButton->setFocus(Qt::OtherFocusReason);
    else if (m_cancelButton->isVisibleTo(this))
        m_cancelButton->setFocus(Qt::OtherFocusReason);
    else if (!PageFocus::focusFirstControl(this))
        setFocus(Qt::OtherFocusReason);
}

void SmartCleanupView::refreshContent()
{
    // With no category shown, the keyboard goes to the scan's own control.
    QWidget *scanControl = m_rescanButton->isVisibleTo(this) ? static_cast<QWidget *>(m_rescanButton) : m_cancelButton;
    // Cards show whenever the list has any, even during a rescan; the scanning page shows only
    // while the list is empty and a scan runs.
    if (!m_model.categories().isEmpty())
        PageFocus::showStackPage(m_content, m_scroll, scanControl);
    else if (m_model.isScanning())
        PageFocus::showStackPage(m_content, m_scanningState, scanControl);
    else
        PageFocus::showStackPage(m_content, m_emptyState, scanControl);
}

void SmartCleanupView::rescan()
{
    // Ignored during a scan, so the flags of the scan in flight are not reset.
    if (m_model.isScanning())
        return;
    m_stopAsked = false;
    // The end of this scan is then announced by the scanningChanged handler.
    m_scanAsked = true;
    m_model.scan();
}

QString SmartCleanupView::scanSummary() const
{
    // Read after refreshHeader in the same scanningChanged handler, so the stats are current:
    // "Scan finished: 4 categories, 1.2 GB reclaimable".
    const QString ending = m_stopAsked ? QStringLiteral("Scan stopped") : QStringLiteral("Scan finished");
    if (m_model.categories().isEmpty())
        return ending + QStringLiteral(": no significant cache or temporary files found");
    return QStringLiteral("%1: %2 categories, %3 reclaimable")
        .arg(ending, m_categoriesStat->value(), m_reclaimableStat->value());
}

void SmartCleanupView::selectFirst()
{
    // With no cards yet the request stays pending; the categoriesChanged handler retries it once a
    // list brings cards.
    m_selectFirstPending = m_cards.isEmpty();
    if (m_selectFirstPending)
        return;
    CleanupCategoryCard *first = m_cards.first();
    // Only a collapsed preview is toggled, since toggling an expanded one would close it.
    if (!m_model.isExpanded(first->categoryId()))
        m_model.togglePreview(first->categoryId());
    first->checkBox()->setFocus();
}

void SmartCleanupView::tick()
{
    // The model's clock, so a clock set for tests moves the pill too.
    m_tickClock = m_model.now();
    m_pill->setNow(m_tickClock);
}

QList<CleanupCategoryCard *> SmartCleanupView::cards() const
{
    return m_cards;
}

CleanupCategoryCard *SmartCleanupView::card(const QString &categoryId) const
{
    for (CleanupCategoryCard *card : m_cards) {
        if (card->categoryId() == categoryId)
            return card;
    }
    return nullptr;
}

SmartCleanupView::Content SmartCleanupView::content() const
{
    if (m_content->currentWidget() == m_scroll)
        return Content::Categories;
    return m_content->currentWidget() == m_scanningState ? Content::Scanning : Content::Empty;
}

bool SmartCleanupView::isFooterShown() const
{
    return m_footer->isVisibleTo(this);
}

QString SmartCleanupView::footerText() const
{
    return m_footerText->text();
}

QString SmartCleanupView::cleanButtonText() const
{
    return m_cleanButton->text();
}

bool SmartCleanupView::isCleanResultShown() const
{
    // Both must show within the page: a hidden footer hides the row it holds.
    return m_footer->isVisibleTo(this) && m_resultRow->isVisibleTo(this);
}

QString SmartCleanupView::cleanResultText() const
{
    return isCleanResultShown() ? m_resultRow->text() : QString();
}

QMessageBox *SmartCleanupView::confirmation() const
{
    return m_confirmation.data();
}

QString SmartCleanupView::confirmationMessage() const
{
    bool includesTrash = false;
    // Whether any checked category is the Trash, for the message to say so.
    for (const CleanupCategory &category : m_model.categories())
        includesTrash = includesTrash || (category.checked && category.isTrash());
    return CleanupTexts::confirmationMessage(m_model.selectedCategoryNames(), m_model.totalSelectedBytes(),
                                             includesTrash);
}

void SmartCleanupView::requestClean()
{
    // No second box while one is open, and none with nothing chosen or while a scan or clean holds
    // the list.
    if (m_model.isCleaning() || m_model.isScanning() || m_model.selectedCategoryCount() == 0 || m_confirmation)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Confirm Cleanup"), confirmationMessage(),
                                QMessageBox::NoButton, this);
    // The box deletes itself when closed, which sends destroyed and clears showConfirmClean below.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *clean = box->addButton(QLatin1String("Clean ") + formatBytes(m_model.totalSelectedBytes()),
                                        QMessageBox::DestructiveRole);
    // Cancel is both default and Escape, so Return or Escape never cleans.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, clean](QAbstractButton *button) {
        // Any other button, Cancel included, does nothing here; the box closes by itself.
        if (button != clean)
            return;
        // Refused, the footer names the run that holds one of its folders, and the keyboard goes there rather
        // than back to the button, as if the cleaning had begun.
        m_model.clean();
        // The refusal line is refreshed at once, so isRefusing tells whether this clean was
        // refused.
        m_refusal->refresh();
        if (m_refusal->isRefusing())
            m_refusal->setFocus(Qt::OtherFocusReason);
    });
    // showConfirmClean follows the box's life: true from its opening, false once it is destroyed,
    // however it closed, the page's destructor included.
    connect(box, &QObject::destroyed, this, [this] { m_model.setShowConfirmClean(false); });
    m_confirmation = box;
    m_model.setShowConfirmClean(true);
    Alert::open(box);
}

void SmartCleanupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // At once, so the pill does not show an age frozen since the page was hidden.
    tick();
    m_tickTimer.start();
    // Showing the page again counts as showing an outcome the footer holds.
    noteOutcomeShown();
    const bool scanning = m_model.isScanning();
    m_model.scanIfNeeded();
    // A scan that showing the page itself started is announced at its end like one asked for; one
    // already running is not.
    m_scanAsked = m_scanAsked || (!scanning && m_model.isScanning());
}

void SmartCleanupView::hideEvent(QHideEvent *event)
{
    // No ticks while hidden; showEvent catches the pill up.
    m_tickTimer.stop();
    QWidget::hideEvent(event);
}

PillButton *SmartCleanupView::dismissResultButton() const
{
    return m_resultRow->dismissButton();
}

#include "moc_SmartCleanupView.cpp"
