/*
 * Checks that Volume::unescapeLabel decodes udev \xHH escapes, including multi-byte UTF-8, and
 * leaves broken escapes as they are. Also checks label and space lookups for missing paths.
 */
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/Volume.h"

#include <QTest>

class VolumeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unescapesUdevLabels_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << "DATA" << "DATA";
        QTest::newRow("space") << "My\\x20Disk" << "My Disk";
        QTest::newRow("slash") << "a\\x2fb" << "a/b";
        QTest::newRow("UTF-8 bytes") << "Caf\\xc3\\xa9" << QString::fromUtf8("Café");
        // "\xzz" has no hex digits and "\x2" is cut short, so both are kept literally.
        QTest::newRow("not an escape") << "a\\xzz\\x2" << "a\\xzz\\x2";
    }
    void unescapesUdevLabels()
    {
        QFETCH(QString, link);
        QFETCH(QString, label);
        QCOMPARE(Volume::unescapeLabel(link), label);
    }

    void labelOfAVolumeWithoutLinksIsEmpty()
    {
        // A by-label folder that does not exist gives an empty label. space is false for a missing
        // path and true for "/".
        QCOMPARE(Volume::label("/", "/nonexistent/by-label"), QString());
        QVERIFY(!Volume::space("/nonexistent/volume"));
        QVERIFY(Volume::space("/"));
    }
};

QUILLMERE_TEST(VolumeTest)
#include "tst_Volume.moc"
