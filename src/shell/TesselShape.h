#pragma once

// The logo's white figure: a fixed outline on a 64 × 64 grid, scaled to any rectangle
// (each axis on its own, so a non-square rectangle stretches it).

#include <QPainterPath>
#include <QRectF>

class TesselShape
{
public:
    static QPainterPath path(const QRectF &rect);
};
