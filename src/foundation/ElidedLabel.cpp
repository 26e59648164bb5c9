/*
 * Draws one line of text cut down to the widget's width. setText keeps the raw text and also a
 * display form from DisplayName; that display form feeds the tooltip, the accessible name, both
 * size hints and the painting. The preferred width fits the whole display text, and the fixed
 * vertical policy holds the height to one line.
 */
#include "ElidedLabel.h"

#include "foundation/DisplayName.h"
#include "foundation/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>
#include <QPainter>

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_color(Theme::textPrimary())
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    m_shown = DisplayName::of(text);
    setToolTip(m_shown);
    setAccessibleName(m_shown);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const
{
    // This is worked out again on each call from the current width and font, so nothing kept here
    // goes stale when the widget is resized.
    return fontMetrics().elidedText(m_shown, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: elidedText() measures in fractions, so a width rounded down would cut a text that fits.
    return QSize(qCeil(QFontMetricsF(font()).horizontalAdvance(m_shown)) + 1, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes both size hints, so the layout must be asked to query them again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

#include "moc_ElidedLabel.cpp"
