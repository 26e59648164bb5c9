/*
 * Builds the whole sidebar column in the constructor: the header, then a header label and one
 * SidebarButton per page for each section, then a stretch, the disk card and the footer. Page
 * buttons report through setSelectedItem, which keeps one button selected and one Tab stop, before
 * itemSelected is emitted. Disk reads run m_reader on a utility pool. The result returns to the
 * GUI thread, where showUsage updates the bar and labels while the spinner stands in for the
 * refresh button. The periodic timer runs only between showEvent and hideEvent. Footer buttons
 * only forward their clicks as request signals.
 */
#include "SidebarView.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/HomeDisk.h"
#include "foundation/Theme.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"
#include "shell/SidebarButton.h"
#include "shell/SidebarIconButton.h"
#include "shell/TesselMark.h"
#include "shell/UsageBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int SidebarWidth = 220;

// The label is owned by parent. Its colour is set through the palette's WindowText role, not a
// style sheet.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A 1-px line filled from its palette's Window role, with autoFillBackground. The holder's 16/8
// margins inset it from the column's sides and space it from its neighbours.
QWidget *divider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(16, 8, 16, 8);
    auto *line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::border());
    line->setPalette(palette);
    layout->addWidget(line);
    return holder;
}

} // namespace

SidebarView::SidebarView(const DiskUsage &initialUsage, QWidget *parent)
    : QWidget(parent)
    , m_usage(initialUsage)
    , m_reader(qOverload<>(&HomeDisk::usage))
{
    setFixedWidth(SidebarWidth);
    setObjectName(QStringLiteral("sidebar"));

    auto *column = new QVBoxLayout(this);
    // The 1-px right margin keeps every child off the border line that paintEvent draws in the
    // last column.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
    column->addSpacing(28);
    column->addWidget(buildHeader());

    // Each section collects its pages in catalogue order. A section with no pages is skipped, so
    // it gets no header and no divider.
    for (SidebarSection section : SidebarCatalogue::allSections()) {
        QList<SidebarItem> items;
        for (SidebarItem item : SidebarCatalogue::allItems()) {
            if (SidebarCatalogue::section(item) == section)
                items.append(item);
        }
        if (items.isEmpty())
            continue;
        QFont headerFont = Theme::font(10, QFont::Bold);
        headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        auto *header = makeLabel(SidebarCatalogue::title(section).toUpper(), headerFont, Theme::textFaint(), this);
        // Only the Navigation header has no top margin; later headers get 8 px below the divider
        // before them.
        header->setContentsMargins(16, section == SidebarSection::Navigation ? 0 : 8, 16, 4);
        column->addWidget(header);
        for (SidebarItem item : items) {
            auto *button = new SidebarButton(item, this);
            // A click selects the page even when it is already selected.
            connect(button, &SidebarButton::clicked, this, [this, item] {
                setSelectedItem(item);
                Q_EMIT itemSelected(item);
            });
            // Checked without a click, as a screen reader's toggle action does.
            connect(button, &SidebarButton::toggled, this, [this, item](bool checked) {
                // Unchecking, and a toggle to the page already selected, emit nothing, so only a
                // real change of page is reported.
                if (checked && item != m_selectedItem) {
                    setSelectedItem(item);
                    Q_EMIT itemSelected(item);
                }
            });
            // QMap iterates in enum order. Lookups through value() give null for an item that has
            // no button.
            m_buttons.insert(item, button);
            column->addWidget(button);
        }
        // Apps is the last section, so no divider follows it.
        if (section != SidebarSection::Apps)
            column->addWidget(divider(this));
    }

    // This runs only after every button exists, so the initial Dashboard selection and its single
    // Tab stop reach all rows.
    setSelectedItem(m_selectedItem);

    column->addStretch(1);
    column->addWidget(buildDiskCard());
    column->addWidget(buildFooter());
    // Until the first refresh completes, the card shows initialUsage. This must come after
    // buildDiskCard, which creates the labels and bar showUsage writes to.
    showUsage(m_usage);

    // The timer is only configured here; showEvent starts it.
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SidebarView::refreshDiskUsage);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshDiskUsage();
    });
    // Any notification name other than Rescan is ignored.
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, [this](const QString &name) {
        if (name == NotificationNames::Rescan)
            refreshDiskUsage();
    });
}

