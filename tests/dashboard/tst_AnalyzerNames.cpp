/*
 * Builds a fixture folder where every name from OddNames appears twice, once at the top and once
 * inside one subfolder. It runs DiskService's analyzer scan over that folder and then opens
 * DiskAnalyzerView on the result. The shown text is checked at three points: the root level, the
 * level reached by drilling into the subfolder, and the alert raised when a move to the Trash
 * fails. At the end the test resets the process-wide state it changed: the FileViewer instance,
 * the blocking job pool and FileSystemService's cancel flag.
 */
#include "FakeFileViewer.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "OddNames.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "dashboard/DiskAnalyzerView.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

// The Disk Analyzer over a folder holding the walk's odd names: its crumbs, rows, map and the alert of a refused
// move draw and say each name on one line.
class AnalyzerNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        constexpr int Timeout = 10000;
        FixtureTree tree;
        TestSettings settings;
        FakeFileViewer viewer;
        FakeTrash trash;
        FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
        DiskService disk;
        const QString folder = OddNames::walkFolderName();
        // Each name gets half the previous size, 40000, 20000, 10000 and so on, so no two files
        // are the same size.
        int size = 40000;
        for (const QString &name : OddNames::walkFileNames()) {
            // FixtureTree::file returns an empty path when it cannot create the file, so an empty
            // result stops the test here.
            QVERIFY(!tree.file(QStringLiteral("root/") + name, size).isEmpty());
            QVERIFY(!tree.file(QStringLiteral("root/") + folder + u'/' + name, size).isEmpty());
            size /= 2;
        }
        // The FDA service's lambda reports every path as Listable, so folder access never changes
        // what the scan sees.
        disk.setAccessService(&fda);
        disk.setAnalyzerScanPath(tree.path(QStringLiteral("root")));
        // The fake viewer stands in for the real one until it is cleared after the view is gone.
        FileViewer::setInstance(&viewer);
        disk.scanAnalyzer(tree.path(QStringLiteral("root")), true);
        // The scan runs off the GUI thread, so the test polls for up to 10 s until a root exists
        // and no scan is running.
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value() && !disk.isScanningAnalyzer(), Timeout);
        {
            // The view lives in its own block so it is destroyed before the scan is cancelled and
            // the globals are reset.
            DiskAnalyzerView view(disk, fda);
            view.resize(1100, 700);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningAnalyzer() && view.isShowingMap(), Timeout);
            // An empty string from walkProblem means every shown name passed, and a non-empty one
            // becomes the failure message.
            QString problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the root:\n") + problem));

            std::optional<FileEntry> inner;
            // Keeps the last child whose name equals the subfolder's, so a missing subfolder
            // leaves the optional empty and the next check fails.
            for (const FileEntry &child : view.sortedChildren())
                inner = child.name == folder ? std::optional<FileEntry>(child) : inner;
            QVERIFY(inner);
            view.drillInto(*inner);
            // Drilling loads the level asynchronously, so the test waits until the current entry
            // is the subfolder.
            QTRY_VERIFY_WITH_TIMEOUT(view.currentEntry() && view.currentEntry()->path == inner->path, Timeout);
            // Lets queued layout and repaint events run before the shown texts are read again.
            QCoreApplication::processEvents();
            problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the folder:\n") + problem));

            const FileEntry first = view.sortedChildren().first();
            // The fake Trash fails with EACCES and a message that contains the row's path, so the
            // alert shows that path.
            trash.setFailure(EACCES, QStringLiteral("Couldn't move %1 to the Trash").arg(first.path));
            QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
            view.moveToTrash(first);
            QVERIFY(finished.wait(Timeout));
            QVERIFY(view.alert() && view.alert()->isVisible());
            // The alert holds only one path, so only the first of the shown names is checked.
            problem = OddNames::walkProblem({OddNames::walkShownNames().first()});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the alert:\n") + problem));
            // Exactly one move is requested, and it is for the row passed to moveToTrash.
            QCOMPARE(trash.requestedPaths(), QStringList{first.path});
            view.alert()->close();
        }
        disk.cancelAnalyzerScan();
        JobPools::blocking().waitForDone(Timeout);
        QCoreApplication::processEvents();
        FileViewer::setInstance(nullptr);
        // Clears the cancel flag that cancelAnalyzerScan may leave set on the shared
        // FileSystemService, so later tests can scan.
        FileSystemService::shared().setScanCancelled(false);
    }
};

QUILLMERE_TEST(AnalyzerNamesTest)
#include "tst_AnalyzerNames.moc"
