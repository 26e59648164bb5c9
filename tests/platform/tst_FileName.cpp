/*
 * Checks that FileName turns any byte string a file system may hold into a QString and back
 * without loss. Each data row is decoded, encoded again and compared with its input, and the row's
 * flag says whether hasUndecodableBytes should report bytes that are not valid UTF-8. A generated
 * test sends thousands of random names through the same round trip. It keeps a hash from each
 * decoded name to its bytes, so two byte strings that decode to one name fail the test. The last
 * tests cover file URLs and plain valid text.
 */
#include "TestRegistry.h"

#include "platform/FileName.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

class FileNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows marked undecodable hold bytes that are not valid UTF-8. The empty row and a row with a
    // leading byte-order mark count as valid text.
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
        QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbfreport.txt") << false;
        QTest::newRow("byte-order mark after an escape") << QByteArray("\xff\xef\xbb\xbf") << true;
    }
    void bytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, undecodable);
        const QString name = FileName::decode(bytes);
        // The round trip must hold for every row, valid or not, so decoding never loses or changes
        // a byte.
        QCOMPARE(FileName::encode(name), bytes);
        QCOMPARE(FileName::hasUndecodableBytes(name), undecodable);
    }

    void decodingIsOneToOneOnGeneratedNames()
    {
        // Pieces that trip decoders up: marks, overlong forms, encoded surrogates, stray continuations.
        const QList<QByteArray> pieces{"a", "/", "\xef\xbb\xbf", "\xc0\xaf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf",
                                       "\xed\xa0\x80", "\xed\xbf\xbf", "\xed\xb2\x80", "\x80", "\xbf",
                                       "\xf4\x90\x80\x80", "\xf0\x9f\x93\x81", "\xc3\xa9", "\xff", "\xe2\x82",
                                       "\xef\xbf\xbd", "\xef\xbf\xbe", QByteArray(1, '\0')};
        // A fixed seed makes every run draw the same 4000 names, so a failure repeats.
        QRandomGenerator random(20261214);
        QHash<QString, QByteArray> seen;
        for (int n = 0; n < 4000; ++n) {
            QByteArray bytes;
            // bounded(1, 7) excludes 7, so each name is built from 1 to 6 parts.
            const int count = random.bounded(1, 7);
            for (int k = 0; k < count; ++k) {
                // About one part in five is a single random byte and the rest come from the list,
                // so names mix the tricky sequences with arbitrary bytes.
                if (random.bounded(5) == 0)
                    bytes.append(char(random.bounded(256)));
                else
                    bytes.append(pieces.at(random.bounded(int(pieces.size()))));
            }
            const QString name = FileName::decode(bytes);
            QCOMPARE(FileName::encode(name), bytes);
            // If this decoded name was seen before, its bytes must match. Two byte strings sharing
            // one QString would leave encode unable to give both back.
            const auto known = seen.constFind(name);
            if (known != seen.constEnd())
                QCOMPARE(*known, bytes);
            seen.insert(name, bytes);
        }
        // A byte-order mark is kept as part of the name rather than dropped, so a name with one
        // and the same name without stay distinct.
        QVERIFY(FileName::decode(QByteArray("\xef\xbb\xbfreport.txt")) != FileName::decode(QByteArray("report.txt")));
    }

    void fileUrlKeepsTheExactBytes()
    {
        // The decoded name holds a byte that is not UTF-8. The URL must carry that exact byte
        // percent-encoded, along with the escaped space and percent sign.
        const QUrl url = FileName::toFileUrl(FileName::decode(QByteArray("/tmp/caf\xe9 x%.txt")));
        QCOMPARE(url.toEncoded(), QByteArray("file:///tmp/caf%E9%20x%25.txt"));
        // A valid name goes to a URL and comes back as the same local path.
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
