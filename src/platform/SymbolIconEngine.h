#pragma once

// The QIcon engine behind SymbolIcon::icon(): draws one symbol in one colour at each size and ratio asked
// for, so icons stay sharp on any screen. GUI thread only; owns nothing but the name and the colour.

#include <QColor>
#include <QIconEngine>
#include <QString>

class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(const QString &name, const QColor &tint);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QString m_name;
    QColor m_tint;
};
