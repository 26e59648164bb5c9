/*
 * Checks single rename rules against a table of names, then a few properties outside the table.
 * Each row of apply_data gives a rule, a name, an index and the expected name, and apply runs that
 * rule with a fixed date text so the date-prefix row gives the same name on any day. The
 * find-and-replace rows pin down that matching runs on composed text while code points outside a
 * match stay as the name had them. The other slots bound huge padding, check which rules count as
 * having no input, chain two numbering rules through RenamePreview, and fix the code-point sort
 * order.
 */
#include "RenameTestRules.h"
#include "TestRegistry.h"

#include "rename/RenamePreview.h"
#include "rename/RenameRule.h"
#include "rename/RenameText.h"

#include <QTest>

#include <limits>

namespace {

using Type = RenameRule::RuleType;
using namespace RenameTestRules;

// The name "Café.txt" written with a plain e followed by a combining acute accent; the sorting
// slot checks that RenameText::same treats it as equal to the composed spelling.
const QString Decomposed = QStringLiteral("Cafe\u0301.txt");

} // namespace

class RenameRuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void apply_data()
    {
        QTest::addColumn<RenameRule>("rule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();

        // Every occurrence is replaced, not only the first: all three a's of banana go.
        QTest::newRow("find deletes") << findReplace("a", "") << "banana.txt" << 0LL << "bnn.txt";
        QTest::newRow("find is case-sensitive") << findReplace("a", "") << "PLUM.txt" << 0LL << "PLUM.txt";
        // The find text is literal; read as a pattern, the dot would match every character.
        QTest::newRow("find dot as plain text") << findReplace(".", "_") << "a.b.c" << 0LL << "a_b_c";
        // Matches are taken left to right without overlap: the first two a's become b and the
        // third has no partner, giving "ba".
        QTest::newRow("find no overlap") << findReplace("aa", "b") << "aaa" << 0LL << "ba";
        QTest::newRow("find empty") << findReplace("", "x") << "name.txt" << 0LL << "name.txt";
        // The composed é in the find text meets the e plus accent in the name, and both code
        // points of the match go.
        QTest::newRow("find composed in decomposed")
                << findReplace(QStringLiteral("\u00e9"), "e") << Decomposed << 0LL << "Cafe.txt";
        // Matched on composed text; outside the matches the name keeps its own code points.
        QTest::newRow("decomposed letter outside the match kept")
                << findReplace("_x", "_y") << QStringLiteral("Cafe\u0301_x.txt") << 0LL
                << QStringLiteral("Cafe\u0301_y.txt");
        QTest::newRow("composed letter outside the match kept")
                << findReplace("_x", "_y") << QStringLiteral("Caf\u00e9_x.txt") << 0LL
                << QStringLiteral("Caf\u00e9_y.txt");
        // Both spellings in one name match the composed find text, and each is replaced whole.
        QTest::newRow("match covers the decomposed letter")
                << findReplace(QStringLiteral("\u00e9"), "E") << QStringLiteral("Cafe\u0301_e\u0301.txt") << 0LL
                << QStringLiteral("CafE_E.txt");
        QTest::newRow("decomposed find in a composed name")
                << findReplace(QStringLiteral("e\u0301"), "E") << QStringLiteral("Caf\u00e9.txt") << 0LL
                << QStringLiteral("CafE.txt");
        QTest::newRow("match next to decomposed letters")
                << findReplace("f", "ff") << QStringLiteral("Cafe\u0301 e\u0301") << 0LL
                << QStringLiteral("Caffe\u0301 e\u0301");
        // The a with ogonek and acute composes to the precomposed a-with-ogonek followed by the
        // acute; the match takes only the acute, and the expected name shows the rest of that run
        // written in its composed form.
        QTest::newRow("match ending inside a composed character takes all of it")
                << findReplace(QStringLiteral("\u0301"), "") << QStringLiteral("Xa\u0328\u0301_x") << 0LL
                << QStringLiteral("X\u0105_x");
        QTest::newRow("decomposed hangul syllable kept")
                << findReplace("_x", "_y") << QStringLiteral("\u1100\u1161_x") << 0LL
                << QStringLiteral("\u1100\u1161_y");
        QTest::newRow("decomposed hangul syllable with a final consonant kept")
                << findReplace("_x", "_y") << QStringLiteral("\u1100\u1161\u11a8\u1100\u1161_x") << 0LL
                << QStringLiteral("\u1100\u1161\u11a8\u1100\u1161_y");
        // The searched syllable composes from the first three jamo of the name; they become k,
        // while the next two jamo, outside the match, stay decomposed.
        QTest::newRow("match on a decomposed hangul syllable")
                << findReplace(QStringLiteral("\uac01"), "k") << QStringLiteral("\u1100\u1161\u11a8\u1100\u1161_x")
                << 0LL << QStringLiteral("k\u1100\u1161_x");
        QTest::newRow("decomposed match is case-sensitive")
                << findReplace(QStringLiteral("CAFE\u0301"), "x") << QStringLiteral("Cafe\u0301_x.txt") << 0LL
                << QStringLiteral("Cafe\u0301_x.txt");
        QTest::newRow("no match leaves a decomposed name as it is")
                << findReplace("zz", "y") << QStringLiteral("Cafe\u0301_x.txt") << 0LL
                << QStringLiteral("Cafe\u0301_x.txt");
        // The replacement is not normalized: its e and accent stay two code points.
        QTest::newRow("replacement inserted as typed")
                << findReplace("_x", QStringLiteral("_e\u0301")) << QStringLiteral("Caf\u00e9_x") << 0LL
                << QStringLiteral("Caf\u00e9_e\u0301");
        QTest::newRow("prefix") << withText(Type::AddPrefix, "new_") << "a" << 0LL << "new_a";
        // The suffix goes before the last dot only.
        QTest::newRow("suffix before extension")
                << withText(Type::AddSuffix, "_old") << "report.final.pdf" << 0LL << "report.final_old.pdf";
        QTest::newRow("suffix on folder")
                << withText(Type::AddSuffix, "_old") << "Photos.2024" << 0LL << "Photos_old.2024";
        QTest::newRow("suffix without extension")
                << withText(Type::AddSuffix, "_old") << "Makefile" << 0LL << "Makefile_old";
        // A name whose only dot comes first has no extension, so the suffix goes at the end; the
        // next row treats a trailing dot the same way.
        QTest::newRow("suffix leading dot") << withText(Type::AddSuffix, "_old") << ".profile" << 0LL << ".profile_old";
        QTest::newRow("suffix trailing dot") << withText(Type::AddSuffix, "_old") << "notes." << 0LL << "notes._old";
        // The default numbering rule appends file_ and index plus one, padded to three digits; at
        // index 1233 the number 1234 is wider than the padding and is kept whole.
        QTest::newRow("sequential") << sequential() << "photo.jpg" << 0LL << "photofile_001.jpg";
        QTest::newRow("sequential grows") << sequential() << "photo.jpg" << 1233LL << "photofile_1234.jpg";
        QTest::newRow("sequential no extension") << sequential() << "notes" << 4LL << "notesfile_005";
        // With the third argument set, the number replaces the stem instead of following it; the
        // extension stays.
        QTest::newRow("sequential whole") << sequential(1, 3, true) << "photo.jpg" << 0LL << "file_001.jpg";
        // A padding of zero or below adds no zeros.
        QTest::newRow("sequential pad 0") << sequential(7, 0) << "a" << 0LL << "afile_7";
        QTest::newRow("sequential pad negative") << sequential(7, -4) << "a" << 0LL << "afile_7";
        // The minus sign counts in the width: -5 padded to three is "-05".
        QTest::newRow("sequential negative") << sequential(-5, 3) << "a" << 0LL << "afile_-05";
        QTest::newRow("sequential smallest") << sequential(min, 0) << "a" << 0LL << "afile_-9223372036854775808";
        // The largest start plus index 1 overflows, and the rule then leaves the name unchanged.
        QTest::newRow("sequential overflow unchanged") << sequential(max, 3) << "a.txt" << 1LL << "a.txt";
        QTest::newRow("sequential largest") << sequential(max, 3) << "a" << 0LL << "afile_9223372036854775807";
        QTest::newRow("extension") << withText(Type::ChangeExtension, "txt") << "photo.jpeg" << 0LL << "photo.txt";
        QTest::newRow("extension last only")
                << withText(Type::ChangeExtension, "txt") << "archive.tar.gz" << 0LL << "archive.tar.txt";
        QTest::newRow("extension added") << withText(Type::ChangeExtension, "txt") << "README" << 0LL << "README.txt";
        // The extension text is used as typed, so a leading dot gives two dots.
        QTest::newRow("extension as typed")
                << withText(Type::ChangeExtension, ".txt") << "photo.jpg" << 0LL << "photo..txt";
        QTest::newRow("extension empty") << withText(Type::ChangeExtension, "") << "photo.jpg" << 0LL << "photo.jpg";
        QTest::newRow("date prefix") << RenameRule::make(Type::DatePrefix) << "notes.txt" << 0LL
                                     << "2026-04-16_notes.txt";
    }
    void apply()
    {
        QFETCH(RenameRule, rule);
        QFETCH(QString, name);
        QFETCH(qint64, index);
        QFETCH(QString, expected);
        // The date text is built from a fixed date and handed to apply, which takes it as a
        // parameter.
        QCOMPARE(rule.apply(name, index, RenameRule::dateText(QDate(2026, 4, 16))), expected);
    }

    void hugePaddingStaysBounded()
    {
        // A padding of a trillion digits is capped: the name is "a", "file_" and 255 characters of
        // number, still ending in the digit 1.
        const QString name = sequential(1, 1000000000000LL).apply("a", 0, QString());
        QCOMPARE(name.size(), 1 + 5 + 255);
        QVERIFY(name.endsWith(u'1'));
        // The cap includes the sign: -5 becomes 255 characters that start with the minus and
        // zeros.
        QCOMPARE(RenameRule::numberText(-5, 0, 1000000000000LL)->size(), 255);
        QVERIFY(RenameRule::numberText(-5, 0, 1000000000000LL)->startsWith("-00"));
    }

    void inputEmptiness()
    {
        // A find-and-replace rule with no text counts as empty, while a single space of prefix is
        // input; numbering and date rules need no text at all.
        QVERIFY(RenameRule::make(Type::FindReplace).isInputEmpty());
        QVERIFY(!withText(Type::AddPrefix, " ").isInputEmpty());
        QVERIFY(!RenameRule::make(Type::Sequential).isInputEmpty());
        QVERIFY(!RenameRule::make(Type::DatePrefix).isInputEmpty());
        // Each type's title maps back to that type, and a differently written title maps to none.
        for (Type type : RenameRule::allTypes())
            QCOMPARE(RenameRule::typeFromTitle(RenameRule::title(type)), type);
        QVERIFY(!RenameRule::typeFromTitle("find & replace"));
    }

    void twoSequentialRulesBothNumber()
    {
        // The second numbering rule works on the first one's output with the same index, so each
        // adds its own file_001 before the extension.
        const QList<RenameRule> rules{sequential(), sequential()};
        const RenamePreview preview = RenamePreview::compute(rules, {"a.txt"}, {"a.txt"}, {}, QString());
        QCOMPARE(preview.pairs.at(0).renamed, QStringLiteral("afile_001file_001.txt"));
    }

    void listingOrderIsByComposedCodePoints()
    {
        QStringList names{"b", "a", "B", QStringLiteral("\U0001F600"), QStringLiteral("\uFF21"), "file2", "file10"};
        // Order is by code point with no case folding and no numeric runs: B before a, file10
        // before file2. The full-width A (U+FF21) sorts before the emoji (U+1F600), although the
        // emoji's first UTF-16 unit is lower, so the order does not follow UTF-16 units.
        std::sort(names.begin(), names.end(), RenameText::codePointLess);
        QCOMPARE(names,
                (QStringList{
                        "B", "a", "b", "file10", "file2", QStringLiteral("\uFF21"), QStringLiteral("\U0001F600")}));
        // Comparison after composition makes the two spellings equal, but letter case still
        // counts.
        QVERIFY(RenameText::same(Decomposed, QStringLiteral("Caf\u00e9.txt")));
        QVERIFY(!RenameText::same("a", "A"));
    }
};

QUILLMERE_TEST(RenameRuleTest)
#include "tst_RenameRule.moc"
