#include "TestRegistry.h"

#include "platform/FileName.h"

#include <QTest>

class FileNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("undecodable");
        QTest::newRow("ascii") << QByteArray("report.txt") << false;
        QTest::newRow("utf-8 accents") << QByteArray("caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9") << false;
        QTest::newRow("emoji outside the BMP") << QByteArray("\xf0\x9f\x93\x81 folder") << false;
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9") << true;
        QTest::newRow("truncated sequence at end") << QByteArray("ab\xe2\x82") << true;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << true;
        QTest::newRow("encoded surrogate") << QByteArray("x\xed\xb2\x80y") << true;
        QTest::newRow("high bytes only") << QByteArray("\xff\xfe\x80") << true;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void bytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, undecodable);
        const QString name = FileName::decode(bytes);
        QCOMPARE(FileName::encode(name), bytes);
        QCOMPARE(FileName::hasUndecodableBytes(name), undecodable);
    }

    void fileUrlKeepsTheExactBytes()
    {
        const QUrl url = FileName::toFileUrl(FileName::decode(QByteArray("/tmp/caf\xe9 x%.txt")));
        QCOMPARE(url.toEncoded(), QByteArray("file:///tmp/caf%E9%20x%25.txt"));
        QCOMPARE(FileName::toFileUrl(QStringLiteral("/tmp/Café")).toLocalFile(), QStringLiteral("/tmp/Café"));
    }

    void validTextDecodesAsUtf8()
    {
        const QString text = QStringLiteral("Café 📁 \"quoted\" 100%");
        QCOMPARE(FileName::decode(text.toUtf8()), text);
        QCOMPARE(FileName::encode(text), text.toUtf8());
    }
};

QUILLMERE_TEST(FileNameTest)
#include "tst_FileName.moc"
