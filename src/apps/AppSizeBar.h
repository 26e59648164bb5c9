#pragma once

// A thin capsule bar: a track across the width and a fill for bytes out of a denominator, never
// narrower than 2 points so an empty share still shows.

#include <QWidget>

class AppSizeBar : public QWidget
{
    Q_OBJECT

public:
    AppSizeBar(qint64 bytes, qint64 denominator, const QColor &color, QWidget *parent = nullptr);

    // The fill's width for a bar of the given width.
    static qreal fillWidth(qreal width, qint64 bytes, qint64 denominator);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_bytes;
    qint64 m_denominator;
    QColor m_color;
};