QWidget *SidebarView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 16);
    row->setSpacing(8);
    auto *mark = new TesselMark(header);
    mark->setFixedSize(18, 18);
    row->addWidget(mark);

    QFont titleFont = Theme::font(15, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    auto *title = new QLabel(QStringLiteral("Quillmere"), header);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    title->setFont(titleFont);
    const QFontMetrics metrics(titleFont);
    // The gradient spans the title text's advance and line height in this font, running blue at
    // the top-left to purple at the bottom-right of the text.
    QLinearGradient gradient(0, 0, metrics.horizontalAdvance(title->text()), metrics.height());
    gradient.setColorAt(0, Theme::blue());
    gradient.setColorAt(1, Theme::purple());
    QPalette palette = title->palette();
    palette.setBrush(QPalette::WindowText, QBrush(gradient));
    title->setPalette(palette);
    row->addWidget(title);
    row->addStretch(1);
    return header;
}

QWidget *SidebarView::buildDiskCard()
{
    auto *holder = new QWidget(this);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(12, 0, 12, 8);

    auto *card = new QWidget(holder);
    card->setObjectName(QStringLiteral("diskCard"));
    // A plain QWidget paints its style-sheet background and border only with this attribute set.
    card->setAttribute(Qt::WA_StyledBackground);
    // The colours are read from Theme once, when the card is built.
    card->setStyleSheet(QStringLiteral("QWidget#diskCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(Theme::background().name(), Theme::border().name()));
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    m_nameLabel = makeLabel({}, Theme::font(11, QFont::DemiBold), Theme::textMuted(), card);
    titleRow->addWidget(m_nameLabel);
    titleRow->addStretch(1);
    m_refreshButton = new QToolButton(card);
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setIcon(SymbolIcon::icon(QStringLiteral("arrow.clockwise"), Theme::textFaint()));
    m_refreshButton->setIconSize(QSize(10, 10));
    m_refreshButton->setFixedSize(14, 14);
    m_refreshButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_refreshButton->setToolTip(QStringLiteral("Refresh disk usage"));
    m_refreshButton->setAccessibleName(QStringLiteral("Refresh disk usage"));
    m_refreshButton->setCursor(Qt::PointingHandCursor);
    connect(m_refreshButton, &QToolButton::clicked, this, &SidebarView::refreshDiskUsage);
    titleRow->addWidget(m_refreshButton);
    // The spinner shares the title row with the refresh button; refreshDiskUsage and its
    // completion swap which of the two is visible.
    m_spinner = new ActivitySpinner(12, Theme::textMuted(), card);
    m_spinner->hide();
    titleRow->addWidget(m_spinner);
    stack->addLayout(titleRow);

    m_bar = new UsageBar(card);
    stack->addWidget(m_bar);

    auto *numbers = new QHBoxLayout;
    m_usedLabel = makeLabel({}, Theme::font(10), Theme::textFaint(), card);
    m_freeLabel = makeLabel({}, Theme::font(10, QFont::Medium), Theme::textMuted(), card);
    numbers->addWidget(m_usedLabel);
    numbers->addStretch(1);
    numbers->addWidget(m_freeLabel);
    stack->addLayout(numbers);

    outer->addWidget(card);
    return holder;
}

QWidget *SidebarView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 0, 12, 12);
    row->setSpacing(6);
    // Each key string is parsed into a QKeySequence and rendered in the platform's notation, for
    // the tooltips only. No shortcut is bound here.
    auto shortcut = [](const char *keys) { return PlatformText::shortcutText(QKeySequence(QString::fromLatin1(keys))); };

    auto *settings = new SidebarIconButton(QStringLiteral("gearshape"), QStringLiteral("Settings"),
                                           QStringLiteral("Settings (%1)").arg(shortcut("Ctrl+,")), footer);
    auto *history = new SidebarIconButton(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Activity History"),
                                          QStringLiteral("Activity History (%1)").arg(shortcut("Shift+Ctrl+Y")), footer);
    auto *shortcuts = new SidebarIconButton(QStringLiteral("questionmark.circle"), QStringLiteral("Keyboard Shortcuts"),
                                            QStringLiteral("Keyboard Shortcuts (%1)").arg(shortcut("Ctrl+?")), footer);
    settings->setObjectName(QStringLiteral("settingsButton"));
    history->setObjectName(QStringLiteral("historyButton"));
    shortcuts->setObjectName(QStringLiteral("shortcutsButton"));
    // These are signal-to-signal connections: a click re-emits the request with no other action.
    connect(settings, &QAbstractButton::clicked, this, &SidebarView::openSettingsRequested);
    connect(history, &QAbstractButton::clicked, this, &SidebarView::openHistoryRequested);
    connect(shortcuts, &QAbstractButton::clicked, this, &SidebarView::openShortcutsRequested);
    row->addWidget(settings);
    // The stretch keeps Settings at the left end and pushes History and Shortcuts to the right.
    row->addStretch(1);
    row->addWidget(history);
    row->addWidget(shortcuts);
    return footer;
}

