/*
 * Checks the mapping from symbol names to bundled SVG drawings under :/icons/mdi/, and the tinted
 * pixmaps and icons drawn from them. The coverage helper scans every pixel and reports three
 * facts: whether the tint shows, whether any fully opaque pixel has another colour, and whether
 * any pixel is transparent. Most tests judge a drawing by those three flags rather than by exact
 * pixels. The data-driven slot takes its rows from symbolNames(), so each listed name is checked
 * as a resource, as a valid SVG and as a visible drawing. Unknown names get an empty path but
 * still draw a fallback in the tint.
 */
#include "TestRegistry.h"

#include "platform/SymbolIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

namespace {

// Each flag starts false and becomes true as soon as one pixel matches, so a false flag means no
// pixel anywhere matched.
struct Coverage {
    bool hasTint = false;
    bool hasOtherOpaqueColour = false;
    bool hasTransparent = false;
};

// Partly transparent pixels of another colour set no flag, so antialiased edges blended with the
// background do not count as a foreign colour.
Coverage coverage(const QPixmap &pixmap, const QColor &tint)
{
    Coverage result;
    // Format_ARGB32 is not premultiplied, so a half-transparent pixel of the tint keeps the tint's
    // exact RGB and the comparison below still matches it.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int alpha = qAlpha(pixel);
            // RGB_MASK drops alpha from both sides; for example, a tint of 0xda3633 matches a
            // pixel 0x80da3633 drawn at half opacity.
            const bool sameColour = (pixel & RGB_MASK) == (tint.rgb() & RGB_MASK);
            if (alpha == 0)
                result.hasTransparent = true;
            if (alpha > 0 && sameColour)
                result.hasTint = true;
            if (alpha == 255 && !sameColour)
                result.hasOtherOpaqueColour = true;
        }
    }
    return result;
}

} // namespace

class SymbolIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNameHasAValidDrawing_data()
    {
        QTest::addColumn<QString>("name");
        // One row per listed name, so adding a name to the table adds a test row without changing
        // this file.
        for (const QString &name : SymbolIcon::symbolNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyNameHasAValidDrawing()
    {
        QFETCH(QString, name);
        QVERIFY(SymbolIcon::hasSymbol(name));
        const QString path = SymbolIcon::resourcePath(name);
        // Every path must lie in the bundled mdi folder and end in .svg, which is also what the
        // resource-contents test relies on.
        QVERIFY2(path.startsWith(QLatin1String(":/icons/mdi/")) && path.endsWith(QLatin1String(".svg")),
                 qPrintable(path));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(QSvgRenderer(path).isValid(), qPrintable(path));
        // A valid SVG that renders nothing in the tint would pass the checks above but fail here;
        // 16 pixels in green is enough to show any stroke.
        QVERIFY(coverage(SymbolIcon::pixmap(name, Qt::green, 16), Qt::green).hasTint);
    }

    void namesTheProgramUses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("xmark") << "xmark" << ":/icons/mdi/close.svg";
        QTest::newRow("arrow.clockwise") << "arrow.clockwise" << ":/icons/mdi/refresh.svg";
        QTest::newRow("trash") << "trash" << ":/icons/mdi/trash-can.svg";
        QTest::newRow("folder.fill") << "folder.fill" << ":/icons/mdi/folder.svg";
        QTest::newRow("magnifyingglass") << "magnifyingglass" << ":/icons/mdi/magnify.svg";
        QTest::newRow("doc.on.doc") << "doc.on.doc" << ":/icons/mdi/file-multiple.svg";
        QTest::newRow("externaldrive.fill") << "externaldrive.fill" << ":/icons/mdi/harddisk.svg";
        // The plain circle name must map to the outline drawing, not to a filled disc.
        QTest::newRow("unselected circle stays hollow") << "circle" << ":/icons/mdi/circle-outline.svg";
    }
    void namesTheProgramUses()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QVERIFY(SymbolIcon::symbolNames().contains(name));
        QCOMPARE(SymbolIcon::resourcePath(name), path);
    }

    void resourceHoldsOnlyUsedDrawingsAndTheLicence()
    {
        QSet<QString> used;
        for (const QString &name : SymbolIcon::symbolNames())
            used.insert(SymbolIcon::resourcePath(name).section(QLatin1Char('/'), -1));
        const QStringList files = QDir(QStringLiteral(":/icons/mdi")).entryList(QDir::Files);
        QSet<QString> unused(files.cbegin(), files.cend());
        unused.subtract(used);
        // The bundled folder may hold only drawings some name uses, plus these two files; adding
        // an unused drawing or dropping a used one changes this set and fails the test.
        QCOMPARE(unused, (QSet<QString>{QStringLiteral("LICENSE"), QStringLiteral("help-circle-outline.svg")}));

        QFile licence(QStringLiteral(":/icons/mdi/LICENSE"));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        // The licence file must be the real text, recognised by its mention of Apache.
        QVERIFY(licence.readAll().contains("Apache"));
    }

    void pixmapIsTintedAtRequestedSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("devicePixels");
        // Device pixels are size times ratio: 16 at 1x gives 16, 24 at 2x gives 48, and 12 at 1.5x
        // gives 18.
        QTest::newRow("xmark 16 at 1x") << "xmark" << QColor(0xda3633) << 16 << 1.0 << 16;
        QTest::newRow("folder.fill 24 at 2x") << "folder.fill" << QColor(0x58a6ff) << 24 << 2.0 << 48;
        QTest::newRow("trash 12 at 1.5x") << "trash" << QColor(0x3fb950) << 12 << 1.5 << 18;
        QTest::newRow("white checkmark 9") << "checkmark" << QColor(Qt::white) << 9 << 1.0 << 9;
        QTest::newRow("large doc.zipper 64") << "doc.zipper" << QColor(0xd29922) << 64 << 1.0 << 64;
        // An unknown name still yields a drawing of the requested size in the tint, checked by the
        // same three flags.
        QTest::newRow("unknown name draws the fallback") << "no.such.symbol" << QColor(0x8b949e) << 20 << 1.0
                                                         << 20;
    }
    void pixmapIsTintedAtRequestedSize()
    {
        QFETCH(QString, name);
        QFETCH(QColor, tint);
        QFETCH(int, size);
        QFETCH(qreal, ratio);
        QFETCH(int, devicePixels);
        const QPixmap pixmap = SymbolIcon::pixmap(name, tint, size, ratio);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), QSize(devicePixels, devicePixels));
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const Coverage seen = coverage(pixmap, tint);
        QVERIFY(seen.hasTint);
        // No opaque pixel of another colour means the whole drawing was recoloured, not just part
        // of it.
        QVERIFY(!seen.hasOtherOpaqueColour);
        // At least one transparent pixel shows the drawing does not fill its square with a solid
        // background.
        QVERIFY(seen.hasTransparent);
    }

    void unknownNamesAreNotSymbols_data()
    {
        QTest::addColumn<QString>("name");
        // Matching is exact: case, trailing spaces, the drawing's own file stem and format
        // placeholders are all not symbols.
        QTest::newRow("empty") << "";
        QTest::newRow("capitalised") << "Trash";
        QTest::newRow("trailing space") << "xmark ";
        QTest::newRow("icon file name") << "trash-can";
        QTest::newRow("placeholder characters") << "%1|%2";
    }
    void unknownNamesAreNotSymbols()
    {
        QFETCH(QString, name);
        QVERIFY(!SymbolIcon::hasSymbol(name));
        QVERIFY(SymbolIcon::resourcePath(name).isEmpty());
        QVERIFY(!SymbolIcon::symbolNames().contains(name));
        // Even for a name that is not a symbol, the pixmap is 16 by 16 and shows the tint.
        const QPixmap fallback = SymbolIcon::pixmap(name, Qt::red, 16);
        QCOMPARE(fallback.size(), QSize(16, 16));
        QVERIFY(coverage(fallback, Qt::red).hasTint);
    }

    void cacheKeepsOneDrawingPerColourSizeAndRatio()
    {
        const QPixmap first = SymbolIcon::pixmap(QStringLiteral("gearshape"), Qt::red, 14, 2.0);
        // An equal cacheKey means the second request got the same stored pixmap rather than a new
        // drawing.
        QCOMPARE(SymbolIcon::pixmap(QStringLiteral("gearshape"), Qt::red, 14, 2.0).cacheKey(), first.cacheKey());

        const QPixmap blue = SymbolIcon::pixmap(QStringLiteral("gearshape"), Qt::blue, 14, 2.0);
        QVERIFY(coverage(blue, Qt::blue).hasTint);
        // A new colour draws anew: the blue pixmap has no red pixel left over from the cached red
        // one.
        QVERIFY(!coverage(blue, Qt::red).hasTint);
        // The same name and colour at ratio 1.0 is a separate entry of 14 by 14 device pixels, not
        // the 28 by 28 drawing made for ratio 2.0.
        QCOMPARE(SymbolIcon::pixmap(QStringLiteral("gearshape"), Qt::red, 14, 1.0).size(), QSize(14, 14));
    }

    void iconDrawsAtEverySizeAndRatio()
    {
        const QColor tint(0x58a6ff);
        // The returned icon draws on demand, so it must serve sizes and ratios it was not created
        // with.
        const QIcon icon = SymbolIcon::icon(QStringLiteral("magnifyingglass"), tint);
        QVERIFY(!icon.isNull());
        const QPixmap plain = icon.pixmap(QSize(20, 20));
        QCOMPARE(plain.size(), QSize(20, 20));
        QVERIFY(coverage(plain, tint).hasTint);
        const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
        // Asking for 16 by 16 at ratio 2.0 must give 32 by 32 device pixels, drawn sharp rather
        // than scaled up.
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QVERIFY(!coverage(sharp, tint).hasOtherOpaqueColour);
    }
};

QUILLMERE_TEST(SymbolIconTest)
#include "tst_SymbolIcon.moc"
