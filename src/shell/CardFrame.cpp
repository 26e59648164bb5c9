/*
 * Paints a card as a rounded rectangle with a 1-pixel border in the surface colour, and stacks
 * rows in a column with no spacing. A divider widget goes before every row after the first.
 */
#include "CardFrame.h"

#include "foundation/Theme.h"
#include "shell/SheetStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CardFrame::CardFrame(qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_radius(cornerRadius)
{
    setObjectName(QStringLiteral("card"));
    // One pixel inside the border, so rows and dividers never paint over it.
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);
}

void CardFrame::addRow(QWidget *row)
{
    // The divider goes in ahead of the new row, so three rows give row, divider, row, divider,
    // row.
    if (m_rows > 0)
        m_column->addWidget(SheetStyle::divider(Theme::divider(), this));
    row->setParent(this);
    m_column->addWidget(row);
    ++m_rows;
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::surface());
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the whole border lands inside
    // the widget instead of half of it being clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

#include "moc_CardFrame.cpp"
