/*
 * Builds and runs the Duplicate Finder settings panel: a scrolling list of scan folders, a
 * scrolling grid of ignore-rule chips, a minimum-size picker and a start button. Every edit is
 * written straight into DuplicateService, and the service's change signals rebuild the rows and
 * chips and refresh the rest, so the panel never keeps its own copy of the lists. The static
 * helpers decide chip text, the override status of built-in rules and whether "Reset to defaults"
 * shows. removeByKeys wraps every removal so that keyboard focus stays in the list that lost a row
 * and the change is announced.
 */
#include "DuplicateSettingsPanel.h"

#include "duplicates/DuplicateService.h"
#include "foundation/Announcement.h"
#include "foundation/Color.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FocusRing.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/ReadingOrder.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "foundation/TildePath.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FolderPicker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Height of one scan-folder row; the scan scroll area's height is a whole number of these plus the
// 6 px spacing between them.
constexpr int RowHeight = 26;
// Height of one ignore chip; layoutChips sizes the chip scroll area from this and the 4 px
// vertical grid spacing.
constexpr int ChipHeight = 22;
// At most this many scan rows are shown before the list scrolls; layoutChips applies the same cap
// to chip rows below.
constexpr int VisibleScanRows = 3;
constexpr int VisibleChipRows = 3;

// A scan folder's path, shortened in the middle; the whole rectangle changes the folder.
class PathButton : public QAbstractButton
{
public:
    // The full path is kept as the button text; only painting and the accessible name use the
    // shorter DisplayName form.
    PathButton(const QString &path, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(path);
        // An "&" in a path makes no Alt shortcut: Alt and a letter open the menus.
        setShortcut(QKeySequence());
        setFont(Theme::monoFont11());
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Click to change this folder"));
        setAccessibleName(DisplayName::of(path));
        setAccessibleDescription(toolTip());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // 20 px tall, which fills a 26 px row whose layout has 3 px top and bottom margins.
    QSize sizeHint() const override { return {100, RowHeight - 6}; }
    QSize minimumSizeHint() const override { return {40, RowHeight - 6}; }

protected:
    // Draws no button frame, only the elided display name and the focus ring; eliding in the
    // middle keeps both the start and the leaf folder visible.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Theme::textSecondary());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(DisplayName::of(text()), Qt::ElideMiddle, width()));
        FocusRing::paint(painter, this, 3);
    }
};

