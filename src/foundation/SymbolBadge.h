#pragma once

// A symbol centred on a filled circle or rounded square of a fixed size: the kind badges of lists
// and the icon tiles of feature rows. Fixed size; GUI thread.

#include <QColor>
#include <QWidget>

class SymbolBadge : public QWidget
{
    Q_OBJECT

public:
    // cornerRadius < 0 draws a circle.
    SymbolBadge(const QString &symbol, int side, int symbolSize, qreal cornerRadius, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    // The symbol in color, on color at fillOpacity.
    void setColor(const QColor &color, qreal fillOpacity);

    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    qreal m_radius;
    QColor m_color;
    qreal m_fillOpacity = 0.15;
};
