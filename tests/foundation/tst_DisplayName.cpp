/*
 * Checks that DisplayName::of turns line breaks, tabs and other control characters into single
 * visible marks and leaves every other character as it is. Each data row also checks that the
 * output keeps the input's length and that applying of a second time changes nothing. A separate
 * test checks that a name needing no change comes back as the same shared string data.
 */
#include "TestRegistry.h"

#include "foundation/DisplayName.h"

#include <QTest>

class DisplayNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Line feed, vertical tab, form feed and the Unicode line and paragraph separators share one
    // mark, while carriage return and tab each get their own; escape, delete and C1 controls
    // become the replacement character, and "\r\n" gives two marks, one for each character.
    void of_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("notes.txt") << QStringLiteral("notes.txt");
        QTest::newRow("line feed") << QStringLiteral("two\nlines.txt") << QStringLiteral("two\u23CElines.txt");
        QTest::newRow("only a line feed") << QStringLiteral("\n") << QStringLiteral("\u23CE");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\u21B5b");
        QTest::newRow("carriage return line feed") << QStringLiteral("a\r\nb") << QStringLiteral("a\u21B5\u23CEb");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\u21E5b");
        QTest::newRow("vertical tab and form feed") << QStringLiteral("a\vb\fc") << QStringLiteral("a\u23CEb\u23CEc");
        QTest::newRow("unicode line breaks")
            << QStringLiteral("a\u2028b\u2029c\u0085d") << QStringLiteral("a\u23CEb\u23CEc\u23CEd");
        QTest::newRow("escape and delete") << QStringLiteral("a\x1b[0m\x7f") << QStringLiteral("a\uFFFD[0m\uFFFD");
        QTest::newRow("other C1 control") << QStringLiteral("a\u009bb") << QStringLiteral("a\uFFFDb");
        QTest::newRow("path") << QStringLiteral("/home/u/two\nlines/x") << QStringLiteral("/home/u/two\u23CElines/x");
        QTest::newRow("right to left") << QStringLiteral("\u0645\u0644\u0641.txt") << QStringLiteral("\u0645\u0644\u0641.txt");
        QTest::newRow("emoji and no-break space")
            << QStringLiteral("\U0001F4F7\u00a0photo") << QStringLiteral("\U0001F4F7\u00a0photo");
        QTest::newRow("decomposed accent") << QStringLiteral("Cafe\u0301") << QStringLiteral("Cafe\u0301");
        // A null string must come back null or empty, not as a mark.
        QTest::newRow("empty") << QString() << QString();
    }
    void of()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(DisplayName::of(name), shown);
        // Same length: a mark stands for one character, so the form is as long as the name.
        QCOMPARE(DisplayName::of(name).size(), name.size());
        // The marks are not control characters themselves, so a second pass over the output leaves
        // it unchanged.
        QCOMPARE(DisplayName::of(shown), shown);
    }

    // Equal constData pointers show that of hands back the same implicitly shared QString rather
    // than building a copy when no character needs replacing.
    void plainNamesAreNotCopied()
    {
        const QString name = QStringLiteral("report.pdf");
        QCOMPARE(DisplayName::of(name).constData(), name.constData());
    }
};

QUILLMERE_TEST(DisplayNameTest)
#include "tst_DisplayName.moc"