// A row or chip on a rounded fill.
class RoundedStrip : public QWidget
{
public:
    // Has no layout of its own; callers give it a layout, and its children paint over the rounded
    // fill.
    RoundedStrip(const QColor &fill, qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Antialiasing keeps the rounded corners from looking jagged.
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, m_fill);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

// Builds a blue "add" pill with a leading plus symbol; the accessible name repeats the title so
// screen readers hear the same words.
PillButton *addButton(const QString &title, QWidget *parent)
{
    auto *button = new PillButton(title, parent);
    button->setParts({{QStringLiteral("plus.circle.fill"), 11}, {}});
    button->setFont(Theme::font(11, QFont::Medium));
    button->setForeground(Theme::blue());
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(title);
    return button;
}

// Builds a symbol-only pill with no title; callers must set the accessible name, because
// removeByKeys matches sibling buttons by that name.
PillButton *iconButton(const QString &symbol, int size, const QString &help, QWidget *parent)
{
    auto *button = new PillButton({}, parent);
    button->setParts({{symbol, size}});
    button->setForeground(Theme::textFaint());
    button->setHoverColors(Theme::textMuted());
    button->setToolTip(help);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Wraps content in a frameless, transparent scroll area that scrolls only vertically; the fixed
// vertical size policy lets rebuildScanRows and layoutChips set its height directly.
QScrollArea *innerScroll(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is fixed here and set later as a multiple of the row height.
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No stop of Tab's itself, which a screen reader hears as a filler: Tab goes to the rows' buttons, and the area
    // scrolls each into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The transparent style sheet and the disabled auto-fill on viewport and content let the
    // panel's surface color show through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    ScrollBarStyle::apply(scroll);
    return scroll;
}

} // namespace

// Built once on first call; sizes are binary multiples, so "10 KB" is 10 × 1024 = 10240 bytes.
// refreshState matches the stored size against these exact byte counts.
const QList<DuplicateSettingsPanel::MinSizeOption> &DuplicateSettingsPanel::minSizeOptions()
{
    static const QList<MinSizeOption> options{{QStringLiteral("1 KB"), 1024},
                                              {QStringLiteral("10 KB"), 10240},
                                              {QStringLiteral("100 KB"), 102400},
                                              {QStringLiteral("1 MB"), 1048576},
                                              {QStringLiteral("10 MB"), 10485760}};
    return options;
}

QString DuplicateSettingsPanel::displayText(const QString &entry, const QString &home)
{
    // Delegates to TildePath so that chips show home-relative paths with "~".
    return TildePath::collapse(entry, home);
}

bool DuplicateSettingsPanel::isOverridden(const QString &entry, const QStringList &builtins,
                                          const QStringList &scanPaths)
{
    // Only absolute built-in rules can be overridden; a rule such as "node_modules" with no
    // leading "/" returns false here.
    if (!entry.startsWith(u'/') || !builtins.contains(entry))
        return false;
    // The trailing "/" keeps sibling names apart: for entry "/proc", scan "/proc/1" matches but
    // "/processes" does not.
    const QString inside = entry.endsWith(u'/') ? entry : entry + u'/';
    for (const QString &scan : scanPaths) {
        if (scan == entry || scan.startsWith(inside))
            return true;
    }
    return false;
}

bool DuplicateSettingsPanel::isDefaultConfiguration(const QStringList &scanPaths, const QStringList &ignorePaths,
                                                    const QStringList &defaults, const QString &home)
{
    // The ignore lists are compared as sets, so order and repeated entries don't count, while the
    // scan list must be exactly one entry equal to home; two copies of home are not the default.
    return QSet<QString>(ignorePaths.cbegin(), ignorePaths.cend()) == QSet<QString>(defaults.cbegin(), defaults.cend())
        && scanPaths == QStringList{home};
}

// Builds the three blocks in order, wires the service's signals, then fills everything once from
// the service's current state.
DuplicateSettingsPanel::DuplicateSettingsPanel(DuplicateService &service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
{
    // The object name scopes the style sheet to this widget so the background and bottom border
    // don't cascade to its children; WA_StyledBackground is needed for a plain QWidget to paint a
    // style-sheet background.
    setObjectName(QStringLiteral("duplicateSettings"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#duplicateSettings { background: %1; border: none; border-bottom: 1px solid %2; }")
                      .arg(Theme::surface().name(), Theme::border().name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // Scan folders.
    auto *scanBlock = new QVBoxLayout;
    scanBlock->setSpacing(6);
    scanBlock->addWidget(
        Labels::text(QStringLiteral("Scan Directories"), Theme::font(12, QFont::DemiBold), Theme::textPrimary(), this));
    // Shown in place of the scan list while the list is empty.
    m_placeholder = Labels::text(QStringLiteral("No folders selected \u2014 add one to start scanning."),
                                 Theme::font(11), Theme::textFaint(), this);
    m_placeholder->setContentsMargins(10, 5, 10, 5);
    m_placeholder->setAutoFillBackground(false);
    // HexArgb keeps the half-transparent alpha in the color string; the default name() would drop
    // it.
    m_placeholder->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }")
                                     .arg(Color::withAlpha(Theme::raised(), 0.5).name(QColor::HexArgb)));
    scanBlock->addWidget(m_placeholder);
    m_scanRows = new QWidget(this);
    m_scanLayout = new QVBoxLayout(m_scanRows);
    m_scanLayout->setContentsMargins(0, 0, 0, 0);
    m_scanLayout->setSpacing(6);
    // The rows live in m_scanRows inside a scroll area, so only VisibleScanRows rows take space
    // and the rest scroll.
    m_scanScroll = innerScroll(m_scanRows, this);
    m_scanScroll->setAccessibleName(QStringLiteral("Scan Directories"));
    scanBlock->addWidget(m_scanScroll);
    m_addFolder = addButton(QStringLiteral("Add Folder"), this);
    connect(m_addFolder, &QAbstractButton::clicked, this, &DuplicateSettingsPanel::addScanDirectory);
    scanBlock->addWidget(m_addFolder, 0, Qt::AlignLeft);
    column->addLayout(scanBlock);

    // Ignore rules.
    auto *ignoreBlock = new QVBoxLayout;
    ignoreBlock->setSpacing(6);
    auto *ignoreHeader = new QHBoxLayout;
    ignoreHeader->setSpacing(6);
    ignoreHeader->addWidget(Labels::text(QStringLiteral("Ignore Directories"), Theme::font(12, QFont::DemiBold),
                                         Theme::textPrimary(), this));
    ignoreHeader->addStretch(1);
    m_reset = new PillButton(QStringLiteral("Reset to defaults"), this);
    m_reset->setFont(Theme::font(11, QFont::Medium));
    m_reset->setForeground(Theme::blue());
    m_reset->setFocusPolicy(Qt::TabFocus);
    m_reset->setToolTip(
        QStringLiteral("Restore Duplicate Finder's scan + ignore lists to their original defaults (~ as the only "
                       "scan path; built-in locks for ~/.local/share, Trash, node_modules, .git, \u2026)."));
    m_reset->setAccessibleName(QStringLiteral("Reset to defaults"));
    // Reset passes no rows widget, so if it held the keyboard, focus goes to Add Exclusion after
    // the reset.
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        removeByKeys(
            m_reset, nullptr, m_addExclusion, [this] { resetToDefaults(); },
            QStringLiteral("Scan folders and ignored folders are back to their defaults"));
    });
    ignoreHeader->addWidget(m_reset);
    ignoreBlock->addLayout(ignoreHeader);
    m_chipArea = new QWidget(this);
    m_chipGrid = new QGridLayout(m_chipArea);
    m_chipGrid->setContentsMargins(0, 0, 0, 0);
    m_chipGrid->setHorizontalSpacing(6);
    m_chipGrid->setVerticalSpacing(4);
    m_chipScroll = innerScroll(m_chipArea, this);
    m_chipScroll->setAccessibleName(QStringLiteral("Ignore Directories"));
    // The viewport's resize events reach eventFilter, which reflows the chip grid to the new
    // width.
    m_chipScroll->viewport()->installEventFilter(this);
    ignoreBlock->addWidget(m_chipScroll);
    m_addExclusion = addButton(QStringLiteral("Add Exclusion"), this);
    connect(m_addExclusion, &QAbstractButton::clicked, this, &DuplicateSettingsPanel::addIgnoreDirectory);
    ignoreBlock->addWidget(m_addExclusion, 0, Qt::AlignLeft);
    auto *footnote = new QHBoxLayout;
    footnote->setContentsMargins(0, 2, 0, 0);
    footnote->setSpacing(4);
    footnote->addWidget(Labels::symbol(QStringLiteral("info.circle"), 10, Theme::textFaint(), this), 0, Qt::AlignTop);
    // No installed font has the padlock character: the symbol is drawn, the sentence keeps it for readers.
    footnote->addWidget(Labels::symbol(QStringLiteral("lock.fill"), 10, Theme::textFaint(), this), 0, Qt::AlignTop);
    // The visible note begins with a drawn lock symbol instead of the character; the accessible
    // name below puts the real padlock character back for screen readers.
    QLabel *note = Labels::text(
        QStringLiteral("folders hold system files. Add one as a scan folder to override (advanced users only)."),
        Theme::font(10), Theme::textFaint(), this);
    note->setAccessibleName(QStringLiteral(
        "\U0001F512 folders hold system files. Add one as a scan folder to override (advanced users only)."));
    footnote->addWidget(note, 1);
    ignoreBlock->addLayout(footnote);
    column->addLayout(ignoreBlock);

    // Minimum size and start.
    auto *minRow = new QHBoxLayout;
    minRow->setSpacing(16);
    auto *minGroup = new QHBoxLayout;
    minGroup->setSpacing(6);
    QLabel *minLabel = Labels::text(QStringLiteral("Min file size:"), Theme::font(12), Theme::textMuted(), this);
    minGroup->addWidget(minLabel);
    m_minSize = new QComboBox(this);
    m_minSize->setFixedWidth(90);
    m_minSize->setAccessibleName(QStringLiteral("Min file size"));
    // Buddy ties the label to the combo box so the label's text names it.
    minLabel->setBuddy(m_minSize);
    for (const MinSizeOption &option : minSizeOptions())
        m_minSize->addItem(option.label, option.bytes);
    // Every choice stores at once, by keyboard or pointer.
    connect(m_minSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means no item is selected and nothing is stored; refreshState sets the index
        // with signals blocked, so its updates don't write back to the service.
        if (index >= 0)
            m_service.setMinFileSize(m_minSize->itemData(index).toLongLong());
    });
    minGroup->addWidget(m_minSize);
    minRow->addLayout(minGroup);
    minRow->addStretch(1);
    // UnavailablePillButton can show a busy state while a scan runs; refreshState drives its text,
    // enablement and availability.
    m_start = new UnavailablePillButton(QStringLiteral("Start Scan"), this);
    m_start->setParts({{QStringLiteral("magnifyingglass"), 12}, {}});
    m_start->setSpacing(6);
    m_start->setFont(Theme::font(13, QFont::DemiBold));
    m_start->setForeground(Qt::white);
    m_start->setBackground(Theme::purple());
    m_start->setPadding(QMargins(20, 8, 20, 8));
    m_start->setCornerRadius(8);
    m_start->setFocusPolicy(Qt::StrongFocus);
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_service.startScan(); });
    minRow->addWidget(m_start);
    column->addLayout(minRow);

    // Scan paths also decide whether a built-in rule is overridden, so a scan change rebuilds the
    // chips as well as the rows.
    connect(&m_service, &DuplicateService::scanPathsChanged, this, [this] {
        rebuildScanRows();
        rebuildChips();
        refreshState();
    });
    connect(&m_service, &DuplicateService::ignorePathsChanged, this, [this] {
        rebuildChips();
        refreshState();
    });
    // These signals change only the start button, Reset and the size picker, so a refresh is
    // enough.
    connect(&m_service, &DuplicateService::minFileSizeChanged, this, &DuplicateSettingsPanel::refreshState);
    connect(&m_service, &DuplicateService::isScanningChanged, this, &DuplicateSettingsPanel::refreshState);
    connect(&m_service, &DuplicateService::groupsChanged, this, &DuplicateSettingsPanel::refreshState);
    // The first build runs after the connections, so the panel shows the service's state from the
    // start.
    rebuildScanRows();
    rebuildChips();
    refreshState();
}

