/*
 * Builds a scratch home with one 40-day-old download and one Trash entry for each odd walk name,
 * plus one empty folder with the odd walk folder name. It then shows a Smart Cleanup view and
 * waits for the model to stop scanning. For each of three category cards it clicks the preview
 * button and waits for that listing. At the end, OddNames::walkProblem inspects the shown names
 * and the test fails with any text it returns. The fake file viewer is installed for the test's
 * span and cleared once the view is gone.
 */
#include "CleanupHome.h"
#include "FakeFileViewer.h"
#include "OddNames.h"
#include "TestRegistry.h"

#include "cleanup/CleanupCategoryCard.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "platform/FileViewer.h"

#include <QTest>
#include <QToolButton>

// Smart Cleanup over old downloads, Trash entries and an empty folder named with the walk's odd names: every
// preview it opens draws and says each name and path on one line.
class CleanupNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        CleanupHome home;
        FakeFileViewer viewer;
        FileViewer::setInstance(&viewer);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QString &name : OddNames::walkFileNames()) {
            // Each download is dated 40 days before now so it can count as old; the model's clock
            // is pinned to the same instant below.
            QVERIFY(CleanupHome::setModified(home.tree.file(QStringLiteral("Downloads/") + name, 4096),
                                             now.addDays(-40)));
            QVERIFY(!home.tree.file(QStringLiteral(".local/share/Trash/files/") + name, 100).isEmpty());
        }
        QVERIFY(!home.tree.folder(QStringLiteral("Documents/") + OddNames::walkFolderName()).isEmpty());
        home.sizes.setSize(home.trashFiles(), 8192);
        CleanupViewModel model;
        // The model judges age against the same fixed now the files were dated from, so wall time
        // cannot shift the result.
        model.setClock([now] { return now; });
        {
            // The inner scope destroys the view before the viewer instance is cleared.
            SmartCleanupView view(model);
            view.resize(1100, 700);
            view.show();
            // Waits up to 10 s for the model to stop scanning before any card is looked up.
            QVERIFY(QTest::qWaitFor([&model] { return !model.isScanning(); }, 10000));
            for (const char *id : {"old-downloads", "trash", "empty-folders"}) {
                CleanupCategoryCard *card = view.card(QString::fromLatin1(id));
                QVERIFY2(card, id);
                QTest::mouseClick(card->previewButton(), Qt::LeftButton);
                // A preview counts as loaded once its id is a key of previewFiles, so each click
                // gets its own wait.
                const auto listed = [&model, id] { return model.previewFiles().contains(QString::fromLatin1(id)); };
                QVERIFY2(QTest::qWaitFor(listed, 5000), id);
            }
            // Lets queued events run so the shown text is current before it is checked.
            QCoreApplication::processEvents();
            const QString problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        FileViewer::setInstance(nullptr);
    }
};

QUILLMERE_TEST(CleanupNamesTest)
#include "tst_CleanupNames.moc"
