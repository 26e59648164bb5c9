/*
 * Paints a main button from two flags set by setLook. The running flag puts the ActivitySpinner
 * child where the symbol would otherwise be painted, and the dryRun flag picks the text, symbol
 * and fill. While running, hitButton misses mouse presses, and keys for which swallows answers
 * true never reach QAbstractButton.
 */
#include "OrganizerMainButton.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The symbol or spinner is a 12-pixel square, with a 6-pixel gap before the text.
constexpr int IndicatorSize = 12;
constexpr int Spacing = 6;

} // namespace

OrganizerMainButton::OrganizerMainButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_spinner(new ActivitySpinner(IndicatorSize, Qt::white, this))
{
    describe(this);
    setFont(Theme::font(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner->hide();
    // m_running already starts false, so this first call announces nothing.
    setLook(false, true);
}

void OrganizerMainButton::setLook(bool running, bool dryRun)
{
    // setLook announces only a change of running; switching between preview and organize is not
    // announced.
    const bool availabilityChanged = running != m_running;
    m_running = running;
    m_dryRun = dryRun;
    setText(dryRun ? QStringLiteral("Preview Changes") : QStringLiteral("Organize Files"));
    setAccessibleName(text());
    m_spinner->setVisible(running);
    // The new text may differ in width, so the spinner is placed again.
    m_spinner->setGeometry(indicatorRect());
    if (availabilityChanged)
        announceChange(this);
    update();
}

bool OrganizerMainButton::isShowingSpinner() const
{
    return m_running;
}

QString OrganizerMainButton::symbolName() const
{
    if (m_running)
        return {};
    return m_dryRun ? QStringLiteral("eye") : QStringLiteral("folder.badge.gearshape");
}

QColor OrganizerMainButton::fill() const
{
    return m_dryRun ? Theme::blue() : Theme::purple();
}

QSize OrganizerMainButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Adds 24 pixels of width and 20 of height around the indicator, gap and text.
    return {IndicatorSize + Spacing + metrics.horizontalAdvance(text()) + 24, metrics.height() + 20};
}

QRect OrganizerMainButton::indicatorRect() const
{
    const int contentWidth = IndicatorSize + Spacing + QFontMetrics(font()).horizontalAdvance(text());
    // Centers the indicator, gap and text as one block. With width 300 and content 130, x is 85
    // and paintEvent starts the text at 103.
    const int x = (width() - contentWidth) / 2;
    return {x, (height() - IndicatorSize) / 2, IndicatorSize, IndicatorSize};
}

void OrganizerMainButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_spinner->setGeometry(indicatorRect());
}

void OrganizerMainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity dims everything drawn after it: fill, symbol and text alike.
    if (!isAvailable())
        painter.setOpacity(Theme::DisabledOpacity);
    QColor background = fill();
    // Hover lightens the fill by 10%, and only while the button is available.
    if (underMouse() && isAvailable())
        background = background.lighter(110);
    // A white one-pixel ring shows keyboard focus.
    painter.setPen(hasFocus() ? QPen(Qt::white, 1) : Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const QRect indicator = indicatorRect();
    // While running, the spinner child occupies this square, so no symbol is drawn under it.
    if (!m_running)
        painter.drawPixmap(indicator.topLeft(),
                           SymbolIcon::pixmap(symbolName(), Qt::white, IndicatorSize, devicePixelRatioF()));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRect(indicator.right() + 1 + Spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

bool OrganizerMainButton::hitButton(const QPoint &pos) const
{
    return !m_running && QAbstractButton::hitButton(pos);
}

void OrganizerMainButton::keyPressEvent(QKeyEvent *event)
{
    if (!swallows(event))
        QAbstractButton::keyPressEvent(event);
}

void OrganizerMainButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!swallows(event))
        QAbstractButton::keyReleaseEvent(event);
}

#include "moc_OrganizerMainButton.cpp"
