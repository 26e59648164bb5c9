/*
 * Draws a turning arc. A timer that runs only while the widget is shown advances the angle and
 * repaints, and paintArc, which other controls can also call, draws the arc at that angle.
 */
#include "ActivitySpinner.h"

#include "foundation/Theme.h"

#include <QPainter>

ActivitySpinner::ActivitySpinner(int side, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
    m_timer.setInterval(FrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Steps of 30° every 50 ms make one full turn in 12 frames, or 600 ms.
        m_angle = (m_angle + StepDegrees) % 360;
        update();
    });
}

void ActivitySpinner::paintArc(QPainter &painter, const QRectF &rect, const QColor &color, int angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the rect: a 16-pixel rect gives a width of 2.0, and below 12 pixels
    // the 1.5 floor holds.
    QPen pen(color, qMax(1.5, rect.width() / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = pen.widthF();
    // Qt takes angles in sixteenths of a degree. The negative start moves the arc clockwise as
    // angle grows, and the 270° sweep leaves a 90° gap.
    painter.drawArc(rect.adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
    painter.restore();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(Theme::DisabledOpacity);
    paintArc(painter, QRectF(rect()), m_color, m_angle);
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

#include "moc_ActivitySpinner.cpp"
