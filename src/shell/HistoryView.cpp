/*
 * Shows the history as a window-modal dialog with a header (reveal file, Clear, Close), a row of
 * filter chips with an "N of M" counter, and a stacked area whose page 0 is the empty or loading
 * message and page 1 is the scrolling list. Entries flow from HistoryService through
 * filteredEntries into m_listed, and rebuild turns them into HistoryRow widgets. rebuild runs on
 * every entriesChanged and every filter change, and carries open rows and the focused row across
 * by entry id. Rows are created in batches of RowBatch as the scroll bar nears the end.
 * refreshHeader runs after each write, so the header reflects the file that exists on disk.
 */
#include "HistoryView.h"

#include "foundation/Alert.h"
#include "foundation/Announcement.h"
#include "foundation/HistoryService.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"
#include "shell/HistoryRow.h"
#include "shell/SheetHeader.h"
#include "shell/SheetStyle.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A bar on the card colour with a 1-pixel line along its bottom edge.
class HistoryFilterBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The whole bar is filled with the surface colour, then the bottom pixel row is painted in the
    // border colour.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::border());
    }
};

// The selected chip is checked, DemiBold and blue on a 12% blue wash; the others are muted on a
// transparent background.
void styleChip(PillButton *chip, bool selected)
{
    chip->setChecked(selected);
    chip->setFont(Theme::font(11, selected ? QFont::DemiBold : QFont::Normal));
    chip->setForeground(selected ? Theme::blue() : Theme::textMuted());
    chip->setBackground(selected ? SheetStyle::withAlpha(Theme::blue(), 0.12) : QColor(Qt::transparent));
}

} // namespace

// The filter bar, the empty page and the header buttons are built before rebuild and refreshHeader
// run at the end, because those write to m_counter, m_emptyText, m_clear and m_reveal.
HistoryView::HistoryView(HistoryService &history, QWidget *parent)
    : QDialog(parent)
    , m_history(history)
{
    QVBoxLayout *root =
        SheetStyle::setUpSheet(this, QStringLiteral("historySheet"), QStringLiteral("Activity History"), SheetSize);
    SheetStyle::addCloseKeys(this);

    auto *header = new SheetHeader(QStringLiteral("clock.arrow.circlepath"), 16, QStringLiteral("Activity History"),
                                   Theme::font(16, QFont::Bold), QMargins(18, 14, 18, 14), 10, this);
    m_reveal = new PillButton(QString(), header);
    m_reveal->setDimsWhenDisabled(false); // its faint colour says it
    m_reveal->setObjectName(QStringLiteral("revealButton"));
    m_reveal->setParts({PillButton::Part{QStringLiteral("folder"), 12, 0}});
    m_reveal->setPadding(QMargins(4, 4, 4, 4));
    m_reveal->setAccessibleName(QStringLiteral("Reveal history.json in ") + PlatformText::fileManagerName());
    connect(m_reveal, &PillButton::clicked, this, &HistoryView::revealHistoryFile);
    header->addTrailing(m_reveal);

    m_clear = new PillButton(QStringLiteral("Clear"), header);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setFont(Theme::font(11, QFont::Medium));
    m_clear->setForeground(Theme::red());
    m_clear->setBackground(SheetStyle::withAlpha(Theme::red(), 0.12));
    m_clear->setCornerRadius(5);
    m_clear->setPadding(QMargins(10, 4, 10, 4));
    m_clear->setToolTip(QStringLiteral("Wipe all entries (files already trashed stay trashed)"));
    m_clear->setAccessibleName(QStringLiteral("Clear history"));
    connect(m_clear, &PillButton::clicked, this, &HistoryView::confirmClear);
    header->addTrailing(m_clear);

    PillButton *close = SheetStyle::closeButton(QStringLiteral("Close"), Theme::textMuted(), Theme::hover(), header);
    connect(close, &PillButton::clicked, this, &QDialog::reject);
    header->addTrailing(close);
    root->addWidget(header);
    root->addWidget(buildFilterBar());

    // The page order matters: index 0 is the empty state and index 1 the list, which rebuild and
    // isEmptyStateShown rely on.
    m_area = new QStackedWidget(this);
    m_area->addWidget(buildEmptyState());
    m_scroll = new QScrollArea(m_area);
    m_scroll->setObjectName(QStringLiteral("historyList"));
    m_scroll->setAccessibleName(QStringLiteral("Activity"));
    m_scroll->setWidgetResizable(true);
    SheetStyle::styleScrollArea(m_scroll);
    m_listContent = new QWidget(m_scroll);
    SheetStyle::fillBackground(m_listContent, Theme::background());
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // This stretch stays the last item: addRows inserts ahead of it, and rebuild's clearing loop
    // stops once only it is left.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listContent);
    m_area->addWidget(m_scroll);
    root->addWidget(m_area, 1);

    // Both signals are watched, so a batch is added when the user scrolls and also when new rows
    // change the range, until the viewport is filled.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &HistoryView::addRowsWhenNearEnd);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &HistoryView::addRowsWhenNearEnd);
    connect(&m_history, &HistoryService::entriesChanged, this, &HistoryView::rebuild);
    // Shown as soon as the file is read; the sheet says it is loading until then.
    m_history.startLoading();
    // Written after it shows: the file to reveal may only exist from then on.
    connect(&m_history, &HistoryService::written, this, &HistoryView::refreshHeader);
    rebuild();
}

