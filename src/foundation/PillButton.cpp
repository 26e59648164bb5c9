#include "PillButton.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QPainter>

PillButton::PillButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_parts{Part{}}
    , m_foreground(Theme::textPrimary())
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setParts(const QList<Part> &parts)
{
    m_parts = parts;
    updateGeometry();
    update();
}

void PillButton::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    update();
}

void PillButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void PillButton::setForeground(const QColor &color)
{
    m_foreground = color;
    update();
}

void PillButton::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void PillButton::setBorder(const QColor &color)
{
    m_border = color;
    update();
}

void PillButton::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void PillButton::setHoverColors(const QColor &foreground, const QColor &background, const QColor &border)
{
    m_hoverForeground = foreground;
    m_hoverBackground = background;
    m_hoverBorder = border;
    update();
}

void PillButton::setUnderlineOnHover(bool underline)
{
    m_underlineOnHover = underline;
    update();
}

void PillButton::setLetterSpacing(qreal spacing)
{
    m_letterSpacing = spacing;
    updateGeometry();
    update();
}

QFont PillButton::textFont() const
{
    QFont result = font();
    if (m_letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return result;
}

int PillButton::partWidth(const Part &part) const
{
    if (part.symbolSize > 0)
        return part.symbolSize;
    return QFontMetrics(textFont()).horizontalAdvance(text());
}

int PillButton::contentHeight() const
{
    int height = QFontMetrics(textFont()).height();
    for (const Part &part : m_parts)
        height = qMax(height, part.symbolSize);
    return height;
}

QSize PillButton::sizeHint() const
{
    int width = 0;
    for (qsizetype i = 0; i < m_parts.size(); ++i)
        width += partWidth(m_parts.at(i)) + m_parts.at(i).leadingPadding + (i > 0 ? m_spacing : 0);
    return QSize(width + m_padding.left() + m_padding.right(),
                 contentHeight() + m_padding.top() + m_padding.bottom());
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hover = m_hovered && isEnabled();
    const QColor foreground = hover && m_hoverForeground.isValid() ? m_hoverForeground : m_foreground;
    const QColor background = hover && m_hoverBackground.isValid() ? m_hoverBackground : m_background;
    const QColor border = hover && m_hoverBorder.isValid() ? m_hoverBorder : m_border;

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(border.alpha() > 0 ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(background);
    if (background.alpha() > 0 || border.alpha() > 0)
        painter.drawRoundedRect(box, m_radius, m_radius);

    // Content centred in the button, whatever size the layout gave it.
    const QSize hint = sizeHint();
    const int contentWidth = hint.width() - m_padding.left() - m_padding.right();
    qreal x = (width() - contentWidth) / 2.0;
    const qreal midY = height() / 2.0;
    const QFont font = textFont();
    QFont drawn = font;
    drawn.setUnderline(hover && m_underlineOnHover);
    painter.setFont(drawn);
    painter.setPen(foreground);
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts.at(i);
        x += part.leadingPadding + (i > 0 ? m_spacing : 0);
        const int w = partWidth(part);
        if (part.symbolSize > 0) {
            const QPixmap icon = SymbolIcon::pixmap(part.symbol, foreground, part.symbolSize, devicePixelRatioF());
            painter.drawPixmap(QPointF(x, midY - part.symbolSize / 2.0), icon);
        } else {
            const QFontMetrics metrics(font);
            painter.drawText(QRectF(x, midY - metrics.height() / 2.0, w + 1, metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text());
        }
        x += w;
    }
    FocusRing::paint(painter, this, std::max<qreal>(m_radius, 4));
}

void PillButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void PillButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void PillButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}

#include "moc_PillButton.cpp"
