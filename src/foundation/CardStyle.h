#pragma once

// The program's card look, applied to any widget without adding layout: a "161b22" background, content
// clipped to a rounded rectangle of radius 10 and a 1-point "30363d" border drawn over it. Works as a
// graphics effect on the widget, so the widget's own children and backgrounds are clipped too, and masks
// off the corners so that what lies behind them is drawn even under opaque children. GUI thread.

#include <QGraphicsEffect>

class CardStyle : public QGraphicsEffect
{
    Q_OBJECT

public:
    static constexpr qreal CornerRadius = 10;
    static constexpr qreal BorderWidth = 1;

    // The widget owns the effect; a widget that already wears the card look keeps its effect.
    static CardStyle *apply(QWidget *content);
    // A card: content filled with the card colour under the card look.
    static CardStyle *makeCard(QWidget *content);
    static bool isApplied(const QWidget *content);

    // The widget's rectangle less the corner pixels that lie wholly outside the rounded shape.
    static QRegion cornerMask(const QSize &size);

protected:
    void draw(QPainter *painter) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QGraphicsEffect::QGraphicsEffect;
};