QString HistoryView::kindTitle(HistoryEntry::Kind kind)
{
    switch (kind) {
    case HistoryEntry::Kind::Uninstall:
        return QStringLiteral("App Uninstalled");
    case HistoryEntry::Kind::DuplicateDelete:
        return QStringLiteral("Duplicates Removed");
    case HistoryEntry::Kind::Cleanup:
        return QStringLiteral("Smart Cleanup");
    case HistoryEntry::Kind::Organize:
        return QStringLiteral("Files Organized");
    case HistoryEntry::Kind::GhostClean:
        return QStringLiteral("Ghost Files Cleaned");
    case HistoryEntry::Kind::Undo:
        return QStringLiteral("Undo");
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

void HistoryView::setFilter(std::optional<HistoryEntry::Kind> kind)
{
    m_filter = kind;
    // Comparing the optionals means nullopt picks out the "All" chip.
    for (const auto &[chipKind, chip] : std::as_const(m_chips))
        styleChip(chip, chipKind == kind);
    rebuild();
}

QList<HistoryEntry> HistoryView::filteredEntries() const
{
    const QList<HistoryEntry> all = m_history.entries();
    // Without a filter every entry is listed; with one, entries keep the service's order.
    if (!m_filter)
        return all;
    QList<HistoryEntry> listed;
    for (const HistoryEntry &entry : all) {
        if (entry.kind == *m_filter)
            listed.append(entry);
    }
    return listed;
}

void HistoryView::revealHistoryFile()
{
    FileViewer::instance().revealAndSelect({m_history.filePath()});
}

void HistoryView::confirmClear()
{
    // While one alert is open, further calls do nothing. WA_DeleteOnClose deletes the alert when
    // it closes, and the QPointer then goes null, so Clear can open a new one.
    if (m_confirm)
        return;
    m_confirm = new QMessageBox(QMessageBox::Warning, QStringLiteral("Clear all history?"),
                                QStringLiteral("Clear all history?"), QMessageBox::NoButton, this);
    m_confirm->setObjectName(QStringLiteral("clearConfirmation"));
    m_confirm->setInformativeText(
        QStringLiteral("Deletes the activity log. Files already moved to Trash stay there. This can't be undone."));
    m_confirm->addButton(QMessageBox::Cancel);
    QPushButton *clear = m_confirm->addButton(QStringLiteral("Clear"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Enter dismisses the alert without clearing.
    m_confirm->setDefaultButton(qobject_cast<QPushButton *>(m_confirm->button(QMessageBox::Cancel)));
    m_confirm->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirm, &QMessageBox::finished, this, [this, clear] {
        // Only the Clear button empties the history; Cancel and Escape leave it as it was.
        if (m_confirm && m_confirm->clickedButton() == clear)
            m_history.clear();
    });
    Alert::open(m_confirm);
}

QMessageBox *HistoryView::clearConfirmation() const
{
    return m_confirm;
}

QString HistoryView::counterText() const
{
    return m_counter->text();
}

PillButton *HistoryView::chip(std::optional<HistoryEntry::Kind> kind) const
{
    // nullopt finds the "All" chip; a kind with no chip gives nullptr.
    for (const auto &[chipKind, chip] : m_chips) {
        if (chipKind == kind)
            return chip;
    }
    return nullptr;
}

QList<HistoryRow *> HistoryView::rows() const
{
    return m_rows;
}

bool HistoryView::isEmptyStateShown() const
{
    return m_area->currentIndex() == 0;
}

QString HistoryView::emptyStateText() const
{
    return m_emptyText->text();
}

QWidget *HistoryView::buildFilterBar()
{
    auto *bar = new HistoryFilterBar(this);
    bar->setObjectName(QStringLiteral("filterBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 8, 18, 8);
    row->setSpacing(6);
    // The "All" chip comes first, then one chip per kind in the order allKinds gives.
    QList<std::optional<HistoryEntry::Kind>> kinds{std::nullopt};
    for (HistoryEntry::Kind kind : HistoryEntry::allKinds())
        kinds.append(kind);
    for (const std::optional<HistoryEntry::Kind> &kind : kinds) {
        auto *chip = new PillButton(kind ? kindTitle(*kind) : QStringLiteral("All"), bar);
        chip->setObjectName(QStringLiteral("chip"));
        chip->setPadding(QMargins(10, 4, 10, 4));
        chip->setCornerRadius(12);
        // One chip of the row is on, and screen readers say which.
        chip->setCheckable(true);
        chip->setAutoExclusive(true);
        styleChip(chip, kind == m_filter);
        // Pressing the selected chip again leaves it selected; a screen reader's toggle action
        // checks one without a click.
        connect(chip, &PillButton::toggled, this, [this, kind, chip](bool checked) {
            if (checked && kind != m_filter) {
                setFilter(kind);
                // Announced after setFilter, so the counter already holds the new count.
                Announcement::say(this, QStringLiteral("%1: %2 entries").arg(chip->text(), counterText()));
            }
        });
        row->addWidget(chip);
        m_chips.append({kind, chip});
    }
    row->addStretch(1);
    m_counter = SheetStyle::label({}, Theme::font(11), Theme::textFaint(), bar);
    m_counter->setObjectName(QStringLiteral("counter"));
    row->addWidget(m_counter);

    // Wide system fonts would push the last chips out of the fixed-width sheet: narrow the chips'
    // padding, then the gaps, until the row fits.
    const int counterWidth = QFontMetrics(m_counter->font()).horizontalAdvance(QStringLiteral("500 of 500"));
    // The 36 is the bar's 18-pixel margin on each side. The counter is given room for its widest
    // expected text, "500 of 500".
    const int available = SheetSize.width() - 36 - counterWidth;
    const auto rowWidth = [this](int padding, int spacing) {
        int width = spacing * int(m_chips.size());
        for (const auto &[kind, chip] : std::as_const(m_chips)) {
            // Every chip is measured in the selected font, the widest it can be, so selecting one
            // never pushes the row out.
            const QFont selectedFont = Theme::font(11, QFont::DemiBold);
            width += QFontMetrics(selectedFont).horizontalAdvance(chip->text()) + 2 * padding;
        }
        return width;
    };
    int padding = 10;
    int spacing = 6;
    // Each step of padding saves two pixels per chip. With seven chips and a row 14 pixels too
    // wide, padding drops from 10 to 9. Padding stops at 5 and spacing at 2, even if the row still
    // does not fit.
    while (rowWidth(padding, spacing) > available && padding > 5)
        --padding;
    while (rowWidth(padding, spacing) > available && spacing > 2)
        --spacing;
    row->setSpacing(spacing);
    for (const auto &[kind, chip] : std::as_const(m_chips))
        chip->setPadding(QMargins(padding, 4, padding, 4));
    return bar;
}

QWidget *HistoryView::buildEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    SheetStyle::fillBackground(empty, Theme::background());
    auto *stack = new QVBoxLayout(empty);
    stack->setSpacing(10);
    stack->addStretch(1);
    stack->addWidget(SheetStyle::symbol(QStringLiteral("clock.arrow.circlepath"), 32, Theme::textFaint(), empty), 0,
                     Qt::AlignHCenter);
    m_emptyText = SheetStyle::label({}, Theme::font(13), Theme::textMuted(), empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    stack->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    return empty;
}

void HistoryView::rebuild()
{
    // Rows opened before stay open when the list is redrawn, by entry id; so does the keyboard on a row.
    const QWidget *focused = focusWidget();
    std::optional<QUuid> keyboardOn;
    // Only rows made so far update m_expanded; entries whose rows were never made, or are now
    // filtered out, keep the state they had.
    for (const HistoryRow *row : std::as_const(m_rows)) {
        if (row->isExpanded())
            m_expanded.insert(row->entry().id);
        else
            m_expanded.remove(row->entry().id);
        if (focused && (row == focused || row->isAncestorOf(focused)))
            keyboardOn = row->entry().id;
    }

    const qsizetype total = m_history.entries().size();
    m_listed = filteredEntries();
    // The count after filtering against the total, for example "12 of 80".
    m_counter->setText(QStringLiteral("%1 of %2").arg(m_listed.size()).arg(total));
    if (m_listed.isEmpty()) {
        // Three cases: still loading, nothing recorded at all, or entries exist but none matches
        // the filter.
        m_emptyText->setText(!m_history.isLoaded() ? QStringLiteral("Loading activity\u2026")
                                 : total == 0      ? QStringLiteral("No activity yet.")
                                                   : QStringLiteral("No entries match this filter."));
        // Before the rows go, which would take the keyboard with them: the chosen filter's chip, just above, takes it.
        PageFocus::showStackPage(m_area, 0, chip(m_filter));
    }

    qDeleteAll(m_rows);
    m_rows.clear();
    // Takes out whatever the layout still holds ahead of the trailing stretch, such as the
    // dividers.
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        delete item->widget();
        delete item;
    }

    if (!m_listed.isEmpty()) {
        PageFocus::showStackPage(m_area, 1);
        // Starts at the top with a fresh first batch; rows opened before come back open from
        // m_expanded.
        m_scroll->verticalScrollBar()->setValue(0);
        addRows(RowBatch);
        if (keyboardOn) {
            // The entry's row made anew, else the first row that takes the keyboard, else the list itself. The rows
            // show in the next turn: the one given the keyboard takes it then.
            const auto takes = [](const HistoryRow *row) { return bool(row->focusPolicy() & Qt::TabFocus); };
            // The same entry's row is preferred only if it takes focus, that is, if it is
            // expandable. Otherwise the first focusable row gets the keyboard, and if there is
            // none the scroll area does.
            auto again = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const HistoryRow *row) {
                return row->entry().id == *keyboardOn && takes(row);
            });
            if (again == m_rows.cend())
                again = std::find_if(m_rows.cbegin(), m_rows.cend(), takes);
            if (again != m_rows.cend())
                (*again)->setFocus(Qt::OtherFocusReason);
            else
                m_scroll->setFocus(Qt::OtherFocusReason);
        }
    }
    refreshHeader();
}

void HistoryView::refreshHeader()
{
    // A clear takes what the file holds too: it waits until the sheet shows it.
    m_clear->setVisible(m_history.isLoaded() && !m_history.entries().isEmpty());
    const QFileInfo file(m_history.filePath());
    const bool exists = file.exists();
    // A disabled reveal button looks faint on its own, since dimming is turned off on it in the
    // constructor.
    m_reveal->setEnabled(exists);
    m_reveal->setForeground(exists ? Theme::textMuted() : Theme::textFaint());
    m_reveal->setToolTip(exists ? QStringLiteral("Reveal history.json in ") + PlatformText::fileManagerName()
                                : QStringLiteral("No history file yet \u2014 perform an action first."));
}

void HistoryView::addRows(int count)
{
    // Continues from the rows already made: with 40 made and 95 listed, a batch of 40 makes rows
    // 40 to 79.
    const qsizetype start = m_rows.size();
    const qsizetype end = qMin(m_listed.size(), start + count);
    for (qsizetype i = start; i < end; ++i) {
        const HistoryEntry &entry = m_listed.at(i);
        auto *row = new HistoryRow(entry, m_expanded.contains(entry.id), m_listContent);
        // Inserting at count() - 1 keeps the stretch last; each row is followed by its divider.
        const int at = m_listLayout->count() - 1;
        m_listLayout->insertWidget(at, row);
        m_listLayout->insertWidget(at + 1, SheetStyle::divider(Theme::divider(), m_listContent));
        m_rows.append(row);
    }
}

void HistoryView::addRowsWhenNearEnd()
{
    // Stops once every listed entry has a row.
    if (m_rows.size() >= m_listed.size())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Also when the rows made so far do not fill the area yet.
    if (bar->maximum() - bar->value() < m_scroll->viewport()->height())
        addRows(RowBatch);
}

#include "moc_HistoryView.cpp"
