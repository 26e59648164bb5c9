#include "CardStyle.h"

#include "foundation/Theme.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

CardStyle *CardStyle::apply(QWidget *content)
{
    if (auto *existing = qobject_cast<CardStyle *>(content->graphicsEffect()))
        return existing;
    auto *style = new CardStyle(content);
    content->setGraphicsEffect(style);
    content->installEventFilter(style);
    content->setMask(cornerMask(content->size()));
    return style;
}

CardStyle *CardStyle::makeCard(QWidget *content)
{
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Theme::surface());
    content->setPalette(palette);
    return apply(content);
}

bool CardStyle::isApplied(const QWidget *content)
{
    return qobject_cast<CardStyle *>(content->graphicsEffect()) != nullptr;
}

QRegion CardStyle::cornerMask(const QSize &size)
{
    QRegion region(QRect(QPoint(0, 0), size));
    const int radius = int(CornerRadius);
    if (size.width() < 2 * radius || size.height() < 2 * radius)
        return region;
    // Row y of a corner square: pixels x whose nearest point to the arc's centre, (x + 1, y + 1) seen
    // from the top left, is farther than the radius are wholly outside the shape.
    for (int y = 0; y < radius; ++y) {
        int outside = 0;
        while (outside < radius) {
            const double dx = radius - (outside + 1);
            const double dy = radius - (y + 1);
            if (dx * dx + dy * dy <= CornerRadius * CornerRadius)
                break;
            ++outside;
        }
        if (outside == 0)
            continue;
        const int bottom = size.height() - 1 - y;
        const int right = size.width() - outside;
        region -= QRegion(0, y, outside, 1);
        region -= QRegion(right, y, outside, 1);
        region -= QRegion(0, bottom, outside, 1);
        region -= QRegion(right, bottom, outside, 1);
    }
    return region;
}

bool CardStyle::eventFilter(QObject *watched, QEvent *event)
{
    // Qt leaves the parent's background out under opaque children, also where this effect clips them;
    // the mask gives the corners back to the parent.
    if (event->type() == QEvent::Resize) {
        if (auto *content = qobject_cast<QWidget *>(watched))
            content->setMask(cornerMask(content->size()));
    }
    return QGraphicsEffect::eventFilter(watched, event);
}

void CardStyle::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (content.isNull())
        return;
    const qreal ratio = content.devicePixelRatio();
    const QRectF bounds(QPointF(0, 0), QSizeF(content.size()) / ratio);

    QImage card(content.size(), QImage::Format_ARGB32_Premultiplied);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    QPainter cardPainter(&card);
    cardPainter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, CornerRadius, CornerRadius);
    cardPainter.fillPath(shape, Theme::surface());
    // Source-atop keeps the content only where the rounded background is, with smooth corners.
    cardPainter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    cardPainter.drawPixmap(QPointF(0, 0), content);
    cardPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Inset by half the line so the whole border stays crisp inside the card's frame.
    const qreal inset = BorderWidth / 2;
    cardPainter.setPen(QPen(Theme::border(), BorderWidth));
    cardPainter.setBrush(Qt::NoBrush);
    cardPainter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), CornerRadius - inset,
                                CornerRadius - inset);
    cardPainter.end();

    painter->drawImage(QPointF(offset), card);
}

#include "moc_CardStyle.cpp"
