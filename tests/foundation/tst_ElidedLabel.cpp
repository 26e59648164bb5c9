#include "DrawnText.h"
#include "OddNames.h"
#include "TestRegistry.h"

#include "foundation/ElidedLabel.h"

#include <QTest>

// The one-line label every page shows names and paths in: a name with a line break draws on one line with a mark,
// at its full width and cut short, and its tip and spoken name say it so; text() keeps the real name.
class ElidedLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString folder = QStringLiteral("/home/u/");
        ElidedLabel plain(folder + OddNames::plainName(), Qt::ElideMiddle);
        ElidedLabel odd(folder + name, Qt::ElideMiddle);
        QCOMPARE(odd.text(), folder + name);
        QCOMPARE(odd.toolTip(), folder + shown);
        QCOMPARE(odd.accessibleName(), folder + shown);
        QCOMPARE(odd.sizeHint().height(), plain.sizeHint().height());
        plain.resize(plain.sizeHint());
        odd.resize(odd.sizeHint());
        QString problem = OddNames::lineProblem(DrawnText::runs(&odd), DrawnText::runs(&plain), {folder + shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("whole: ") + problem));

        // Cut in the middle, it still draws one line and no control character.
        plain.resize(60, plain.height());
        odd.resize(60, odd.height());
        problem = OddNames::lineProblem(DrawnText::runs(&odd), DrawnText::runs(&plain), {});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("cut: ") + problem));
    }
};

QUILLMERE_TEST(ElidedLabelTest)
#include "tst_ElidedLabel.moc"
