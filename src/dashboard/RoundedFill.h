#pragma once

// A rounded fill of one colour behind a row of small widgets (the drill-down's breadcrumb, the update
// banner). GUI thread.

#include <QColor>
#include <QWidget>

class RoundedFill : public QWidget
{
    Q_OBJECT

public:
    RoundedFill(const QColor &color, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_radius;
};