// Replaces every scan row with new ones built from the service's current list, then sizes the
// scroll area to fit.
void DuplicateSettingsPanel::rebuildScanRows()
{
    // takeAt(0) empties the layout one item at a time; each widget is hidden before deleteLater so
    // it leaves the view and the focus chain at once, and removeByKeys's isVisibleTo check skips
    // it.
    while (QLayoutItem *item = m_scanLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QStringList paths = m_service.scanPaths();
    for (const QString &path : paths) {
        auto *row = new RoundedStrip(Theme::raised(), 6, m_scanRows);
        row->setFixedHeight(RowHeight);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 3, 10, 3);
        layout->setSpacing(8);
        layout->addWidget(Labels::symbol(QStringLiteral("folder.fill"), 11, Theme::blue(), row));
        auto *change = new PathButton(path, row);
        // The path is captured by value, so each row's click and remove handlers keep referring to
        // their own folder after the list changes.
        connect(change, &QAbstractButton::clicked, this, [this, path] { changeScanDirectory(path); });
        layout->addWidget(change, 1);
        PillButton *remove =
            iconButton(QStringLiteral("xmark.circle.fill"), 12, QStringLiteral("Remove from scan list"), row);
        remove->setAccessibleName(QStringLiteral("Remove scan path"));
        // The remove button captures itself, so removeByKeys can tell whether it held the keyboard
        // and find its place among the rows.
        connect(remove, &QAbstractButton::clicked, this, [this, path, remove] {
            removeByKeys(
                remove, m_scanRows, m_addFolder, [this, path] { removeScanPath(path); },
                QStringLiteral("Removed \u201c%1\u201d from the scan folders").arg(DisplayName::of(path)));
        });
        layout->addWidget(remove);
        m_scanLayout->addWidget(row);
    }
    // Example: 5 paths show 3 rows, 3 × 26 + 2 × 6 = 90 px; 1 path gives 26 px; 0 paths give 0,
    // and the scroll area is hidden in favour of the placeholder.
    const int shown = int(std::min<qsizetype>(paths.size(), VisibleScanRows));
    m_scanScroll->setFixedHeight(shown * RowHeight + std::max(0, shown - 1) * 6);
    m_scanScroll->setVisible(!paths.isEmpty());
    m_placeholder->setVisible(paths.isEmpty());
    // Made anew: Tab reaches the rows where they show.
    ReadingOrder::apply(this);
}

