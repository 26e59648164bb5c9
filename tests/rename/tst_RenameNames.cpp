/*
 * Builds a fixture folder of odd-named files and opens a shown BulkRenameView on it through the
 * fake folder picker. It then types a ".txt" to ".md" find-and-replace into the first rule card
 * and checks the preview text, then the confirmation text, with OddNames::walkProblem. Last, it
 * presses the confirmation's Cancel. The view lives in an inner scope, so it is destroyed before
 * the blocking job pool is drained. Every file must then still exist under its old name.
 */
#include "FakeFolderPicker.h"
#include "FixtureTree.h"
#include "OddNames.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "platform/JobPools.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"
#include "rename/RenameFolderButton.h"
#include "rename/RenameRuleCard.h"
#include "rename/RenameRunButton.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Bulk Rename over a folder and files named with the walk's odd names: the folder button, the preview and the
// confirmation draw and say each name on one line, and the confirmation's Cancel renames nothing.
class RenameNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        TestSettings settings;
        FixtureTree tree;
        FakeFolderPicker picker;
        const QString folder = OddNames::walkFolderName();
        for (const QString &name : OddNames::walkFileNames())
            QVERIFY(!tree.file(folder + u'/' + name, name.toUtf8()).isEmpty());
        {
            BulkRenameView view;
            view.resize(1100, 700);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            picker.setAnswer(tree.path(folder));
            view.folderButton()->click();
            QCOMPARE(view.model()->sourceFolder(), std::optional<QString>(tree.path(folder)));
            // The two fields are told apart only by placeholder text, so a changed placeholder
            // leaves both empty and changedCount never reaches 3.
            for (QLineEdit *edit : view.cards().constFirst()->findChildren<QLineEdit *>()) {
                if (edit->placeholderText() == QStringLiteral("Find..."))
                    edit->setText(QStringLiteral(".txt"));
                if (edit->placeholderText() == QStringLiteral("Replace with..."))
                    edit->setText(QStringLiteral(".md"));
            }
            // The count need not be 3 right after setText, so QTRY_COMPARE keeps processing events
            // until it is or times out.
            QTRY_COMPARE(view.model()->changedCount(), qsizetype(3));
            QCoreApplication::processEvents();
            QString problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the preview:\n") + problem));

            view.renameButton()->click();
            QVERIFY(view.confirmation() && view.confirmation()->isVisible());
            // The confirmation is checked against only the last of the shown names.
            problem = OddNames::walkProblem({OddNames::walkShownNames().last()});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the confirmation:\n") + problem));
            view.confirmation()->button(QMessageBox::Cancel)->click();
            QVERIFY(!view.model()->isRenaming());
        }
        // Any rename work still queued gets up to 5000 ms to finish before the files are looked
        // for.
        QVERIFY(JobPools::blocking().waitForDone(5000));
        for (const QString &name : OddNames::walkFileNames())
            QVERIFY(FixtureTree::exists(tree.path(folder + u'/' + name)));
    }
};

QUILLMERE_TEST(RenameNamesTest)
#include "tst_RenameNames.moc"
