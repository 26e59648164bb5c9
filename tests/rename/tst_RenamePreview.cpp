/*
 * Table-driven tests of RenamePreview::compute, which takes rules, the listed names, their NFC
 * forms, the excluded set and a fixed date string. The first test checks each pair's new name, the
 * changed count and which rules had no effect. The second checks the refusal warning and that each
 * pair's refusal agrees with FileSystemService::checkName. The third splits no-effect rules from
 * those whose matches an earlier rule already took. Expected names are compared after NFC, so
 * spellings that differ only in composition count as equal.
 */
#include "RenameTestRules.h"
#include "TestRegistry.h"

#include "foundation/FileSystemService.h"
#include "rename/RenamePreview.h"
#include "rename/RenameText.h"

#include <QTest>

namespace {

using Type = RenameRule::RuleType;
using namespace RenameTestRules;

} // namespace

class RenamePreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preview_data()
    {
        QTest::addColumn<QList<RenameRule>>("rules");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("renamed");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("noEffect"); // positions of the rules in the set

        // The excluded b.txt still gets its computed name and keeps slot 002, but only a and c are
        // counted, giving 2.
        QTest::newRow("excluded keeps its number")
            << QList<RenameRule>{sequential()} << QStringList{"a.txt", "b.txt", "c.txt"} << QStringList{"b.txt"}
            << QStringList{"afile_001.txt", "bfile_002.txt", "cfile_003.txt"} << 2 << QList<int>{};
        // The first rule turns IMG_1 into Photo_1, leaving no IMG for the second, so only position
        // 1 is listed.
        QTest::newRow("a later rule finds nothing left")
            << QList<RenameRule>{findReplace("IMG", "Photo"), findReplace("IMG", "Image")}
            << QStringList{"IMG_1.jpg", "IMG_2.jpg"} << QStringList{} << QStringList{"Photo_1.jpg", "Photo_2.jpg"} << 2
            << QList<int>{1};
        QTest::newRow("no name matches") << QList<RenameRule>{findReplace("IMG", "Photo"), findReplace("IMG", "Image")}
                                         << QStringList{"a.jpg"} << QStringList{} << QStringList{"a.jpg"} << 0
                                         << QList<int>{0, 1};
        QTest::newRow("numbers already in place")
            << QList<RenameRule>{sequential(1, 3, true)} << QStringList{"file_001.txt", "file_002.txt"} << QStringList{}
            << QStringList{"file_001.txt", "file_002.txt"} << 0 << QList<int>{0};
        // With no names, positions 1 to 3 are listed but the default-made FindReplace at position
        // 0 is not.
        QTest::newRow("empty listing") << QList<RenameRule>{RenameRule::make(Type::FindReplace), findReplace("x", ""),
                                                            sequential(), RenameRule::make(Type::DatePrefix)}
                                       << QStringList{} << QStringList{} << QStringList{} << 0 << QList<int>{1, 2, 3};
        // b's pair shows B, yet excluded pairs are not counted, so the count is 0.
        QTest::newRow("changes only excluded names")
            << QList<RenameRule>{findReplace("b", "B")} << QStringList{"a", "b"} << QStringList{"b"}
            << QStringList{"a", "B"} << 0 << QList<int>{};
        QTest::newRow("into itself") << QList<RenameRule>{findReplace("a", "a")} << QStringList{"a"} << QStringList{}
                                     << QStringList{"a"} << 0 << QList<int>{0};
        // The name is decomposed, but its composed form holds the precomposed é, which the rule
        // replaces with the decomposed spelling; under NFC the result equals the original, so
        // count 0 and the rule is listed.
        QTest::newRow("equivalent spelling is unchanged")
            << QList<RenameRule>{findReplace(QStringLiteral("\u00e9"), QStringLiteral("e\u0301"))}
            << QStringList{QStringLiteral("cafe\u0301")} << QStringList{} << QStringList{QStringLiteral("caf\u00e9")}
            << 0 << QList<int>{0};
        // No rules means no pair changes and no ids are reported.
        QTest::newRow("empty chain") << QList<RenameRule>{} << QStringList{"a"} << QStringList{} << QStringList{"a"}
                                     << 0 << QList<int>{};
    }
    void preview()
    {
        QFETCH(QList<RenameRule>, rules);
        QFETCH(QStringList, names);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, renamed);
        QFETCH(int, count);
        QFETCH(QList<int>, noEffect);

        QStringList composed;
        for (const QString &name : names)
            composed << RenameText::nfc(name);
        const RenamePreview preview = RenamePreview::compute(
            rules, names, composed, QSet<QString>(excluded.begin(), excluded.end()), QStringLiteral("2026-04-16"));
        QStringList actual;
        for (const RenamePair &pair : preview.pairs)
            actual << RenameText::nfc(pair.renamed);
        QCOMPARE(actual, renamed);
        // Pairs follow the input order one to one, each keeping the raw, uncomposed original.
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(preview.pairs.at(i).original, names.at(i));
        QCOMPARE(preview.changedCount, qsizetype(count));
        QSet<QUuid> expected;
        for (int position : noEffect)
            expected.insert(rules.at(position).id);
        QCOMPARE(preview.noEffectRuleIDs, expected);
    }

    // A new name no file can have is warned of before the run: how many, and why when they share the reason; an
    // excluded one is not.
    void namesThatCannotBeUsedAreWarnedOf_data()
    {
        QTest::addColumn<QList<RenameRule>>("rules");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("warning");
        // "a.txt" becomes 502 n's plus ".txt", 506 bytes.
        const QString long502 = QString(502, u'n');
        QTest::newRow("a name of 502 bytes") << QList<RenameRule>{findReplace("a", long502)} << QStringList{}
                                             << "1 new name can't be used. A name is longer than 255 bytes.";
        // 251 n's plus ".txt" is exactly 255 bytes, which still fits.
        QTest::newRow("255 bytes fit") << QList<RenameRule>{findReplace("a", QString(251, u'n'))} << QStringList{}
                                       << QString();
        // Each é is two bytes in UTF-8, so 128 of them plus ".txt" make 260 bytes from only 132
        // characters.
        QTest::newRow("too long in two bytes a letter")
            << QList<RenameRule>{findReplace("a", QString(128, QChar(0x00e9)))} << QStringList{}
            << "1 new name can't be used. A name is longer than 255 bytes.";
        QTest::newRow("a name that leaves the folder")
            << QList<RenameRule>{findReplace("b", "../b")} << QStringList{}
            << "1 new name can't be used. A new name is empty, \".\" or \"..\", or holds \"/\".";
        // a.txt becomes too long and b becomes empty; with two different reasons, the warning
        // joins them in one sentence.
        QTest::newRow("two reasons") << QList<RenameRule>{findReplace("a", long502), findReplace("b", "")}
                                     << QStringList{}
                                     << "2 new names can't be used: each is longer than 255 bytes, empty, \".\" or "
                                        "\"..\", or holds \"/\".";
        // The too-long name belongs to an excluded file, so no warning is given.
        QTest::newRow("excluded") << QList<RenameRule>{findReplace("a", long502)} << QStringList{"a.txt"} << QString();
    }
    void namesThatCannotBeUsedAreWarnedOf()
    {
        QFETCH(QList<RenameRule>, rules);
        QFETCH(QStringList, excluded);
        QFETCH(QString, warning);
        // Plain ASCII names are already NFC, so the same list serves as both the names and their
        // composed forms.
        const QStringList names{"a.txt", "b"};
        const RenamePreview preview = RenamePreview::compute(
            rules, names, names, QSet<QString>(excluded.begin(), excluded.end()), QStringLiteral("2026-04-16"));
        QCOMPARE(preview.refusalText(), warning);
        // The loop also runs over excluded pairs, so such a pair still carries its refusal even
        // though the warning text leaves it out.
        for (const RenamePair &pair : preview.pairs)
            QCOMPARE(pair.refusal != FailureCauses::Cause::None,
                     FileSystemService::checkName(pair.renamed).has_value());
    }

    void noEffectCause_data()
    {
        QTest::addColumn<QList<RenameRule>>("rules");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("noEffect");
        QTest::addColumn<QList<int>>("handledEarlier");

        QTest::newRow("a first rule matching nothing")
            << QList<RenameRule>{findReplace("zzz", "q")} << QStringList{"IMG_1.jpg"} << QList<int>{0} << QList<int>{};
        // Rule 0 took every IMG match, so rule 1 is both no-effect and handled earlier; rule 2
        // never matched anything, so it is only no-effect.
        QTest::newRow("an earlier rule took the matches")
            << QList<RenameRule>{findReplace("IMG", "Photo"), findReplace("IMG", "Image"), findReplace("zzz", "q")}
            << QStringList{"IMG_1.jpg", "notes.txt"} << QList<int>{1, 2} << QList<int>{1};
        // Neither rule changes a name, but no earlier rule took the sequential rule's work, so
        // handledEarlier stays empty.
        QTest::newRow("numbers already in place after a rule")
            << QList<RenameRule>{findReplace("zzz", "y"), sequential(1, 3, true)}
            << QStringList{"file_001.txt", "file_002.txt"} << QList<int>{0, 1} << QList<int>{};
        // With no names, both rules lack effect, and the second is not counted as handled earlier
        // even though it shares the first's pattern.
        QTest::newRow("empty listing") << QList<RenameRule>{findReplace("a", "b"), findReplace("a", "c")}
                                       << QStringList{} << QList<int>{0, 1} << QList<int>{};
    }
    void noEffectCause()
    {
        QFETCH(QList<RenameRule>, rules);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, noEffect);
        QFETCH(QList<int>, handledEarlier);

        QStringList composed;
        for (const QString &name : names)
            composed << RenameText::nfc(name);
        const RenamePreview preview = RenamePreview::compute(rules, names, composed, {}, QStringLiteral("2026-04-16"));
        // Turns row positions into the set of those rules' ids, matching the QUuid sets the
        // preview reports.
        const auto ids = [&rules](const QList<int> &positions) {
            QSet<QUuid> set;
            for (int position : positions)
                set.insert(rules.at(position).id);
            return set;
        };
        QCOMPARE(preview.noEffectRuleIDs, ids(noEffect));
        QCOMPARE(preview.handledEarlierRuleIDs, ids(handledEarlier));
    }
};

QUILLMERE_TEST(RenamePreviewTest)
#include "tst_RenamePreview.moc"
