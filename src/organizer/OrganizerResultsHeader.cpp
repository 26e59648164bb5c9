/*
 * Draws the bar above the preview: title, summary, run result, Refresh, Collapse all and the Name
 * or Size sort. refresh reads what it shows from the page model and then calls fitToWidth.
 * fitToWidth picks one of three compactness levels so the summary fits, and applyCompactness turns
 * a level into the Sort caption's visibility and the buttons' parts. The summary and the run
 * result go through Announcement, keyed by serial numbers from the model.
 */
#include "OrganizerResultsHeader.h"

#include "foundation/Announcement.h"
#include "foundation/ElidedLabel.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/OrganizerService.h"
#include "organizer/OrganizerWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// A small rounded bar button whose accessible name starts as its label.
PillButton *barButton(const QString &text, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(11, QFont::Medium));
    button->setPadding(QMargins(8, 3, 8, 3));
    button->setCornerRadius(4);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(text);
    return button;
}

} // namespace

OrganizerResultsHeader::OrganizerResultsHeader(FileOrganizerModel *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_title(OrganizerWidgets::label(QStringLiteral("Preview"), Theme::font(13, QFont::DemiBold), Theme::textPrimary(),
                                      this))
    , m_summary(new ElidedLabel(QString(), Qt::ElideRight, this))
    , m_runResult(new QWidget(this))
    , m_moved(OrganizerWidgets::label(QString(), Theme::font(11, QFont::Medium), Theme::green(), m_runResult))
    , m_refresh(barButton(QStringLiteral("Refresh"), this))
    , m_collapseAll(barButton(QStringLiteral("Collapse all"), this))
    , m_sortControl(new QWidget(this))
    , m_sortCaption(
          OrganizerWidgets::label(QStringLiteral("Sort:"), Theme::font(11), Theme::textFaint(), m_sortControl))
    , m_sortName(barButton(QStringLiteral("Name"), m_sortControl))
    , m_sortSize(barButton(QStringLiteral("Size"), m_sortControl))
{
    auto *row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger to leave room for the border line that paintEvent
    // draws along the last row.
    row->setContentsMargins(16, 10, 16, 11);
    row->setSpacing(8);
    row->addWidget(OrganizerWidgets::symbol(QStringLiteral("eye"), Theme::textMuted(), 12, this));
    row->addWidget(m_title);
    m_summary->setFont(Theme::font(11));
    m_summary->setColor(Theme::textFaint());
    // At most the room the controls leave it (fitToWidth); its shortest form keeps the window free to shrink.
    m_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_summary);
    Announcement::makeAlert(m_summary);

    auto *result = new QHBoxLayout(m_runResult);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(4);
    result->addWidget(
        OrganizerWidgets::symbol(QStringLiteral("checkmark.circle.fill"), Theme::green(), 10, m_runResult));
    result->addWidget(m_moved);
    // A run's outcome is heard as it appears, wherever the keyboard is.
    Announcement::makeAlert(m_runResult);
    row->addWidget(m_runResult);
    row->addStretch(1);

    // A symbol part and an empty part, the same pair barParts gives at the full levels.
    m_refresh->setParts({{QStringLiteral("arrow.clockwise"), 10, 0}, {}});
    m_refresh->setForeground(Theme::blue());
    QColor refreshFill = Theme::blue();
    refreshFill.setAlphaF(0.1);
    m_refresh->setBackground(refreshFill);
    m_refresh->setToolTip(QStringLiteral("Re-scan the source folder with current rules"));
    row->addWidget(m_refresh);

    m_collapseAll->setForeground(Theme::textMuted());
    m_collapseAll->setBackground(Theme::hover());
    row->addWidget(m_collapseAll);

    auto *sort = new QHBoxLayout(m_sortControl);
    sort->setContentsMargins(0, 0, 0, 0);
    sort->setSpacing(2);
    sort->addWidget(m_sortCaption);
    sort->addWidget(m_sortName);
    sort->addWidget(m_sortSize);
    m_sortName->setCheckable(true);
    m_sortSize->setCheckable(true);
    row->addWidget(m_sortControl);

    connect(m_refresh, &QAbstractButton::clicked, m_page, &FileOrganizerModel::runPreview);
    // Passes the current all-collapsed state; the button's own text changes only when refresh
    // runs.
    connect(m_collapseAll, &QAbstractButton::clicked, this,
            [this] { m_page->toggleAllGroups(m_page->allGroupsCollapsed()); });
    connect(m_sortName, &QAbstractButton::clicked, this, [this] {
        // The header refreshes itself at once so the checked sort button follows the click.
        m_page->setPreviewSortBy(PreviewSort::Name);
        refresh();
    });
    connect(m_sortSize, &QAbstractButton::clicked, this, [this] {
        m_page->setPreviewSortBy(PreviewSort::Size);
        refresh();
    });
    refresh();
}

