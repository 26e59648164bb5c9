/*
 * Paints a fixed-size row of dots, with the dot at the current index in the accent colour. The
 * size is fixed from the count at construction.
 */
#include "ProgressDots.h"

#include "foundation/Theme.h"

#include <QPainter>

namespace {
constexpr int Dot = 7;
constexpr int Spacing = 6;
} // namespace

ProgressDots::ProgressDots(int count, QWidget *parent)
    : QWidget(parent)
    , m_count(qMax(0, count))
{
    setFixedSize(sizeHint());
}

void ProgressDots::setCurrent(int index)
{
    m_current = index;
    // The index is zero-based, so index 1 of 5 reads "Page 2 of 5".
    setAccessibleName(QStringLiteral("Page %1 of %2").arg(index + 1).arg(m_count));
    update();
}

QSize ProgressDots::sizeHint() const
{
    // Five dots give 5 × 7 + 4 × 6 = 59 px wide. Zero dots give a width of 0.
    return QSize(m_count > 0 ? m_count * Dot + (m_count - 1) * Spacing : 0, Dot);
}

void ProgressDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        // An index outside 0 to count − 1 highlights no dot.
        painter.setBrush(i == m_current ? Theme::blue() : Theme::border());
        painter.drawEllipse(QRectF(i * (Dot + Spacing), 0, Dot, Dot));
    }
}

#include "moc_ProgressDots.cpp"