// Replaces every chip with new ones built from chips(); green, struck-out chips mark overridden
// built-ins, and only user-added rules get a remove button.
void DuplicateSettingsPanel::rebuildChips()
{
    // Each old chip is hidden and taken out of the grid before deleteLater, so it never stays in a
    // grid cell or the focus chain.
    for (QWidget *chip : std::as_const(m_chipWidgets)) {
        chip->hide();
        m_chipGrid->removeWidget(chip);
        chip->deleteLater();
    }
    m_chipWidgets.clear();
    for (const Chip &chip : chips()) {
        auto *widget =
            new RoundedStrip(chip.overridden ? Color::withAlpha(Theme::green(), 0.12) : Theme::raised(), 4, m_chipArea);
        widget->setFixedHeight(ChipHeight);
        // Every chip is at least ChipMinWidth wide, which is what layoutChips divides the viewport
        // width by.
        widget->setMinimumWidth(ChipMinWidth);
        auto *layout = new QHBoxLayout(widget);
        layout->setContentsMargins(8, 3, 8, 3);
        layout->setSpacing(4);
        if (chip.builtIn) {
            QLabel *lock =
                Labels::symbol(chip.overridden ? QStringLiteral("lock.open.fill") : QStringLiteral("lock.fill"), 8,
                               chip.overridden ? Theme::green() : Theme::textFaint(), widget);
            lock->setToolTip(chip.overridden ? QStringLiteral(
                                 "Overridden \u2014 a scan path is pointing inside this folder, so it WILL be scanned.")
                                             : QStringLiteral("Built-in default \u2014 always excluded"));
            layout->addWidget(lock);
        }
        auto *text = new ElidedLabel(chip.text, Qt::ElideMiddle, widget);
        QFont font = Theme::monoFont11();
        font.setStrikeOut(chip.overridden);
        text->setFont(font);
        text->setColor(Theme::textMuted());
        layout->addWidget(text, 1);
        if (chip.overridden)
            layout->addWidget(Labels::text(QStringLiteral("\u00b7 overridden"), Theme::font(9, QFont::Medium),
                                           Theme::green(), widget));
        if (!chip.builtIn) {
            PillButton *remove = iconButton(QStringLiteral("xmark"), 9, QStringLiteral("Remove exclusion"), widget);
            remove->setAccessibleName(QStringLiteral("Remove exclusion"));
            // The entry and display text are copied into the lambda, because the Chip list they
            // come from is a temporary.
            connect(remove, &QAbstractButton::clicked, this, [this, entry = chip.entry, text = chip.text, remove] {
                removeByKeys(
                    remove, m_chipArea, m_addExclusion, [this, entry] { removeIgnorePath(entry); },
                    QStringLiteral("Removed \u201c%1\u201d from the ignored folders").arg(DisplayName::of(text)));
            });
            layout->addWidget(remove);
        }
        // Built-in chips add their state to the spoken name, since the lock symbol and strike-out
        // are only visual.
        QString name = DisplayName::of(chip.text);
        if (chip.builtIn)
            name += chip.overridden ? QStringLiteral(", overridden") : QStringLiteral(", built-in default");
        widget->setAccessibleName(name);
        m_chipWidgets.append(widget);
    }
    // Zeroing the column count forces layoutChips to place the new chips even if the width has not
    // changed.
    m_chipColumns = 0;
    layoutChips();
    ReadingOrder::apply(this);
}