void OrganizerResultsHeader::refresh()
{
    // Results shows only when the page has run and is not in dry-run mode; otherwise the title
    // stays Preview.
    const bool runShown = m_page->hasRun() && !m_page->isDryRun();
    const bool hasPreview = m_page->previewCount() != 0;
    m_title->setText(runShown ? QStringLiteral("Results") : QStringLiteral("Preview"));
    // For example, 12 of 40 files selected in 3 groups reads "• 12 of 40 selected • 3 rules".
    const QString summary = QStringLiteral("\u2022 %1 of %2 selected \u2022 %3 rules")
                                .arg(m_page->selectedCount())
                                .arg(m_page->previewCount())
                                .arg(m_page->groupedPreview().size());
    m_summary->setText(hasPreview ? summary : QString());
    m_summary->setToolTip(hasPreview ? summary : QString());
    // Named before it shows: a line coming to show is spoken with what it says then.
    m_summary->setAccessibleName(hasPreview ? summary : QString());
    // The announcement key below includes the preview serial. Preview 4 with 40 files in 3 groups
    // gives "4 40 3", and a later preview with the same counts still gives a new key. The key is
    // empty while no preview was asked for or a run is shown.
    m_summary->setVisible(hasPreview);
    // A preview's count is heard when it comes, and again with each new preview.
    Announcement::announceChange(m_summary,
                                 hasPreview && !runShown && m_page->previewWasAsked()
                                     ? QStringLiteral("%1 %2 %3")
                                           .arg(m_page->previewSerial())
                                           .arg(m_page->previewCount())
                                           .arg(m_page->groupedPreview().size())
                                     : QString());
    m_moved->setText(m_page->movedText());
    m_runResult->setAccessibleName(m_moved->text());
    // The outcome announcement below is keyed by the run outcome's serial and the moved text, so
    // two runs that move the same count still differ.
    m_runResult->setVisible(runShown);
    // The outcome of each later run is heard too, whatever it counts.
    Announcement::announceChange(
        m_runResult,
        runShown ? QStringLiteral("%1 %2").arg(m_page->service().runOutcome().serial()).arg(m_moved->text())
                 : QString());
    // All three controls hide while there is no preview.
    m_refresh->setVisible(hasPreview);
    m_collapseAll->setVisible(hasPreview);
    m_sortControl->setVisible(hasPreview);

    const bool allCollapsed = m_page->allGroupsCollapsed();
    const QString collapseText = allCollapsed ? QStringLiteral("Expand all") : QStringLiteral("Collapse all");
    m_collapseAll->setText(collapseText);
    m_collapseAll->setAccessibleName(collapseText);

    for (PillButton *button : {m_sortName, m_sortSize}) {
        // True when the button and the current sort agree. With Size chosen, Name gets true ==
        // false, which is false, and Size gets false == false, which is true.
        const bool selected = (button == m_sortName) == (m_page->previewSortBy() == PreviewSort::Name);
        button->setChecked(selected);
        button->setFont(Theme::font(11, selected ? QFont::DemiBold : QFont::Normal));
        button->setForeground(selected ? Theme::purple() : Theme::textMuted());
        QColor fill = Theme::purple();
        fill.setAlphaF(0.12);
        button->setBackground(selected ? fill : QColor(Qt::transparent));
        // The weight change alters the button's width, so its layout hint is refreshed.
        button->updateGeometry();
    }
    // Forced, so applyCompactness rebuilds the collapse button's symbol and tooltip from the new
    // state even when the level stays the same.
    fitToWidth(true);
}

namespace {

QList<PillButton::Part> barParts(const QString &symbol, bool symbolOnly)
{
    // The second, empty part is left off at the symbols-only level.
    QList<PillButton::Part> parts{{symbol, 10, 0}};
    if (!symbolOnly)
        parts.append(PillButton::Part{});
    return parts;
}

} // namespace

