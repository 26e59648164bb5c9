#pragma once

// The program's icon for the desktop: the logo mark on a square canvas with a small margin, as SVG text
// (for any size) and as a raster image. Both come from the mark's own drawing, so the icon follows the logo.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QRectF>

class TesselIcon
{
public:
    TesselIcon() = delete;

    // The side of the SVG canvas, in its own units.
    static constexpr int SvgSide = 256;

    // Where the tile sits on a canvas of the given side.
    static QRectF tileRect(qreal side);
    static QByteArray svg();
    static QImage image(int side);
    // The window icon, for window managers that take it from the window rather than the desktop entry; drawn on the
    // first call, the same icon after it. GUI thread.
    static QIcon icon();
};