void SidebarView::setSelectedItem(SidebarItem item)
{
    m_selectedItem = item;
    // The page rows are one Tab stop, the current page's, however the page changed: Qt moves that stop only
    // when the arrow keys move focus along the rows, not on a click, a shortcut or a link on a page.
    bool rowHadFocus = false;
    // Every row is visited, so exactly one row, the current page's, is selected and takes Tab
    // focus.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        SidebarButton *row = it.value();
        const bool current = it.key() == item;
        row->setSelected(current);
        row->setFocusPolicy(current ? Qt::TabFocus : Qt::NoFocus);
        // This records whether any row held focus before the policies changed, so focus can be
        // handed to the new current row.
        rowHadFocus = rowHadFocus || row->hasFocus();
    }
    // A row that keeps the keys stays the current page's, so Space there never leaves it.
    if (rowHadFocus)
        m_buttons.value(item)->setFocus(Qt::OtherFocusReason);
}

void SidebarView::setDuplicateCopyCount(qint64 count)
{
    // A fixed English (US) locale gives the same grouping on any system: 1234 becomes "1,234". A
    // count of zero or below gives empty text.
    const QString text = count > 0 ? QLocale(QLocale::English, QLocale::UnitedStates).toString(count) : QString();
    // The second text adds the noun: 1 gives "1 copy", 1234 gives "1,234 copies".
    m_buttons.value(SidebarItem::Duplicates)->setBadgeText(text, text + (count == 1 ? QStringLiteral(" copy")
                                                                                    : QStringLiteral(" copies")));
}

void SidebarView::refreshDiskUsage()
{
    m_refreshing = true;
    m_refreshButton->hide();
    m_spinner->show();

    // The job holds a QPointer rather than this, so a sidebar destroyed during the read leaves the
    // pointer null instead of dangling.
    const QPointer<SidebarView> self = MainThread::guard(this);
    // The reader and the minimum are copied into the job, so setUsageReader or setMinimumRefreshMs
    // during a read does not affect that read.
    const UsageReader reader = m_reader;
    const int minimumMs = m_minimumRefreshMs;
    QElapsedTimer started;
    started.start();
    // The reader runs on a pool thread, so it must not touch any widget.
    JobPools::utility().start([self, reader, minimumMs, started] {
        const DiskUsage usage = reader();
        // The spinner stays at least a moment so a fast read does not flicker.
        const int delay = int(qMax<qint64>(0, minimumMs - started.elapsed()));
        MainThread::post(self, [usage, delay](SidebarView *view) {
            // The view is the timer's context object, so the delayed update is tied to the view's
            // lifetime.
            QTimer::singleShot(delay, view, [view, usage] {
                view->showUsage(usage);
                // The refreshing flag clears only after the new usage is shown, together with the
                // swap back to the refresh button.
                view->m_refreshing = false;
                view->m_spinner->hide();
                view->m_refreshButton->show();
            });
        });
    });
}

void SidebarView::showUsage(const DiskUsage &usage)
{
    m_usage = usage;
    m_nameLabel->setText(DisplayName::of(usage.name));
    // The bar is given used against total, while the labels show used and available.
    m_bar->setUsage(usage.used, usage.total);
    m_usedLabel->setText(formatBytes(usage.used) + QStringLiteral(" used"));
    m_freeLabel->setText(formatBytes(usage.available) + QStringLiteral(" free"));
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the background, then a 1-px border in the rightmost column, x = width() − 1.
    painter.fillRect(rect(), Theme::surface());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::border());
}

void SidebarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restarting replaces the running timer: one timer however often the sidebar reappears.
    m_refreshTimer.start();
}

void SidebarView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only the timer stops while the sidebar is hidden; the activation and rescan connections
    // still trigger reads.
    m_refreshTimer.stop();
}

#include "moc_SidebarView.cpp"
