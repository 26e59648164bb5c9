#include "RenameTestRules.h"
#include "TestRegistry.h"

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

        QTest::newRow("excluded keeps its number")
                << QList<RenameRule>{sequential()} << QStringList{"a.txt", "b.txt", "c.txt"} << QStringList{"b.txt"}
                << QStringList{"afile_001.txt", "bfile_002.txt", "cfile_003.txt"} << 2 << QList<int>{};
        QTest::newRow("a later rule finds nothing left")
                << QList<RenameRule>{findReplace("IMG", "Photo"), findReplace("IMG", "Image")}
                << QStringList{"IMG_1.jpg", "IMG_2.jpg"} << QStringList{} << QStringList{"Photo_1.jpg", "Photo_2.jpg"}
                << 2 << QList<int>{1};
        QTest::newRow("no name matches") << QList<RenameRule>{findReplace("IMG", "Photo"), findReplace("IMG", "Image")}
                                         << QStringList{"a.jpg"} << QStringList{} << QStringList{"a.jpg"} << 0
                                         << QList<int>{0, 1};
        QTest::newRow("numbers already in place")
                << QList<RenameRule>{sequential(1, 3, true)} << QStringList{"file_001.txt", "file_002.txt"}
                << QStringList{} << QStringList{"file_001.txt", "file_002.txt"} << 0 << QList<int>{0};
        QTest::newRow("empty listing") << QList<RenameRule>{RenameRule::make(Type::FindReplace), findReplace("x", ""),
                sequential(), RenameRule::make(Type::DatePrefix)}
                                       << QStringList{} << QStringList{} << QStringList{} << 0 << QList<int>{1, 2, 3};
        QTest::newRow("changes only excluded names")
                << QList<RenameRule>{findReplace("b", "B")} << QStringList{"a", "b"} << QStringList{"b"}
                << QStringList{"a", "B"} << 0 << QList<int>{};
        QTest::newRow("into itself") << QList<RenameRule>{findReplace("a", "a")} << QStringList{"a"} << QStringList{}
                                     << QStringList{"a"} << 0 << QList<int>{0};
        QTest::newRow("equivalent spelling is unchanged")
                << QList<RenameRule>{findReplace(QStringLiteral("\u00e9"), QStringLiteral("e\u0301"))}
                << QStringList{QStringLiteral("cafe\u0301")} << QStringList{}
                << QStringList{QStringLiteral("caf\u00e9")} << 0 << QList<int>{0};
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
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(preview.pairs.at(i).original, names.at(i));
        QCOMPARE(preview.changedCount, qsizetype(count));
        QSet<QUuid> expected;
        for (int position : noEffect)
            expected.insert(rules.at(position).id);
        QCOMPARE(preview.noEffectRuleIDs, expected);
    }

    void noEffectCause_data()
    {
        QTest::addColumn<QList<RenameRule>>("rules");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("noEffect");
        QTest::addColumn<QList<int>>("handledEarlier");

        QTest::newRow("a first rule matching nothing")
                << QList<RenameRule>{findReplace("zzz", "q")} << QStringList{"IMG_1.jpg"} << QList<int>{0}
                << QList<int>{};
        QTest::newRow("an earlier rule took the matches")
                << QList<RenameRule>{findReplace("IMG", "Photo"), findReplace("IMG", "Image"), findReplace("zzz", "q")}
                << QStringList{"IMG_1.jpg", "notes.txt"} << QList<int>{1, 2} << QList<int>{1};
        QTest::newRow("numbers already in place after a rule")
                << QList<RenameRule>{findReplace("zzz", "y"), sequential(1, 3, true)}
                << QStringList{"file_001.txt", "file_002.txt"} << QList<int>{0, 1} << QList<int>{};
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
