/*
 * Builds a sheet's top bar as one horizontal row (symbol, title, a stretch, then any trailing
 * widgets) and paints its own fill and bottom line instead of using a style sheet.
 */
#include "SheetHeader.h"

#include "foundation/Theme.h"
#include "shell/SheetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SheetHeader::SheetHeader(const QString &symbol, int symbolSize, const QString &title, const QFont &titleFont,
                         const QMargins &padding, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("sheetHeader"));
    m_row->setContentsMargins(padding);
    m_row->setSpacing(spacing);
    m_row->addWidget(SheetStyle::symbol(symbol, symbolSize, Theme::blue(), this));
    m_title = SheetStyle::label(title, titleFont, Theme::textPrimary(), this);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_row->addWidget(m_title);
    // The stretch is added before any addTrailing call, so trailing buttons sit at the right end
    // in the order they are added.
    m_row->addStretch(1);
    // A fixed vertical policy keeps the bar at its hint height, so the sheet's root column gives
    // all the spare height to the content below.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SheetHeader::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget);
}

void SheetHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // Drawn over the bottom edge, so the line adds no height.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::border());
}

#include "moc_SheetHeader.cpp"
