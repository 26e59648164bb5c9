#pragma once

// The program's logo: a rounded tile with a blue-to-purple gradient carrying the white TesselShape.
// Keeps itself square inside whatever space it is given.

#include <QWidget>

class TesselMark : public QWidget
{
    Q_OBJECT

public:
    explicit TesselMark(QWidget *parent = nullptr);

    // The square tile drawn inside a widget of the given size: the largest that fits, centred.
    static QRectF tileRect(const QSizeF &size);
    static qreal cornerRadius(qreal side) { return 0.22 * side; }
    static void paint(QPainter &painter, const QRectF &tile);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
