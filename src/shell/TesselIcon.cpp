#include "TesselIcon.h"

#include "foundation/Theme.h"
#include "shell/TesselMark.h"
#include "shell/TesselShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QByteArray number(qreal value)
{
    return QByteArray::number(value, 'g', 6);
}

QByteArray point(const QPointF &p)
{
    return number(p.x()) + ' ' + number(p.y());
}

// SVG path data of a path made of moves, lines and cubic curves (what QPainterPath holds).
QByteArray pathData(const QPainterPath &path)
{
    QByteArray data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            data += (i > 0 ? "Z M" : "M") + point(element);
            break;
        case QPainterPath::LineToElement:
            data += " L" + point(element);
            break;
        case QPainterPath::CurveToElement:
            data += " C" + point(element) + ' ' + point(path.elementAt(i + 1)) + ' ' + point(path.elementAt(i + 2));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return data + 'Z';
}

QByteArray hex(const QColor &color)
{
    return color.name(QColor::HexRgb).toLatin1();
}

} // namespace

QRectF TesselIcon::tileRect(qreal side)
{
    // A margin like other application icons leave, so the mark does not look oversized in a launcher.
    const qreal margin = side / 16;
    return QRectF(margin, margin, side - 2 * margin, side - 2 * margin);
}

QByteArray TesselIcon::svg()
{
    const QRectF tile = tileRect(SvgSide);
    const QByteArray side = number(SvgSide);
    QByteArray text;
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side + "\" viewBox=\"0 0 "
        + side + ' ' + side + "\">\n";
    text += "  <defs>\n";
    text += "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"" + number(tile.left()) + "\" y1=\""
        + number(tile.top()) + "\" x2=\"" + number(tile.right()) + "\" y2=\"" + number(tile.bottom()) + "\">\n";
    text += "      <stop offset=\"0\" stop-color=\"" + hex(Theme::blue()) + "\"/>\n";
    text += "      <stop offset=\"1\" stop-color=\"" + hex(Theme::purple()) + "\"/>\n";
    text += "    </linearGradient>\n";
    text += "  </defs>\n";
    text += "  <rect x=\"" + number(tile.left()) + "\" y=\"" + number(tile.top()) + "\" width=\"" + number(tile.width())
        + "\" height=\"" + number(tile.height()) + "\" rx=\"" + number(TesselMark::cornerRadius(tile.width()))
        + "\" fill=\"url(#tile)\"/>\n";
    text += "  <path fill=\"#ffffff\" d=\"" + pathData(TesselShape::path(tile)) + "\"/>\n";
    text += "</svg>\n";
    return text;
}

QImage TesselIcon::image(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TesselMark::paint(painter, tileRect(side));
    painter.end();
    return image;
}

QIcon TesselIcon::icon()
{
    // Drawn once: the start asks for it more than once, and seven images take a while to paint. Never destroyed, so
    // its pixmaps are not let go after the application object.
    static const QIcon *const drawn = [] {
        auto *icon = new QIcon;
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            icon->addPixmap(QPixmap::fromImage(image(side)));
        return icon;
    }();
    return *drawn;
}
