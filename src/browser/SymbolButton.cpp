#include "SymbolButton.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

SymbolButton::Look SymbolButton::toolbarLook()
{
    Look look;
    look.symbolSize = 12;
    look.fixedSize = QSize(22, 22);
    look.color = Theme::textMuted();
    look.highlightedColor = Theme::textMuted();
    return look;
}

SymbolButton::SymbolButton(const QString &symbol, const QString &label, const Look &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_label(label)
{
    if (!label.isEmpty())
        setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setLook(look);
}

void SymbolButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    updateGeometry();
    update();
}

void SymbolButton::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void SymbolButton::setLook(const Look &look)
{
    m_look = look;
    if (!m_look.color.isValid())
        m_look.color = Theme::textMuted();
    if (!m_look.highlightedColor.isValid())
        m_look.highlightedColor = m_look.color;
    if (!m_look.disabledColor.isValid())
        m_look.disabledColor = Theme::textFaint();
    if (m_look.font.pixelSize() <= 0)
        m_look.font = Theme::font(12);
    setFont(m_look.font);
    if (m_look.fixedSize.isValid())
        setFixedSize(m_look.fixedSize);
    updateGeometry();
    update();
}

void SymbolButton::setHighlighted(bool highlighted)
{
    if (isCheckable()) {
        // The owner showing its state is no press: toggled() stays for the user's changes.
        const QSignalBlocker quiet(this);
        setChecked(highlighted);
        update();
        return;
    }
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

bool SymbolButton::isHighlighted() const
{
    return isCheckable() ? isChecked() : m_highlighted;
}

QColor SymbolButton::currentColor() const
{
    if (!isEnabled())
        return m_look.disabledColor;
    return isHighlighted() ? m_look.highlightedColor : m_look.color;
}

QSize SymbolButton::contentSize() const
{
    int width = 0;
    int height = 0;
    if (!m_symbol.isEmpty()) {
        width = m_look.symbolSize;
        height = m_look.symbolSize;
    }
    if (!m_label.isEmpty()) {
        const QFontMetrics metrics(m_look.font);
        if (width > 0)
            width += m_look.spacing;
        width += metrics.horizontalAdvance(m_label);
        height = std::max(height, metrics.height());
    }
    return {width, height};
}

QSize SymbolButton::sizeHint() const
{
    if (m_look.fixedSize.isValid())
        return m_look.fixedSize;
    const QSize content = contentSize();
    return {content.width() + m_look.padding.left() + m_look.padding.right(),
            content.height() + m_look.padding.top() + m_look.padding.bottom()};
}

QSize SymbolButton::minimumSizeHint() const
{
    return sizeHint();
}

void SymbolButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = isHighlighted() ? m_look.highlightedBackground : m_look.background;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (fill.alpha() > 0 || m_look.border.alpha() > 0) {
        painter.setPen(m_look.border.alpha() > 0 ? QPen(m_look.border, 1) : Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(m_look.border.alpha() > 0 ? frame : QRectF(rect()), m_look.radius, m_look.radius);
    }

    const QColor color = currentColor();
    const QSize content = contentSize();
    const QRect inner = rect().marginsRemoved(m_look.fixedSize.isValid() ? QMargins() : m_look.padding);
    qreal x = inner.x() + (inner.width() - content.width()) / 2.0;
    if (m_look.alignment & Qt::AlignLeft)
        x = inner.x();
    else if (m_look.alignment & Qt::AlignRight)
        x = inner.right() + 1 - content.width();
    const qreal centreY = inner.y() + inner.height() / 2.0;
    const auto drawSymbol = [&] {
        const QPixmap icon = SymbolIcon::pixmap(m_symbol, color, m_look.symbolSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, centreY - m_look.symbolSize / 2.0), icon);
        x += m_look.symbolSize + m_look.spacing;
    };
    if (!m_symbol.isEmpty() && !m_look.symbolAfterLabel)
        drawSymbol();
    if (!m_label.isEmpty()) {
        painter.setFont(m_look.font);
        painter.setPen(color);
        const QFontMetrics metrics(m_look.font);
        const qreal textWidth = std::min<qreal>(metrics.horizontalAdvance(m_label), inner.right() + 1 - x);
        painter.drawText(QRectF(x, inner.y(), textWidth, inner.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
        x += textWidth + m_look.spacing;
    }
    if (!m_symbol.isEmpty() && m_look.symbolAfterLabel)
        drawSymbol();
    FocusRing::paint(painter, this, std::max<qreal>(m_look.radius, 3));
}

#include "moc_SymbolButton.cpp"