// Places the chips row by row in as many columns as the viewport width allows, and caps the scroll
// area's height at VisibleChipRows rows.
void DuplicateSettingsPanel::layoutChips()
{
    const int width = m_chipScroll->viewport()->width();
    // Each column needs ChipMinWidth plus 6 px spacing, and the last one needs no spacing, hence
    // the extra 6: a 560 px viewport gives 566 / 186 = 3 columns, and a narrow one gives at least
    // 1.
    const int columns = std::max(1, (width + 6) / (ChipMinWidth + 6));
    // Same column count as last time: the existing placement stands, which keeps repeated resize
    // events cheap.
    if (columns == m_chipColumns)
        return;
    m_chipColumns = columns;
    for (QWidget *chip : std::as_const(m_chipWidgets))
        m_chipGrid->removeWidget(chip);
    for (int i = 0; i < m_chipWidgets.size(); ++i)
        m_chipGrid->addWidget(m_chipWidgets.at(i), i / columns, i % columns);
    // Columns left over from a wider layout get stretch 0, so only the columns in use share the
    // width.
    for (int c = 0; c < m_chipGrid->columnCount(); ++c)
        m_chipGrid->setColumnStretch(c, c < columns ? 1 : 0);
    // Rounds up: 7 chips in 3 columns need 3 rows, and the height is then 3 × 22 + 2 × 4 = 74 px.
    const int rows = int((m_chipWidgets.size() + columns - 1) / columns);
    const int shown = std::min(rows, VisibleChipRows);
    m_chipScroll->setFixedHeight(shown * ChipHeight + std::max(0, shown - 1) * 4);
}

