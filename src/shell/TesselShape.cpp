/*
 * Builds the figure from fixed coordinates on a 64-unit grid: a closed seven-segment polygon plus
 * a rounded bar. Each point is mapped into rect through a separate unit for each axis.
 */
#include "TesselShape.h"

#include <array>

QPainterPath TesselShape::path(const QRectF &rect)
{
    // 0.015625 is 1/64, so a 128-wide rect gives u = 2.
    const qreal u = rect.width() * 0.015625;
    const qreal v = rect.height() * 0.015625;
    auto grid = [&](qreal x, qreal y) { return QPointF(rect.left() + x * u, rect.top() + y * v); };

    static constexpr std::array<std::array<qreal, 2>, 7> Outline{{
        {50, 22}, {46, 30}, {40, 30}, {40, 40}, {24, 40}, {24, 30}, {18, 30},
    }};

    QPainterPath path;
    path.moveTo(grid(14, 22));
    for (const auto &point : Outline)
        path.lineTo(grid(point[0], point[1]));
    path.closeSubpath();
    // The bar starts at grid point (22, 44), is 20 × 5 units, and has corners of one unit on each
    // axis.
    path.addRoundedRect(QRectF(grid(22, 44), QSizeF(20 * u, 5 * v)), u, v);
    return path;
}
