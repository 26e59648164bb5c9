/*
 * Checks the application icon three ways. A 256-pixel raster is probed at fractions of its side
 * for a transparent margin, a white figure and a blue-to-purple tile. The SVG form, drawn by
 * QSvgRenderer into a transparent image of the raster's size, must match a 128-pixel raster to
 * within anti-aliasing. The window icon must hold a fixed list of sizes and come back with the
 * same cache key on a second call.
 */
#include "TestRegistry.h"

#include "foundation/Theme.h"
#include "shell/TesselIcon.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

class TesselIconTest : public QObject
{
    Q_OBJECT

private:
    // Reads the pixel at fractions of the image's side, truncated to whole pixels: at 256, x =
    // 0.02 gives column 5.
    static QColor pixel(const QImage &image, qreal x, qreal y)
    {
        return image.pixelColor(int(x * image.width()), int(y * image.height()));
    }

private Q_SLOTS:
    void rasterShowsTheMarkInsideItsMargin()
    {
        const QImage image = TesselIcon::image(256);
        QCOMPARE(image.size(), QSize(256, 256));
        // The tile is inset 16 pixels on each side, one sixteenth of 256, so a probe at 0.02
        // (pixel 5) lies in the margin and one at 0.08 (pixel 20) lies 4 pixels inside the tile's
        // corner on both axes.
        QCOMPARE(TesselIcon::tileRect(256), QRectF(16, 16, 224, 224));
        // Margin and rounded corners stay transparent; the figure is white; the tile runs blue to purple.
        QCOMPARE(pixel(image, 0.02, 0.5).alpha(), 0);
        QCOMPARE(pixel(image, 0.08, 0.08).alpha(), 0);
        QCOMPARE(pixel(image, 0.5, 0.45), QColor(Qt::white));
        const QColor topLeft = pixel(image, 0.22, 0.22);
        const QColor bottomRight = pixel(image, 0.78, 0.78);
        QVERIFY(qAbs(topLeft.red() - Theme::blue().red()) < 24);
        QVERIFY(qAbs(topLeft.blue() - Theme::blue().blue()) < 24);
        QVERIFY(qAbs(bottomRight.red() - Theme::purple().red()) < 24);
        QVERIFY(qAbs(bottomRight.green() - Theme::purple().green()) < 24);
    }

    void svgDrawsTheSameIcon()
    {
        QSvgRenderer renderer(TesselIcon::svg());
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox(), QRect(0, 0, TesselIcon::SvgSide, TesselIcon::SvgSide));

        const QImage raster = TesselIcon::image(128);
        // Cleared to transparent so that pixels the SVG leaves untouched compare with the raster's
        // transparent margin.
        QImage drawn(raster.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        renderer.render(&painter);
        painter.end();

        // Anti-aliased edges may differ a little; anything else means the two drawings disagree.
        int differing = 0;
        for (int y = 0; y < raster.height(); ++y) {
            for (int x = 0; x < raster.width(); ++x) {
                const QColor a = raster.pixelColor(x, y);
                const QColor b = drawn.pixelColor(x, y);
                const int delta = qMax(qMax(qAbs(a.red() - b.red()), qAbs(a.green() - b.green())),
                                       qMax(qAbs(a.blue() - b.blue()), qAbs(a.alpha() - b.alpha())));
                // A pixel counts when any channel differs by more than 40; at 128 pixels the limit
                // below is 16384 / 100 = 163 such pixels.
                differing += delta > 40;
            }
        }
        QVERIFY2(differing < raster.width() * raster.height() / 100, qPrintable(QString::number(differing)));
    }

    // The window icon holds every size a desktop asks for, and a second start-up call reuses the first drawing.
    void windowIconIsDrawnOnce()
    {
        const QIcon first = TesselIcon::icon();
        QCOMPARE(first.availableSizes(),
                 (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
        // Equal cache keys show that both calls share one icon's data.
        QCOMPARE(TesselIcon::icon().cacheKey(), first.cacheKey());
    }
};

QUILLMERE_TEST(TesselIconTest)
#include "tst_TesselIcon.moc"
