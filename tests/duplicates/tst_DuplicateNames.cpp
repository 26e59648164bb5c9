/*
 * Checks that every name the Duplicate Finder window shows stays on one line, using copies that
 * carry the walk's odd names. It writes each odd name twice, once under the odd folder and once
 * under "other", and scans both folders with an ignore rule naming the odd folder. The view then
 * shows the groups and settings, and after that the deletion confirmation. A fake trash and a fake
 * file viewer stand in for the desktop, and the viewer is removed again once the view is gone.
 */
#include "FakeFileViewer.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "OddNames.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateService.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"

#include <QMessageBox>
#include <QTest>

#include <memory>

// The Duplicate Finder over copies named with the walk's odd names, scanning and ignoring folders named so: its
// rows, scan folders, ignore chips and confirmation draw and say each name on one line.
class DuplicateNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        FixtureTree home;
        FixtureTree outside;
        ScopedEnvironment environment;
        TestSettings settings;
        FakeTrash trash;
        FakeFileViewer viewer;
        // HOME points at the fixture tree, and the four XDG variables are unset so that any
        // location derived from them falls back under that home.
        environment.set("HOME", FileName::encode(home.root()));
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.set(name, std::nullopt);
        // The trash folder lives in the second tree, outside the scanned home.
        trash.setTrashFolder(outside.path(QStringLiteral("trash")));
        FileViewer::setInstance(&viewer);
        const QString folder = OddNames::walkFolderName();
        // Each name gets its own fill byte, starting at 'a'. A name's two copies are equal to each
        // other but differ from every other name's copies, so each name forms its own group.
        char fill = 'a';
        for (const QString &name : OddNames::walkFileNames()) {
            QVERIFY(!home.file(folder + u'/' + name, QByteArray(1000, fill)).isEmpty());
            QVERIFY(!home.file(QStringLiteral("other/") + name, QByteArray(1000, fill)).isEmpty());
            ++fill;
        }
        DuplicateService service;
        // A minimum of 1 byte admits the 1000-byte copies.
        service.setMinFileSize(1);
        service.setScanPaths({home.path(folder), home.path(QStringLiteral("other"))});
        // The ignore rule names the odd folder, so the settings panel shows that name as an ignore
        // chip.
        service.setIgnorePaths({home.path(QStringLiteral("other/") + folder)});
        {
            DuplicateFinderView view(service);
            view.resize(1100, 700);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            service.startScan();
            // Waits up to 20000 ms for the scan to finish.
            QVERIFY(QTest::qWaitFor([&service] { return !service.isScanning(); }, 20000));
            QCOMPARE(service.groups().size(), 3);
            QCoreApplication::processEvents();
            // The settings panel must be visible so its scan folders and ignore chips are on
            // screen when the shown text is walked.
            QVERIFY(view.isSettingsShown());
            // An empty problem string means every expected name was found drawn correctly.
            QString problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the groups and settings:\n") + problem));

            view.requestDeletion();
            QTRY_VERIFY(view.confirmation() && view.confirmation()->isVisible());
            // The confirmation dialog is walked with no expected names given.
            problem = OddNames::walkProblem({});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the confirmation:\n") + problem));
            // The dialog is closed before the view's scope ends.
            view.confirmation()->close();
        }
        // The fake viewer is a local, so the instance is cleared before it goes out of scope.
        FileViewer::setInstance(nullptr);
    }
};

QUILLMERE_TEST(DuplicateNamesTest)
#include "tst_DuplicateNames.moc"
