/*
 * Each data row from OddNames::addRows gives a raw name and the text expected on screen for it. A
 * plain entry and an entry with that name, both 2048 bytes in the same folder, go into a
 * CleanupFileListModel. The test checks that the model keeps the raw path, then draws both rows
 * through the view's delegate at a 700-pixel width. The odd row must be as tall as the plain one.
 * OddNames::lineProblem compares both rows' drawn runs against the expected name and path, and the
 * accessible text must read the shown forms with the formatted size.
 */
#include "DrawnText.h"
#include "OddNames.h"
#include "TestRegistry.h"

#include "cleanup/CleanupFileListModel.h"
#include "cleanup/CleanupFileListView.h"
#include "foundation/FormatBytes.h"

#include <QTest>

// A Smart Cleanup preview row draws a name holding a line break, and its path, on one line each.
class CleanupRowNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString folder = QStringLiteral("/home/u/Downloads/");
        CleanupPreviewEntry plain;
        plain.name = OddNames::plainName();
        plain.bytes = 2048;
        plain.path = folder + plain.name;
        // A copy of the plain entry, so the two rows differ only in name and path.
        CleanupPreviewEntry odd = plain;
        odd.name = name;
        odd.path = folder + name;
        CleanupFileListModel model;
        model.setContents({plain, odd}, 2, {});
        CleanupFileListView view(&model);
        // The stored path keeps the raw name; only what is drawn and said uses the shown form.
        QCOMPARE(model.pathAt(1), folder + name);

        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 700, CleanupFileListView::RowHeight);
        const QAbstractItemDelegate &delegate = *view.itemDelegate();
        // Equal heights mean the line break in the name added no line to the row.
        QCOMPARE(delegate.sizeHint(option, model.index(1)).height(), delegate.sizeHint(option, model.index(0)).height());
        // The plain row's runs are the baseline the odd row is measured against.
        const QString problem = OddNames::lineProblem(DrawnText::runs(delegate, option, model.index(1)),
                                                      DrawnText::runs(delegate, option, model.index(0)),
                                                      {shown, folder + shown});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(model.index(1).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("%1, %2, %3, not selected").arg(shown, folder + shown, formatBytes(2048)));
    }
};

QUILLMERE_TEST(CleanupRowNamesTest)
#include "tst_CleanupRowNames.moc"
