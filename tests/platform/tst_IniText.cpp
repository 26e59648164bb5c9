#include "TestRegistry.h"

#include "platform/IniText.h"
#include "platform/StreamedVariant.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The program reads settings text itself, so that Qt never opens a settings file: what it reads is exactly what
// QSettings reads from a file holding the same text, whatever forms a hand edit or QSettings itself wrote.
class IniTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTextAsQSettingsDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("groups, comments and blank lines")
            << QByteArray("\xef\xbb\xbf; mine\n[General]\na=1\n\n[Window] ; main\r\nsize = 1280 ; wide\r\n# note\n");
        QTest::newRow("a value continued on the next line") << QByteArray("[General]\nlong=first \\\n  second\nz=1\n");
        QTest::newRow("a value continued at the end") << QByteArray("path=one\\\n");
        QTest::newRow("a backslash at the very end") << QByteArray("k=1\\");
        QTest::newRow("a value quoted over two lines") << QByteArray("note=\"two\nlines\"\nz=1\n");
        QTest::newRow("a quote left open") << QByteArray("k=\"open\nj=2\n");
        QTest::newRow("text after a group's header") << QByteArray("[grp] trailing text\nk=1\n[two]k=1\nm=2\n");
        QTest::newRow("a header left open") << QByteArray("[g\nk=1\n");
        QTest::newRow("a key of [General] holding a slash")
            << QByteArray("[FileBrowser]\nShowHidden=false\n[General]\nFileBrowser\\ShowHidden=true\n");
        QTest::newRow("a group twice") << QByteArray("[a]\nk=1\n[b]\nk=2\n[a]\nj=3\nk=4\n");
        QTest::newRow("[%General] and [general]") << QByteArray("[%General]\nk=1\n[general]\nj=2\n");
        QTest::newRow("escaped group names") << QByteArray("[a%2Fb]\nk=1\n[c\\d]\nk=2\n[%U00e9t%C3%A9]\nk=3\n");
        QTest::newRow("keys of both cases") << QByteArray("A=1\na=2\n");
        QTest::newRow("escapes") << QByteArray("a=\\x1F600z\nb=\\x41\\102C\nc=a\\qb\nd=x\\x\ne=\\\nf=ab\\x4\ng=a\\ \n");
        QTest::newRow("lists and spaces")
            << QByteArray("k= a , b ,\"c \" , d\\t \nl=  spaced  \nm=\"  q  \"  \nn=\"a\\\"b\"\no=,\np=\"a,b\"\n");
        QTest::newRow("UTF-8 across quotes and bad bytes") << QByteArray("k=\xc3\"\"\xa9\nj=\xff\xfe odd\ncaf\xe9=1\n");
        QTest::newRow("what @ stands for")
            << QByteArray("a=@Rect(1 2 3 4)\nb=@Size(1  2)\nc=@Invalid()\nd=@@x\ne=@x, @@y\nf=@@x, @@y\ng=@String(s)\n"
                          "h=@ByteArray(\xc3\xa9)\ni=@Point(5 6)\nj=@Rect(1 2)3 4)\nk=@\nl=@Rect(1 2 3 4\n");
        QTest::newRow("keys that are looked up otherwise") << QByteArray("=v\na//b=1\na/b=2\n\\x=1\na\\=1\ny/=3\n");
        QTest::newRow("a comment ending a value") << QByteArray("k=v ; c\nj=\"v ; c\"\n");
        QTest::newRow("blanks between a byte order mark and a key")
            << QByteArray("\xef\xbb\xbf \tkey=1\nnext=2\n[g]\nk=3\n");
        QTest::newRow("two byte order marks") << QByteArray("\xef\xbb\xbf\xef\xbb\xbfkey=1\n");
        QTest::newRow("a key looked up as the empty one") << QByteArray("%2F=1\n=2\n\\=3\n");
    }
    void readsTextAsQSettingsDoes()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(IniText::values(text), qtValues(text));
    }

    // What QSettings itself writes reads back as it was written: streamed values, byte arrays, lists, escapes.
    void readsWhatQSettingsWrites()
    {
        const QVariantMap written{
            {QStringLiteral("date"), QDate(2024, 2, 29)},
            {QStringLiteral("time"), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7), Qt::UTC)},
            {QStringLiteral("bytes"), QByteArray("\x00\x01,\"\\\n\xff", 8)},
            {QStringLiteral("list"), QStringList{QString(), QStringLiteral("a, b"), QStringLiteral("@c")}},
            {QStringLiteral("text"), QStringLiteral(" lead, \"quoted\"; tab\t\nGröße 😀 ")},
            {QStringLiteral("rect"), QRect(1, 2, 3, 4)},
            {QStringLiteral("group/key with spaces"), QStringLiteral("=")},
            {QStringLiteral("General/k"), QStringLiteral("%General")},
        };
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("written.ini"));
        {
            QSettings settings(path, QSettings::IniFormat);
            for (auto value = written.cbegin(); value != written.cend(); ++value)
                settings.setValue(value.key(), value.value());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QVariantMap read = IniText::values(file.readAll());
        QCOMPARE(read, written);
    }

    // A streamed value is read only as deep as MostDepth and only where the counts it gives fit the bytes it holds:
    // thirty thousand lists in one another, which QDataStream reads by calling itself for each, or a list that says
    // it holds four billion items, which it reserves room for, are read without a crash. Too deep is no value, and
    // said; a count that cannot hold is read as Qt would read it, an empty list. The other keys read as QSettings
    // reads them.
    void aValueThatCannotBeReadBoundedIsNoneAndSaid_data()
    {
        QTest::addColumn<QByteArray>("streamed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("why");
        // QSettings itself reads it, and is compared with.
        QTest::addColumn<bool>("qtReads");
        const QByteArray list("\\0\\0\\0\\t\\0\\0\\0\\x1");
        const QByteArray map("\\0\\0\\0\\b\\0\\0\\0\\x1\\0\\0\\0\\0");
        const QByteArray variant("\\0\\0\\0)");
        const QByteArray text("\\0\\0\\0\\n\\0\\0\\0\\0");
        const QString deep = QStringLiteral("it is nested more than %1 levels deep").arg(StreamedVariant::MostDepth);
        QTest::newRow("30,000 lists in one another") << list.repeated(30000) + text << QVariant() << deep << false;
        QTest::newRow("30,000 maps in one another") << map.repeated(30000) + text << QVariant() << deep << false;
        QTest::newRow("30,000 variants in one another")
            << variant.repeated(30000) + text << QVariant() << deep << false;
        QTest::newRow("lists as deep as may be read") << list.repeated(StreamedVariant::MostDepth) + text
                                                      << nested(StreamedVariant::MostDepth) << QString() << true;
        QTest::newRow("a list that says it holds 4 billion items")
            << QByteArray("\\0\\0\\0\\t\\xff\\xff\\xff\\xff") << QVariant(QVariantList()) << QString() << false;
        QTest::newRow("a list of text that says it holds 4 billion items")
            << QByteArray("\\0\\0\\0\\v\\xff\\xff\\xff\\xff") << QVariant(QStringList()) << QString() << false;
        QTest::newRow("an easing curve") << QByteArray("\\0\\0\\0\\x1d\\0") << QVariant()
                                         << QStringLiteral("it holds a value of type QEasingCurve, which Quillmere "
                                                           "does not read")
                                         << false;
        QTest::newRow("a list that says it holds more than it does")
            << QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x3") + text << QVariant(QVariantList()) << QString() << true;
    }
    void aValueThatCannotBeReadBoundedIsNoneAndSaid()
    {
        QFETCH(QByteArray, streamed);
        QFETCH(QVariant, value);
        QFETCH(QString, why);
        QFETCH(bool, qtReads);
        const QByteArray text = "[General]\nbefore=1\nvalue=@Variant(" + streamed + ")\nafter=2\n";
        const IniText::Read read = IniText::read(text);
        QCOMPARE(read.values.value(QStringLiteral("value")), value);
        QCOMPARE(read.unreadable.value(QStringLiteral("value")), why);
        QCOMPARE(read.unreadable.size(), why.isEmpty() ? 0 : 1);
        if (qtReads)
            QCOMPARE(read.values, qtValues(text));
        QCOMPARE(read.values.value(QStringLiteral("before")), QVariant(QStringLiteral("1")));
        QCOMPARE(read.values.value(QStringLiteral("after")), QVariant(QStringLiteral("2")));
    }

private:
    // depth lists in one another, the innermost holding an empty text.
    static QVariant nested(int depth)
    {
        QVariant value = QString(QLatin1String(""));
        for (int i = 0; i < depth; ++i)
            value = QVariantList{value};
        return value;
    }

    // The values QSettings reads from a file holding text, under a name it has not read before.
    QVariantMap qtValues(const QByteArray &text)
    {
        const QString path = m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {{QStringLiteral("not written"), true}};
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        QVariantMap values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
        return values;
    }

    QTemporaryDir m_folder;
    int m_files = 0;
};

QUILLMERE_TEST(IniTextTest)
#include "tst_IniText.moc"
