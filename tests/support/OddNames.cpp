/*
 * Supplies odd file names for row tests and whole-page walks, and checks what was drawn or spoken
 * for them. Row tests take their data table from addRows and judge each row's drawn runs with
 * lineProblem, measured against the runs of a plain name. A page walk plants the walk names;
 * walkProblem then gathers every visible text through shownTexts and looks for a walk name left
 * raw or split apart, and for each required display form.
 */
#include "OddNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace OddNames {

QString plainName()
{
    return QStringLiteral("plain_x.txt");
}

void addRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Line feed, carriage return and tab each get a symbol of their own in the shown form, and a
    // CR LF pair shows both symbols.
    QTest::newRow("line feed") << QStringLiteral("two\nlines_x.txt") << QStringLiteral("two\u23CElines_x.txt");
    QTest::newRow("carriage return") << QStringLiteral("two\rlines_x.txt") << QStringLiteral("two\u21B5lines_x.txt");
    QTest::newRow("carriage return line feed")
        << QStringLiteral("two\r\nlines_x.txt") << QStringLiteral("two\u21B5\u23CElines_x.txt");
    QTest::newRow("tab") << QStringLiteral("a\tb_x.txt") << QStringLiteral("a\u21E5b_x.txt");
    QTest::newRow("only a line feed") << QStringLiteral("\n") << QStringLiteral("\u23CE");
    QTest::newRow("trailing line feed") << QStringLiteral("notes_x.txt\n") << QStringLiteral("notes_x.txt\u23CE");
    // Any other control character is shown as the replacement character U+FFFD.
    QTest::newRow("other control") << QStringLiteral("bell\a_x.txt") << QStringLiteral("bell\uFFFD_x.txt");
    // U+2028 breaks a line just as a line feed does, so it shows the same symbol.
    QTest::newRow("unicode line separator")
        << QStringLiteral("two\u2028lines_x.txt") << QStringLiteral("two\u23CElines_x.txt");
    // Names without control characters must be shown unchanged.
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
        // Each match is removed, so a repeated character must occur as often in the line: "aa"
        // needs two a's.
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
        // Covers C0 controls, DEL, the C1 range, and the Unicode line and paragraph separators.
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
    // More lines than the plain name's row means the name broke the line; the same number or fewer
    // passes.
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

QStringList walkFileNames()
{
    return {QStringLiteral("line\nfeed.txt"), QStringLiteral("carriage\rreturn.txt"), QStringLiteral("tab\tname.txt")};
}

QString walkFolderName()
{
    return QStringLiteral("big\nfolder\r\tX");
}

QStringList walkShownNames()
{
    return {QStringLiteral("line\u23CEfeed.txt"), QStringLiteral("carriage\u21B5return.txt"),
            QStringLiteral("tab\u21E5name.txt"), QStringLiteral("big\u23CEfolder\u21B5\u21E5X")};
}

namespace {

// The two sides of every control character in the walk names: shown with nothing, blanks or a line break
// between them, the name was drawn broken.
const QList<QRegularExpression> &brokenForms()
{
    static const QList<QRegularExpression> forms = [] {
        QList<QRegularExpression> list;
        const QList<std::pair<const char *, const char *>> sides{
            {"line", "feed"}, {"carriage", "return"}, {"tab", "name"}, {"big", "folder"}, {"folder", "X"}};
        for (const auto &[before, after] : sides) {
            // Matches the two words with only whitespace or control characters between them, so
            // "line feed", "linefeed" and "line\nfeed" all match, while the shown form with its
            // symbol between them does not.
            list.append(QRegularExpression(QStringLiteral("%1[\\s\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]*%2")
                                               .arg(QLatin1String(before), QLatin1String(after)),
                                           QRegularExpression::UseUnicodePropertiesOption));
        }
        return list;
    }();
    return forms;
}

QString describe(const QWidget *widget)
{
    QString where = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        where += u'#' + widget->objectName();
    return where;
}

void addText(QList<ShownText> &texts, const QString &where, const QString &text)
{
    if (!text.isEmpty())
        texts.append({where, text});
}

void addModelTexts(QList<ShownText> &texts, const QString &where, const QAbstractItemModel *model)
{
    // Only the first 500 rows are read, which bounds the cost on large listings.
    constexpr int MostRows = 500;
    for (int row = 0; row < std::min(model->rowCount(), MostRows); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString at = where + QStringLiteral(" row %1").arg(row);
            addText(texts, at + QStringLiteral(" tooltip"), index.data(Qt::ToolTipRole).toString());
            addText(texts, at + QStringLiteral(" description"), index.data(Qt::AccessibleDescriptionRole).toString());
            // A screen reader reads the shown text where the row says nothing of its own.
            const QVariant spoken = index.data(Qt::AccessibleTextRole);
            addText(texts, at + QStringLiteral(" spoken"),
                    spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString());
        }
    }
}

void addWidgetTexts(QList<ShownText> &texts, QWidget *widget)
{
    const QString where = describe(widget);
    // Only top-level windows have a title collected.
    if (widget->isWindow())
        addText(texts, where + QStringLiteral(" title"), widget->windowTitle());
    addText(texts, where + QStringLiteral(" tooltip"), widget->toolTip());
    addText(texts, where + QStringLiteral(" status tip"), widget->statusTip());
    if (const QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget)) {
        addText(texts, where + QStringLiteral(" name"), face->text(QAccessible::Name));
        addText(texts, where + QStringLiteral(" description"), face->text(QAccessible::Description));
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model())
        addModelTexts(texts, where, view->model());
}

} // namespace

QList<ShownText> shownTexts()
{
    QList<ShownText> texts;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        addWidgetTexts(texts, window);
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // isVisibleTo(window) skips widgets that are hidden themselves or sit under a hidden
            // parent, even though the window itself is shown.
            if (widget->isVisibleTo(window))
                addWidgetTexts(texts, widget);
        }
        const QList<DrawnText::Run> runs = DrawnText::runs(window);
        for (const DrawnText::Run &run : runs) {
            if (hasControl(run.text))
                texts.append({describe(window) + QStringLiteral(" drew a control character"), run.text});
        }
        // The whole window's drawn lines form one more text, so a broken form split across runs
        // can still be found.
        addText(texts, describe(window) + QStringLiteral(" drew"), DrawnText::lines(runs).join(u'\n'));
    }
    return texts;
}

QString walkProblem(const QStringList &mustShow)
{
    const QList<ShownText> texts = shownTexts();
    QStringList problems;
    for (const ShownText &shown : texts) {
        // at is where the quoted excerpt starts: 0 for a drawn control character, otherwise the
        // first broken form's match, otherwise -1, meaning no problem.
        qsizetype at = shown.where.endsWith(QStringLiteral("control character")) ? 0 : -1;
        for (const QRegularExpression &form : brokenForms()) {
            // Only the first form that matches sets at; later forms still run but are ignored.
            if (const QRegularExpressionMatch match = form.match(shown.text); at < 0 && match.hasMatch())
                at = match.capturedStart();
        }
        if (at >= 0)
            problems.append(shown.where + QStringLiteral(": \"") + shown.text.mid(std::max<qsizetype>(0, at - 80), 200)
                            + u'"');
    }
    for (const QString &name : mustShow) {
        // Each required display form must appear as a substring of at least one collected text.
        const bool found = std::any_of(texts.cbegin(), texts.cend(),
                                       [&name](const ShownText &shown) { return shown.text.contains(name); });
        if (!found)
            problems.append(QStringLiteral("no text shows \"%1\"").arg(name));
    }
    return problems.join(u'\n');
}

} // namespace OddNames
