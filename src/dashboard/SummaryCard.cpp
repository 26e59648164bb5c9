/*
 * Paints a clickable dashboard tile in one pass: a rounded card frame, an accent-tinted square
 * holding the icon, a large value, the title and a coloured subtitle, then the focus ring.
 * setValues stores the three texts, rebuilds the accessible name and schedules a repaint. The
 * constructor calls it with empty texts, so the card has a subtitle colour and an accessible name
 * before any numbers arrive. sizeHint and paintEvent step down the card with the same constants,
 * so the hinted height is exactly what gets drawn.
 */
#include "SummaryCard.h"

#include "dashboard/DashboardCard.h"
#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

namespace {

// Vertical metrics shared by sizeHint and paintEvent; changing one moves the drawing and the
// hinted height together.
constexpr int Padding = 14;
constexpr int Tile = 28;
constexpr int ValueHeight = 28;
constexpr int LineHeight = 15;

} // namespace

SummaryCard::SummaryCard(const QString &icon, const QString &title, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_title(title)
    , m_accent(accent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Without WA_Hover, entering or leaving the card would not repaint it, and the underMouse fill
    // swap in paintEvent would lag.
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("View ") + title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValues(QString(), QString(), Theme::textMuted());
}

void SummaryCard::setValues(const QString &value, const QString &subtitle, const QColor &subtitleColor)
{
    m_value = value;
    m_subtitle = subtitle;
    m_subtitleColor = subtitleColor;
    // For example, title "Apps Installed", value "12" and subtitle "Flatpak apps and AppImages"
    // read as "Apps Installed: 12, Flatpak apps and AppImages".
    setAccessibleName(m_title + QStringLiteral(": ") + value + QStringLiteral(", ") + subtitle);
    update();
}

QSize SummaryCard::sizeHint() const
{
    // The sum is 14 + 28 + 10 + 28 + 2 + 15 + 10 + 15 + 14 = 136 px, the same steps paintEvent
    // takes.
    return {180, Padding + Tile + 10 + ValueHeight + 2 + LineHeight + 10 + LineHeight + Padding};
}

QSize SummaryCard::minimumSizeHint() const
{
    // The width may shrink to 120 because the title and subtitle elide; the height stays at the
    // full hint, matching the Fixed vertical policy.
    return {120, sizeHint().height()};
}

void SummaryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(underMouse() ? Theme::hover() : Theme::surface());
    // The half-pixel inset puts the 1 px antialiased border on pixel centres, so it is not cut off
    // at the widget's edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(frame, DashboardCard::CornerRadius, DashboardCard::CornerRadius);

    QColor tileFill = m_accent;
    tileFill.setAlphaF(0.15f);
    const QRectF tile(Padding, Padding, Tile, Tile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tileFill);
    painter.drawRoundedRect(tile, 7, 7);
    // The pixmap is made at the device pixel ratio; dividing its size by that ratio gives the
    // logical size used to centre it in the 28 px tile.
    const QPixmap symbol = SymbolIcon::pixmap(m_icon, m_accent, 14, devicePixelRatioF());
    const QSizeF symbolSize = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    painter.drawPixmap(QPointF(tile.center().x() - symbolSize.width() / 2, tile.center().y() - symbolSize.height() / 2),
                       symbol);

    const int textWidth = width() - 2 * Padding;
    int y = Padding + Tile + 10;
    painter.setFont(Theme::font(22, QFont::Bold));
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRect(Padding, y, textWidth, ValueHeight), Qt::AlignLeft | Qt::AlignVCenter, m_value);
    y += ValueHeight + 2;
    painter.setFont(Theme::font(11));
    painter.setPen(Theme::textMuted());
    // elidedText measures with the painter's current font, so setFont has to come before it.
    painter.drawText(QRect(Padding, y, textWidth, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, textWidth));
    y += LineHeight + 10;
    painter.setFont(Theme::font(11, QFont::Medium));
    painter.setPen(m_subtitleColor);
    painter.drawText(QRect(Padding, y, textWidth, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, textWidth));
    // Drawn last so the ring sits over the frame and the text.
    FocusRing::paint(painter, this, DashboardCard::CornerRadius);
}

#include "moc_SummaryCard.cpp"
