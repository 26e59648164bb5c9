/*
 * Builds the Full Disk Access banner as two rows made once and stacked in one layout. updateState
 * shows at most one of them, from FDAService's answers. The buttons only pass requests on to the
 * service (open settings, dismiss, relaunch), and the service's changed signal brings the banner
 * back to updateState. paintEvent draws the tint and bottom line for the current state, and
 * nothing while neither row shows. Each time the banner is shown, the service is asked to probe
 * again.
 */
#include "FDABanner.h"

#include "foundation/FDAService.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This is both the pixmap's size and the label's fixed size, so the label is exactly as large as
// the symbol.
constexpr int SymbolSize = 14;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QLabel *symbolLabel(const QString &name, const QColor &color)
{
    auto *label = new QLabel;
    // The symbol is rendered at the application's device pixel ratio so it stays sharp on
    // high-density screens.
    label->setPixmap(SymbolIcon::pixmap(name, color, SymbolSize, qApp->devicePixelRatio()));
    label->setFixedSize(SymbolSize, SymbolSize);
    return label;
}

QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QVBoxLayout *textColumn(QLabel *title, QLabel *message)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(title);
    column->addWidget(message);
    return column;
}

// A solid, rounded action with white 11-point semibold text.
QPushButton *actionButton(const QString &text, const QColor &background)
{
    auto *button = new QPushButton(text);
    button->setFont(Theme::font(11, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: %2; border: none;"
                                         " border-radius: 5px; padding: 5px 10px; }"
                                         "QPushButton:pressed { background-color: %3; }")
                              .arg(QColor(Qt::white).name(), background.name(),
                                   withAlpha(background, 0.8).name(QColor::HexArgb)));
    return button;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 9, 14, 9);
    layout->setSpacing(10);
    return layout;
}

} // namespace

FDABanner::FDABanner(const QString &context, FDAService &fda, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_fda(fda)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Height for width lets the layout give the banner more height when the word-wrapped message
    // needs more lines at a narrow width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_deniedRow = buildDeniedRow();
    m_grantedRow = buildGrantedRow();
    layout->addWidget(m_deniedRow);
    layout->addWidget(m_grantedRow);

    // Every later change in the service runs updateState again; the direct call below sets the
    // starting rows.
    connect(&m_fda, &FDAService::changed, this, &FDABanner::updateState);
    updateState();
}

QWidget *FDABanner::buildDeniedRow()
{
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);

    QLabel *symbol = symbolLabel(QStringLiteral("lock.shield.fill"), Theme::orange());
    symbol->setFixedSize(SymbolSize, SymbolSize + 1);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignBottom); // one point of padding above
    layout->addWidget(symbol, 0, Qt::AlignTop);

    QLabel *message = textLabel(QStringLiteral("Quillmere needs Full Disk Access to read protected folders. "
                                               "Find Quillmere in the list and toggle the switch on."),
                                11, QFont::Normal, Theme::textMuted());
    // Only this message wraps, so it is what makes the banner's height depend on its width.
    message->setWordWrap(true);
    layout->addLayout(textColumn(textLabel(QStringLiteral("Some folders couldn't be scanned"), 12,
                                           QFont::DemiBold, Theme::textPrimary()),
                                 message),
                      1);

    QPushButton *open = actionButton(QStringLiteral("Open System Settings"), Theme::orange());
    connect(open, &QPushButton::clicked, this, [this] { m_fda.openFullDiskAccessSettings(); });
    layout->addWidget(open, 0, Qt::AlignTop);

    auto *close = new QToolButton;
    const QString hide = QStringLiteral("Hide for this session");
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark"), Theme::textFaint()));
    close->setIconSize(QSize(10, 10));
    close->setFixedSize(20, 20);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    close->setToolTip(hide);
    close->setAccessibleName(hide);
    // Dismissal is per context and queued in the service, so the row hides only when the changed
    // signal that follows reaches updateState.
    connect(close, &QToolButton::clicked, this, [this] { m_fda.dismiss(m_context); });
    layout->addWidget(close, 0, Qt::AlignTop);
    return row;
}

QWidget *FDABanner::buildGrantedRow()
{
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);

    layout->addWidget(symbolLabel(QStringLiteral("checkmark.shield.fill"), Theme::green()), 0, Qt::AlignVCenter);
    layout->addLayout(textColumn(textLabel(QStringLiteral("Full Disk Access enabled"), 12, QFont::DemiBold,
                                           Theme::textPrimary()),
                                 textLabel(QStringLiteral("Restart Quillmere to start using protected folders."),
                                           11, QFont::Normal, Theme::textMuted())),
                      1);

    QPushButton *restart = actionButton(QStringLiteral("Restart now"), Theme::green());
    restart->setIcon(SymbolIcon::icon(QStringLiteral("arrow.clockwise"), Qt::white));
    restart->setIconSize(QSize(10, 10));
    restart->setToolTip(QStringLiteral("Quit and reopen Quillmere so the new permission takes effect"));
    // relaunchApp starts the new copy and then quits this process on a later turn of the event
    // loop.
    connect(restart, &QPushButton::clicked, this, [this] { m_fda.relaunchApp(); });
    layout->addWidget(restart, 0, Qt::AlignVCenter);
    return row;
}

void FDABanner::updateState()
{
    // Granted is checked first: once a grant has been seen, it shows on every banner, whatever the
    // context's denied or dismissed entries.
    State state = State::None;
    if (m_fda.grantedAfterPrompt())
        state = State::Granted;
    else if (m_fda.shouldShowBanner(m_context))
        state = State::Denied;
    // Visibility is set before the early return. On the first call the state may be None, which
    // equals m_state's default, yet both newly built rows must still be hidden.
    m_deniedRow->setVisible(state == State::Denied);
    m_grantedRow->setVisible(state == State::Granted);
    if (state == m_state)
        return;
    m_state = state;
    // A different row means a different height, so the layout must ask for the hints again; update
    // repaints the tint.
    updateGeometry();
    update();
}

void FDABanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A grant made while the program ran is noticed when the user comes to a page with a banner.
    m_fda.recheckAccess();
}

void FDABanner::paintEvent(QPaintEvent *)
{
    // No tint and no line in the None state, when neither row shows.
    if (m_state == State::None)
        return;
    const QColor tint = m_state == State::Denied ? Theme::orange() : Theme::green();
    QPainter painter(this);
    painter.fillRect(rect(), withAlpha(tint, m_state == State::Denied ? 0.10 : 0.12));
    // A one-pixel line along the bottom edge, drawn at a stronger alpha than the fill: 0.30
    // against 0.10 when denied, 0.40 against 0.12 when granted.
    painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(tint, m_state == State::Denied ? 0.30 : 0.40));
}

#include "moc_FDABanner.cpp"
