/*
 * Checks, for each odd name from OddNames::addRows, that a duplicate group titled with that name
 * and its two copies' paths draw and read out on one line. Each row is compared against the same
 * row built from a plain name, so height and drawn runs can be set side by side. The row
 * delegate's sizeHint and DrawnText::runs supply the measurements. The accessible text of the
 * header and of the first copy is also checked for the shown form of the name.
 */
#include "DrawnText.h"
#include "OddNames.h"
#include "TestRegistry.h"

#include "duplicates/DuplicateListModel.h"
#include "duplicates/DuplicateListView.h"

#include <QTest>

// The Duplicate Finder draws a group's title and each copy's path on one line, a line break as a mark.
class DuplicateRowNamesTest : public QObject
{
    Q_OBJECT

private:
    // Builds one group of two copies with the same name under two folders. The fixed hash, size
    // and modification time make an odd-name group and a plain-name group differ only in the name.
    static DuplicateFileGroup groupOf(const QString &name)
    {
        DuplicateFileGroup group;
        group.id = QUuid::createUuid();
        group.hash = QString(64, u'a');
        group.size = 4096;
        for (const char *folder : {"/home/u/a/", "/home/u/b/"}) {
            DuplicateFileEntry file;
            file.id = QUuid::createUuid();
            file.name = name;
            file.path = QString::fromUtf8(folder) + name;
            file.modified = QDateTime(QDate(2026, 1, 3), QTime(12, 0));
            group.files.append(file);
        }
        return group;
    }

private Q_SLOTS:
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Two lists of one group each, so the odd rows stand where the plain ones do.
        DuplicateListModel plainModel;
        plainModel.setGroups({groupOf(OddNames::plainName())});
        DuplicateListModel model;
        model.setGroups({groupOf(name)});
        DuplicateListView plainView(&plainModel);
        DuplicateListView view(&model);
        // Three rows: the group's header at row 0 and its two copies at rows 1 and 2.
        QCOMPARE(model.rowCount(), 3);
        // The model keeps the name unchanged. Only the drawn and accessible forms use the shown
        // text.
        QCOMPARE(model.index(0).data(DuplicateListModel::TitleRole).toString(), name);
        QCOMPARE(model.fileAt(1)->path, QStringLiteral("/home/u/a/") + name);
        const QAbstractItemDelegate &delegate = *view.itemDelegate();
        // check sizes an option to the odd row's hint at a width of 900, then requires the plain
        // row to want the same height. This way an odd name that wraps or adds a line fails the
        // check.
        const auto check = [&](int row, const QStringList &expected) {
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), QSize(900, delegate.sizeHint(option, model.index(row)).height()));
            QCOMPARE(option.rect.height(), plainView.itemDelegate()->sizeHint(option, plainModel.index(row)).height());
            const QString problem
                = OddNames::lineProblem(DrawnText::runs(delegate, option, model.index(row)),
                                        DrawnText::runs(*plainView.itemDelegate(), option, plainModel.index(row)),
                                        expected);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        };
        // The header draws the shown form of the name. The first copy's row draws its full path
        // with the name in shown form.
        check(0, {shown});
        check(1, {QStringLiteral("/home/u/a/") + shown});
        const QString header = model.index(0).data(Qt::AccessibleTextRole).toString();
        // The header's accessible text must carry no control characters and must start with the
        // shown name followed by ", ".
        QVERIFY2(!OddNames::hasControl(header) && header.startsWith(shown + QStringLiteral(", ")), qPrintable(header));
        // The first copy starts out kept, so its accessible text begins with "KEEP, " and then its
        // path.
        QVERIFY(model.index(1).data(Qt::AccessibleTextRole).toString().startsWith(
            QStringLiteral("KEEP, /home/u/a/") + shown + QStringLiteral(", ")));
    }
};

QUILLMERE_TEST(DuplicateRowNamesTest)
#include "tst_DuplicateRowNames.moc"
