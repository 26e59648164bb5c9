/*
 * Builds a model holding one plain and one odd result, then asks SearchResultDelegate to draw both
 * rows. DrawnText captures what the delegate paints, and OddNames judges the odd row against the
 * plain one and against the expected shown forms of the name and path.
 */
#include "DrawnText.h"
#include "OddNames.h"
#include "TestRegistry.h"

#include "browser/SearchResultDelegate.h"
#include "browser/SearchResultsModel.h"
#include "browser/SearchRowLayout.h"

#include <QTest>

// A Search result row draws a name holding a line break, and its path, on one line each with a mark.
class SearchRowNamesTest : public QObject
{
    Q_OBJECT

private:
    // Gives each result a fresh id so the two rows in a test never share one.
    static SearchResult resultOf(const QString &name)
    {
        SearchResult result;
        result.id = QUuid::createUuid();
        result.name = name;
        result.path = QStringLiteral("/home/u/") + name;
        result.size = 100;
        result.modified = QDateTime::currentDateTime();
        result.ext = QStringLiteral("txt");
        return result;
    }

private Q_SLOTS:
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        SearchResultsModel model;
        model.setResults({resultOf(OddNames::plainName()), resultOf(name)});
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex plain = model.index(0);
        const QModelIndex odd = model.index(1);
        // The path and result roles keep the raw name; only what is drawn and spoken uses the
        // shown form.
        QCOMPARE(odd.data(SearchResultsModel::PathRole).toString(), QStringLiteral("/home/u/") + name);
        QCOMPARE(odd.data(SearchResultsModel::ResultRole).value<SearchResult>().name, name);

        SearchResultDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 1000, SearchRowLayout::RowHeight);
        // A line break in the name must not make the odd row taller than the plain one.
        QCOMPARE(delegate.sizeHint(option, odd).height(), delegate.sizeHint(option, plain).height());
        // lineProblem returns an empty string when the odd row draws the expected name and path on
        // one line each, as the plain row does; otherwise it returns a message that QVERIFY2
        // prints.
        const QString problem = OddNames::lineProblem(DrawnText::runs(delegate, option, odd),
                                                      DrawnText::runs(delegate, option, plain),
                                                      {shown, QStringLiteral("/home/u/") + shown});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(odd.data(Qt::AccessibleTextRole).toString(), shown);
        QCOMPARE(odd.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("/home/u/") + shown);
    }
};

QUILLMERE_TEST(SearchRowNamesTest)
#include "tst_SearchRowNames.moc"
