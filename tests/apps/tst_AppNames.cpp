/*
 * Adds one app per odd file name from OddNames to a RemovalFixture, shows an AppManagerView over
 * the fixture's service, and uses OddNames::walkProblem to check the expected texts in the list,
 * the detail pane, the uninstall sheet and the failure banner. The FileViewer instance is set to a
 * FakeFileViewer for the test and reset to null once the view is gone.
 */
#include "FakeFileViewer.h"
#include "OddNames.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "platform/FileViewer.h"

#include <QTest>

#include <memory>

// The App Manager over apps named with the walk's odd names, each with data folders named after it: the list, the
// detail pane, the uninstall sheet and the result banner draw and say each name and path on one line.
class AppNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        RemovalFixture fixture;
        FakeFileViewer viewer;
        FileViewer::setInstance(&viewer);
        const QStringList names = OddNames::walkFileNames();
        // The shown names are cut to the count of file names, so each index pairs one file name
        // with its shown form.
        const QStringList shown = OddNames::walkShownNames().mid(0, names.size());
        // Each app gets a size one less than the one before (3000, 2999, ...), so no two sizes are
        // equal.
        qint64 size = 3000;
        for (const QString &name : names)
            QVERIFY(!fixture.addApp(name, size--, {10, 20}).isEmpty());
        {
            // The view lives in an inner scope, so it is destroyed before the viewer instance is
            // reset.
            AppManagerView view(nullptr, fixture.service);
            view.resize(1100, 700);
            view.show();
            QVERIFY(QTest::qWaitFor([&fixture] { return !fixture.service.isLoading(); }, 10000));
            QCOMPARE(fixture.service.apps().size(), names.size());
            AppManagerController &controller = view.controller();
            const RealInstalledApp first = *fixture.appNamed(names.first());
            controller.selectApp(first.id);
            QCoreApplication::processEvents();
            QString problem = OddNames::walkProblem(shown);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the list and the pane:\n") + problem));

            controller.openUninstallSheet();
            QTRY_VERIFY(view.sheet() && view.sheet()->isVisible());
            // The sheet's text is expected as "Uninstall " followed by the shown name and a
            // question mark.
            problem = OddNames::walkProblem({QStringLiteral("Uninstall ") + shown.first() + u'?'});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the sheet:\n") + problem));
            controller.closeUninstallSheet();
            QTRY_VERIFY(!view.sheet());

            // The failure carries the app's path, built from the odd name, in its message; the
            // banner check covers only its title.
            controller.reportFailure(names.first(), QStringLiteral("Couldn't move %1 to the Trash").arg(first.path));
            QVERIFY(view.banner()->isVisible());
            problem = OddNames::walkProblem({QStringLiteral("Failed: ") + shown.first()});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the banner:\n") + problem));
        }
        FileViewer::setInstance(nullptr);
    }
};

QUILLMERE_TEST(AppNamesTest)
#include "tst_AppNames.moc"
