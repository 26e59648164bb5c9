#pragma once

// The program's card look, applied to any widget without adding layout: a "161b22" background, content
// clipped to a rounded rectangle of radius 10 and a 1-point "30363d" border drawn over it. Works as a
// graphics effect on the widget, so the widget's own children and backgrounds are clipped too. GUI thread.

#include <QGraphicsEffect>

class CardStyle : public QGraphicsEffect
{
    Q_OBJECT

public:
    static constexpr qreal CornerRadius = 10;
    static constexpr qreal BorderWidth = 1;

    // The widget owns the effect; a widget that already wears the card look keeps its effect.
    static CardStyle *apply(QWidget *content);
    static bool isApplied(const QWidget *content);

protected:
    void draw(QPainter *painter) override;

private:
    using QGraphicsEffect::QGraphicsEffect;
};
