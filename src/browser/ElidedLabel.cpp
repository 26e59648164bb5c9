/*
 * A one-line label that paints its own text and elides it to the current width on every paint,
 * following m_mode and m_alignment. The setters only store the new value and schedule a repaint.
 * setText also updates the tooltip, the accessible name and the geometry, because sizeHint is
 * measured from the text.
 */
#include "ElidedLabel.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFont(font);
    // Fixed vertically: the height is one font line, taken from sizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    // The same text returns early, with no tooltip change, relayout or repaint.
    if (m_text == text)
        return;
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // At its narrowest the label is three ellipsis widths wide. Anything narrower than sizeHint
    // shows elided text.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    // TextSingleLine draws line breaks in the text as spaces, so the label keeps to one line.
    painter.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, shownText());
}
