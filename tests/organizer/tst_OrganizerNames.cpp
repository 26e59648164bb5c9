#include "FakeFileViewer.h"
#include "OddNames.h"
#include "OrganizerHome.h"
#include "PageListing.h"
#include "TestRegistry.h"

#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizerService.h"
#include "platform/FileViewer.h"

#include <QTest>

// The Organizer over a source folder and files named with the walk's odd names, every rule sending its files into a
// folder named so too: the source, the rules' destinations, the groups and their rows draw and say each name and
// path on one line.
class OrganizerNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        OrganizerHome home;
        FakeFileViewer viewer;
        FileViewer::setInstance(&viewer);
        const QString folder = OddNames::walkFolderName();
        for (const QString &name : OddNames::walkFileNames())
            QVERIFY(!home.tree.file(folder + u'/' + name, 10).isEmpty());
        OrganizerService service;
        {
            FileOrganizerView view(service);
            view.resize(1100, 700);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            FileOrganizerModel *model = view.model();
            model->setSourceDirectory(home.path(folder));
            QVERIFY(PageListing::settled(*model));
            for (qsizetype rule = 0; rule < model->rules().size(); ++rule)
                model->setDestination(rule, home.path(QStringLiteral("sorted/") + folder));
            model->runPreview();
            QVERIFY(PageListing::settled(*model));
            QTRY_COMPARE(model->selectedCount(), qsizetype(3));
            QCoreApplication::processEvents();
            const QString problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        FileViewer::setInstance(nullptr);
    }
};

QUILLMERE_TEST(OrganizerNamesTest)
#include "tst_OrganizerNames.moc"
