#include "CardStyle.h"

#include "foundation/Theme.h"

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
    return style;
}

bool CardStyle::isApplied(const QWidget *content)
{
    return qobject_cast<CardStyle *>(content->graphicsEffect()) != nullptr;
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
