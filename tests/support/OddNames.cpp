#include "OddNames.h"

#include <QTest>

namespace OddNames {

QString plainName()
{
    return QStringLiteral("plain_x.txt");
}

void addRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << QStringLiteral("two\nlines_x.txt") << QStringLiteral("two\u23CElines_x.txt");
    QTest::newRow("carriage return") << QStringLiteral("two\rlines_x.txt") << QStringLiteral("two\u21B5lines_x.txt");
    QTest::newRow("carriage return line feed")
        << QStringLiteral("two\r\nlines_x.txt") << QStringLiteral("two\u21B5\u23CElines_x.txt");
    QTest::newRow("tab") << QStringLiteral("a\tb_x.txt") << QStringLiteral("a\u21E5b_x.txt");
    QTest::newRow("only a line feed") << QStringLiteral("\n") << QStringLiteral("\u23CE");
    QTest::newRow("trailing line feed") << QStringLiteral("notes_x.txt\n") << QStringLiteral("notes_x.txt\u23CE");
    QTest::newRow("other control") << QStringLiteral("bell\a_x.txt") << QStringLiteral("bell\uFFFD_x.txt");
    QTest::newRow("unicode line separator")
        << QStringLiteral("two\u2028lines_x.txt") << QStringLiteral("two\u23CElines_x.txt");
    QTest::newRow("right to left") << QStringLiteral("\u0645\u0644\u0641_x.txt")
                                   << QStringLiteral("\u0645\u0644\u0641_x.txt");
    QTest::newRow("emoji") << QStringLiteral("\U0001F4F7 photo_x.txt") << QStringLiteral("\U0001F4F7 photo_x.txt");
}

// A row may lay a name that starts right to left out as a right-to-left line; its runs then stand in
// another order from left to right.
static bool isRightToLeft(const QString &text)
{
    for (const QChar c : text) {
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    }
    return false;
}

static bool holdsEveryCharacter(QString line, const QString &text)
{
    for (const QChar c : text) {
        const qsizetype at = line.indexOf(c);
        if (at < 0)
            return false;
        line.remove(at, 1);
    }
    return true;
}

bool hasControl(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

QString lineProblem(const QList<DrawnText::Run> &runs, const QList<DrawnText::Run> &plainRuns,
                    const QStringList &expected)
{
    const QStringList lines = DrawnText::lines(runs);
    const QStringList plainLines = DrawnText::lines(plainRuns);
    const QString drawn = QStringLiteral(" (drew: \"%1\")").arg(lines.join(QStringLiteral("\" / \"")));
    if (lines.size() > plainLines.size())
        return QStringLiteral("%1 lines, a plain name draws %2").arg(lines.size()).arg(plainLines.size()) + drawn;
    for (const DrawnText::Run &run : runs) {
        if (hasControl(run.text))
            return QStringLiteral("a control character drawn as it is") + drawn;
    }
    for (const QString &text : expected) {
        bool found = false;
        for (const QString &line : lines)
            found = found || line.contains(text) || (isRightToLeft(text) && holdsEveryCharacter(line, text));
        if (!found)
            return QStringLiteral("\"%1\" is not on one line").arg(text) + drawn;
    }
    return {};
}

} // namespace OddNames
