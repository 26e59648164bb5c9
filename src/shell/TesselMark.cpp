/*
 * Draws the logo: paint() fills any given tile with a rounded blue-to-purple gradient and the
 * white TesselShape path on top. paintEvent passes it the largest square centred in the widget.
 * TesselIcon reuses paint() and cornerRadius for its images and SVG.
 */
#include "TesselMark.h"

#include "foundation/Theme.h"
#include "shell/TesselShape.h"

#include <QLinearGradient>
#include <QPainter>

TesselMark::TesselMark(QWidget *parent)
    : QWidget(parent)
{
    // With a translucent background, the corners outside the rounded tile show whatever is behind
    // the widget.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Quillmere"));
}

QRectF TesselMark::tileRect(const QSizeF &size)
{
    const qreal side = qMin(size.width(), size.height());
    // For a 30 × 18 widget, side = 18 and the tile sits at (6, 0).
    return QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side);
}

void TesselMark::paint(QPainter &painter, const QRectF &tile)
{
    // Saving and restoring leaves the caller's painter state as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, Theme::blue());
    gradient.setColorAt(1, Theme::purple());
    const qreal radius = cornerRadius(tile.width());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(tile, radius, radius);
    painter.setBrush(Qt::white);
    painter.drawPath(TesselShape::path(tile));
    painter.restore();
}

void TesselMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, tileRect(size()));
}

#include "moc_TesselMark.cpp"