QString OrganizerResultsHeader::collapseSymbol() const
{
    // Down while all groups are collapsed and up otherwise, matching Expand all and Collapse all.
    return m_page->allGroupsCollapsed() ? QStringLiteral("chevron.down.circle") : QStringLiteral("chevron.up.circle");
}

void OrganizerResultsHeader::applyCompactness(int level)
{
    m_compactness = level;
    // Level 0 shows everything, level 1 hides the Sort caption, and level 2 also reduces both
    // buttons to symbols.
    m_sortCaption->setVisible(level < 1);
    const bool symbolsOnly = level >= 2;
    m_refresh->setParts(barParts(QStringLiteral("arrow.clockwise"), symbolsOnly));
    m_collapseAll->setParts(barParts(collapseSymbol(), symbolsOnly));
    // A symbol alone says what it does on hovering.
    m_collapseAll->setToolTip(symbolsOnly ? m_collapseAll->text() : QString());
}

void OrganizerResultsHeader::fitToWidth(bool force)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    const QMargins margins = row->contentsMargins();
    const int spacing = row->spacing();
    const bool summaryShown = !m_summary->isHidden() && !m_summary->text().isEmpty();
    // Two pixels over the text's advance, or zero when the summary is hidden or empty.
    const int summaryWidth =
        summaryShown ? QFontMetrics(m_summary->font()).horizontalAdvance(m_summary->text()) + 2 : 0;

    // Everything but the summary and the controls that give way, with the gaps between all shown items.
    int fixed = margins.left() + margins.right();
    int shownItems = 0;
    // Hidden widgets and items without a widget, such as the stretch, are skipped both in width
    // and in the gap count.
    for (int i = 0; i < row->count(); ++i) {
        QWidget *widget = row->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        ++shownItems;
        if (widget != m_summary && widget != m_refresh && widget != m_collapseAll && widget != m_sortControl)
            fixed += widget->sizeHint().width();
    }
    fixed += spacing * std::max(shownItems - 1, 0);

    // The controls' widths at each level, from what they would want.
    const QString refreshSymbol = QStringLiteral("arrow.clockwise");
    // When the caption is already hidden, the control's hint lacks it. Its width and the 2-pixel
    // sort spacing are then added back, so sortFull is the full width either way.
    const int sortFull = m_sortControl->isHidden()
        ? 0
        : m_sortControl->sizeHint().width() + (m_sortCaption->isHidden() ? m_sortCaption->sizeHint().width() + 2 : 0);
    const int sortShort = m_sortControl->isHidden() ? 0 : sortFull - m_sortCaption->sizeHint().width() - 2;
    // Measures the buttons through sizeHintFor with the parts a level would use, so no level has
    // to be applied to be measured.
    const auto buttons = [&](bool symbolsOnly) {
        int total = 0;
        if (!m_refresh->isHidden())
            total += m_refresh->sizeHintFor(barParts(refreshSymbol, symbolsOnly)).width();
        if (!m_collapseAll->isHidden())
            total += m_collapseAll->sizeHintFor(barParts(collapseSymbol(), symbolsOnly)).width();
        return total;
    };
    const int controls[3] = {buttons(false) + sortFull, buttons(false) + sortShort, buttons(true) + sortShort};

    int level = 0;
    // The first level whose room fits the whole summary wins, or else level 2. Width 600, fixed
    // 200, controls 250, 200 and 150, and a summary of 180 give room 150 at level 0, too little,
    // and 200 at level 1, which is enough.
    while (level < 2 && width() - fixed - controls[level] < summaryWidth)
        ++level;
    // Without force, the parts change only when the level does.
    if (force || level != m_compactness)
        applyCompactness(level);
    const int room = width() - fixed - controls[level];
    // At most the whole summary and at least its shortest form; the 1 keeps the upper bound above
    // zero while the summary is hidden. In the example above, room 200 is clamped to 180.
    m_summary->setMaximumWidth(std::clamp(room, m_summary->minimumSizeHint().width(), std::max(summaryWidth, 1)));
}

void OrganizerResultsHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Not forced, so a resize reapplies compactness only when the level changes.
    fitToWidth();
}

void OrganizerResultsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // The one-pixel border on the last row, in the space the bottom margin leaves.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::border());
}

#include "moc_OrganizerResultsHeader.cpp"