bool DuplicateSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The columns follow the width the chips really get, known only once the inner area is laid out.
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Resize)
        layoutChips();
    // Always passes the event on; the filter only observes resizes.
    return QWidget::eventFilter(watched, event);
}

// Syncs the start button, Reset visibility and the size picker with the service; it builds no rows
// or chips.
void DuplicateSettingsPanel::refreshState()
{
    // During a deletion a scan may be asked for: it waits for the deletion's end.
    m_start->setText(m_service.groups().isEmpty() ? QStringLiteral("Start Scan") : QStringLiteral("Rescan"));
    m_start->setAccessibleName(m_start->text());
    // Busy rather than disabled while its scan runs: the keyboard stays on it, not on the folder's button after it.
    m_start->setEnabled(!m_service.scanPaths().isEmpty());
    m_start->setAvailable(!m_service.isScanning(), m_service.isScanning());
    m_reset->setVisible(!isDefaultConfiguration(m_service.scanPaths(), m_service.ignorePaths(),
                                                DuplicateService::defaultIgnorePaths(), DuplicateService::homePath()));
    // If the stored size matches no option, chosen stays -1 and the picker shows no selection;
    // with repeated byte values, the last match wins.
    int chosen = -1;
    for (int i = 0; i < minSizeOptions().size(); ++i) {
        if (minSizeOptions().at(i).bytes == m_service.minFileSize())
            chosen = i;
    }
    // Blocked so that showing the stored value does not trigger currentIndexChanged and write it
    // straight back.
    const QSignalBlocker blocker(m_minSize);
    m_minSize->setCurrentIndex(chosen);
}

// One chip per ignore rule, in the service's order; builtIn and overridden are worked out against
// the current defaults and scan paths.
QList<DuplicateSettingsPanel::Chip> DuplicateSettingsPanel::chips() const
{
    const QStringList builtins = DuplicateService::defaultIgnorePaths();
    const QString home = DuplicateService::homePath();
    const QStringList scans = m_service.scanPaths();
    QList<Chip> result;
    for (const QString &entry : m_service.ignorePaths())
        result.append(
            {entry, displayText(entry, home), builtins.contains(entry), isOverridden(entry, builtins, scans)});
    return result;
}

bool DuplicateSettingsPanel::isPlaceholderShown() const
{
    // isVisibleTo(this) checks the label's own hidden state relative to the panel, so it answers
    // correctly even before the panel itself is shown.
    return m_placeholder->isVisibleTo(this);
}

bool DuplicateSettingsPanel::isResetShown() const
{
    return m_reset->isVisibleTo(this);
}

