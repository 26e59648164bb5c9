/*
 * Paints the rounded card under a vertical layout whose margins and spacing come from the
 * constructor; callers fill it through column().
 */
#include "DashboardCard.h"

#include "foundation/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

DashboardCard::DashboardCard(int padding, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
}

void DashboardCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::surface());
    // The half-pixel inset puts the 1-pixel border on whole pixels inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadius, CornerRadius);
}

#include "moc_DashboardCard.cpp"
