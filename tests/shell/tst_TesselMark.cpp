/*
 * Pins the mark's geometry: TesselShape maps a fixed outline on a 64-unit grid into any rectangle,
 * scaling each axis on its own, and TesselMark fits a square tile into a size with a corner radius
 * proportional to its side.
 */
#include "TestRegistry.h"

#include "shell/TesselMark.h"
#include "shell/TesselShape.h"

#include <QTest>

class TesselMarkTest : public QObject
{
    Q_OBJECT

private:
    static QList<QPointF> outline(const QPainterPath &path)
    {
        // The first subpath: move + seven lines + the closing line.
        QList<QPointF> points;
        // Takes elements 0 to 7: the move and the seven line points after it.
        for (int i = 0; i < 8; ++i)
            points.append(path.elementAt(i));
        return points;
    }

private Q_SLOTS:
    void gridRectangleGivesGridPoints()
    {
        const QPainterPath path = TesselShape::path(QRectF(0, 0, 64, 64));
        const QList<QPointF> expected{{14, 22}, {50, 22}, {46, 30}, {40, 30},
                                      {40, 40}, {24, 40}, {24, 30}, {18, 30}};
        QCOMPARE(outline(path), expected);
        QCOMPARE(path.boundingRect(), QRectF(14, 22, 36, 27));
        QVERIFY(path.contains(QPointF(32, 46.5)));
        // Grid y 42 falls between the outline's bottom edge at 40 and the bar from 44 to 49, so it
        // lies outside the path.
        QVERIFY(!path.contains(QPointF(32, 42)));
    }

    void offsetRectangleScalesEachAxis()
    {
        const QPainterPath path = TesselShape::path(QRectF(10, 20, 100, 50));
        // Grid point (14, 22) scaled: 10 + 14 × 100/64 = 31.875 and 20 + 22 × 50/64 = 37.1875.
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(31.875, 37.1875));
        const QRectF bar(10 + 22 * 100 / 64.0, 20 + 44 * 50 / 64.0, 20 * 100 / 64.0, 5 * 50 / 64.0);
        QVERIFY(path.contains(bar.center()));
    }

    void emptyRectangleCollapsesToOrigin()
    {
        const QPainterPath path = TesselShape::path(QRectF(5, 7, 0, 0));
        for (int i = 0; i < path.elementCount(); ++i)
            QCOMPARE(QPointF(path.elementAt(i)), QPointF(5, 7));
    }

    void tileIsAspectFit()
    {
        // A 40 × 20 size holds a 20-pixel square centred across it, (40 − 20) / 2 = 10; the radius
        // is 0.22 of the side, 4.4 for 20 and 21.12 for 96.
        QCOMPARE(TesselMark::tileRect(QSizeF(40, 20)), QRectF(10, 0, 20, 20));
        QCOMPARE(TesselMark::cornerRadius(20), 4.4);
        QCOMPARE(TesselMark::cornerRadius(96), 21.12);
    }
};

QUILLMERE_TEST(TesselMarkTest)
#include "tst_TesselMark.moc"
