/*
 * Checks the byte formatter, the hex colour parser and the chart palette against fixed expected
 * outputs. Each data table feeds its check through QFETCH. The locale check changes the
 * process-wide LC_NUMERIC and puts it back before comparing.
 */
#include "TestRegistry.h"

#include "foundation/Color.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"

#include <QTest>

#include <clocale>
#include <limits>

class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatBytes_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Zero alone prints with no decimal. Other values under ten units keep one decimal, so 1
        // gives 1.0 B while 512 gives 512 B.
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("one byte") << qint64(1) << "1.0 B";
        QTest::newRow("five bytes") << qint64(5) << "5.0 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 10239 is 9.999 KB. The decimal is kept because the value is under ten, and rounding then
        // gives 10.0.
        QTest::newRow("just under ten KB") << qint64(10239) << "10.0 KB";
        QTest::newRow("ten KB") << qint64(10240) << "10 KB";
        QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
        // Units step by 1024: 5000000000 / 1024³ ≈ 4.66, shown as 4.7 GB.
        QTest::newRow("5 GB decimal") << qint64(5000000000) << "4.7 GB";
        QTest::newRow("250 GB decimal") << qint64(250000000000) << "233 GB";
        QTest::newRow("2 TB decimal") << qint64(2000000000000) << "1.8 TB";
        // TB is the last unit, so 2⁵⁰ bytes stays 1024 TB and the qint64 limits give ±8388608 TB.
        QTest::newRow("past the table") << qint64(1125899906842624) << "1024 TB";
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << "8388608 TB";
        QTest::newRow("negative") << qint64(-1536) << "-1.5 KB";
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-8388608 TB";
    }
    void formatBytes()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(::formatBytes(count), text);
    }

    void formatBytesIgnoresTheLocale()
    {
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma is installed");
        const QString text = ::formatBytes(1536);
        // The locale is restored before QCOMPARE, because QCOMPARE returns on failure and would
        // otherwise leave the comma locale set for later tests.
        std::setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(text, QStringLiteral("1.5 KB"));
    }

    void colorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("six digits") << "58a6ff" << QColor(0x58, 0xa6, 0xff, 255);
        QTest::newRow("number sign") << "#58a6ff" << QColor(0x58, 0xa6, 0xff, 255);
        QTest::newRow("upper case") << "58A6FF" << QColor(0x58, 0xa6, 0xff, 255);
        // Eight digits put alpha first: 80 is the alpha and 58a6ff the colour.
        QTest::newRow("eight digits") << "8058a6ff" << QColor(0x58, 0xa6, 0xff, 0x80);
        // Lengths other than six or eight, and text with no hex digits, give opaque black.
        QTest::newRow("three digits") << "fff" << QColor(0, 0, 0, 255);
        QTest::newRow("seven digits") << "1234567" << QColor(0, 0, 0, 255);
        QTest::newRow("empty") << "" << QColor(0, 0, 0, 255);
        QTest::newRow("no hex digits") << "zzzzzz" << QColor(0, 0, 0, 255);
        // Six-character text is read as a number and split into red, green and blue bytes: 0x12ab
        // gives 00 12 ab, and 12345z gives 01 23 45.
        QTest::newRow("0x prefix") << "0x12ab" << QColor(0, 0x12, 0xab, 255);
        QTest::newRow("last character not hex") << "12345z" << QColor(0x01, 0x23, 0x45, 255);
    }
    void colorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(Color::fromHex(text).rgba(), color.rgba());
    }

    void chartPaletteRepeatsAfterEight()
    {
        QCOMPARE(Theme::chartPalette().size(), 8);
        // Index 8 wraps around to the same colour as blue().
        QCOMPARE(Theme::chartColor(8), Theme::blue());
        QCOMPARE(Theme::chartColor(7), Theme::textMuted());
        QCOMPARE(Theme::background(), QColor(0x0d, 0x11, 0x17));
    }
};

QUILLMERE_TEST(ThemeTest)
#include "tst_Theme.moc"