void DuplicateSettingsPanel::addScanDirectory()
{
    const QString chosen = FolderPicker::instance().chooseFolder(
        window(), {QStringLiteral("Select a directory to scan for duplicates"), {}, {}, false});
    // An empty result is a cancelled picker; an exact string already in the list is not added
    // twice.
    if (chosen.isEmpty() || m_service.scanPaths().contains(chosen))
        return;
    m_service.setScanPaths(m_service.scanPaths() << chosen);
}

// Replaces one scan folder in place; if the new choice is already another entry, the old row is
// dropped, so the list never holds a duplicate.
void DuplicateSettingsPanel::changeScanDirectory(const QString &path)
{
    const QString chosen = FolderPicker::instance().chooseFolder(
        window(), {QStringLiteral("Choose a different folder to scan"), path, {}, false});
    if (chosen.isEmpty())
        return;
    QStringList paths = m_service.scanPaths();
    const qsizetype at = paths.indexOf(path);
    // The path can be gone from the list by the time the picker returns; then nothing changes.
    if (at < 0)
        return;
    // Example: list [A, B], changing A to B gives [B]; changing A to C gives [C, B]; choosing A
    // again writes the same list back.
    if (chosen != path && paths.contains(chosen))
        paths.removeAt(at);
    else
        paths[at] = chosen;
    m_service.setScanPaths(paths);
}

void DuplicateSettingsPanel::addIgnoreDirectory()
{
    const QString chosen = FolderPicker::instance().chooseFolder(
        window(), {QStringLiteral("Select a directory to exclude from scanning"), {}, {}, false});
    if (chosen.isEmpty() || m_service.ignorePaths().contains(chosen))
        return;
    m_service.setIgnorePaths(m_service.ignorePaths() << chosen);
}

void DuplicateSettingsPanel::removeScanPath(const QString &path)
{
    QStringList paths = m_service.scanPaths();
    // removeAll drops every copy of the path, not just the first.
    paths.removeAll(path);
    m_service.setScanPaths(paths);
}

void DuplicateSettingsPanel::removeIgnorePath(const QString &path)
{
    QStringList rules = m_service.ignorePaths();
    rules.removeAll(path);
    m_service.setIgnorePaths(rules);
}

// Runs a removal while keeping the keyboard where the user was; the spoken message is said whether
// or not the button had focus.
void DuplicateSettingsPanel::removeByKeys(QWidget *button, QWidget *rows, QWidget *fallback,
                                          const std::function<void()> &remove, const QString &said)
{
    // The rows' buttons of the same name, as shown: the one at the pressed one's place takes the keyboard.
    const auto shown = [button, rows] {
        QList<QWidget *> buttons;
        for (QWidget *widget : rows ? rows->findChildren<QWidget *>() : QList<QWidget *>()) {
            if (widget->accessibleName() == button->accessibleName() && widget->isVisibleTo(rows))
                buttons.append(widget);
        }
        return buttons;
    };
    const bool keys = button->hasFocus();
    // The place is taken before removing, while the pressed button is still among the shown ones;
    // it is -1 if the button isn't found.
    const qsizetype place = shown().indexOf(button);
    // Let go first: a focused button that hides hands the keyboard on to whatever follows it, which would be heard.
    if (keys)
        button->clearFocus();
    remove();
    if (keys) {
        const QList<QWidget *> left = shown();
        // Focus goes to the button now at the same place, or to the last one if the list got
        // shorter. Example: pressing the third of 3 remove buttons leaves 2, so index min(2, 1) =
        // 1 takes focus. An empty list, or no place, falls back to the add button.
        QWidget *next = !left.isEmpty() && place >= 0 ? left.at(std::min(place, left.size() - 1)) : fallback;
        next->setFocus(Qt::OtherFocusReason);
    }
    Announcement::say(this, said);
}

// Two separate setter calls, each followed by the service's own change signal; the scan change
// alone already rebuilds both the rows and the chips.
void DuplicateSettingsPanel::resetToDefaults()
{
    m_service.setScanPaths({DuplicateService::homePath()});
    m_service.setIgnorePaths(DuplicateService::defaultIgnorePaths());
}

#include "moc_DuplicateSettingsPanel.cpp"
