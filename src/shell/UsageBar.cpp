/*
 * Draws a capsule-shaped bar: a rounded track, then a fill across the width in proportion to used
 * over total, with a left-to-right gradient whose colours switch once isAlarm holds. setUsage
 * stores both numbers and schedules a repaint, and paintEvent reads them back through fraction.
 */
#include "UsageBar.h"

#include "foundation/Color.h"
#include "foundation/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

UsageBar::UsageBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageBar::setUsage(qint64 used, qint64 total)
{
    m_used = used;
    m_total = total;
    update();
}

// Clamping keeps odd input inside the track: used 120 of total 100 gives 1.0, and -5 of 100 gives
// 0.0. A total of 0 or below returns before any division.
double UsageBar::fractionOf(qint64 used, qint64 total)
{
    if (total <= 0)
        return 0.0;
    return std::clamp(double(used) / double(total), 0.0, 1.0);
}

double UsageBar::fraction() const
{
    return fractionOf(m_used, m_total);
}

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as radius turns each end into a semicircle. With the fixed height of 6, it
    // is 3.
    const qreal radius = height() / 2.0;
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(rect(), radius, radius);

    // On a 400 px wide bar at 0.25, the fill is 100 px. A fraction of 0 leaves only the track.
    const qreal filled = width() * fraction();
    if (filled <= 0)
        return;
    const QRectF bar(0, 0, filled, height());
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, isAlarm() ? Theme::red() : Theme::blue());
    gradient.setColorAt(1, isAlarm() ? Color::fromHex(QStringLiteral("f85149")) : Theme::purple());
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, radius, radius);
}

#include "moc_UsageBar.cpp"
