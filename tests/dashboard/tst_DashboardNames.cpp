/*
 * Builds a fake home whose documents folder holds one subfolder with a file for each OddNames
 * name. A copy of the first file in Downloads makes exactly one duplicate group. The test points
 * the environment and every service at this home, shows DashboardView and waits until all of its
 * scans are idle. It then drills into the subfolder and checks the shown names with
 * OddNames::walkProblem. Sizes come from FakeSizeProbe rather than from the bytes on disk, which
 * fixes the order and figures the dashboard shows. The test then cancels the probes, drains the
 * blocking pool and clears the global viewer and opener.
 */
#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeUrlOpener.h"
#include "FixtureTree.h"
#include "OddNames.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "apps/AppService.h"
#include "cleanup/CleanupViewModel.h"
#include "dashboard/DashboardView.h"
#include "duplicates/DuplicateService.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/UrlOpener.h"

#include <QSignalSpy>
#include <QTest>

// The Dashboard over a home whose largest folder and duplicate copies carry the walk's odd names: its cards, the
// drill-down's crumbs and rows, and the top duplicates draw and say each name on one line.
class DashboardNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        constexpr int Timeout = 10000;
        TestSettings settings;
        FixtureTree tree;
        ScopedEnvironment environment;
        FakeSizeProbe probe;
        FakeFileViewer viewer;
        FakeUrlOpener opener;
        FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
        const QString home = tree.root();
        const QString folder = OddNames::walkFolderName();
        // The XDG config names Docs as the documents folder, which is why the files are created
        // under Docs.
        tree.file(QStringLiteral(".config/user-dirs.dirs"), QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
        // The probe sizes fall by 100'000 per name, 300'000, 200'000 and 100'000 for the first
        // three. The bytes written are 200'000 more than each probe size, so disk contents and
        // reported size differ.
        qint64 size = 300'000;
        for (const QString &name : OddNames::walkFileNames()) {
            const QString path = tree.file(QStringLiteral("Docs/") + folder + u'/' + name, 200'000 + size);
            QVERIFY(!path.isEmpty());
            probe.setSize(path, size);
            size -= 100'000;
        }
        // The Downloads file copies the first file's bytes exactly, which yields the single
        // duplicate group awaited below.
        const QString copy = OddNames::walkFileNames().first();
        tree.file(QStringLiteral("Downloads/") + copy,
                  FixtureTree::contents(tree.path(QStringLiteral("Docs/") + folder + u'/' + copy)));
        // An empty folder serves as both the software folder and the application root, so no apps
        // are found.
        tree.folder(QStringLiteral("software"));
        // The paths are byte-encoded with FileName::encode so that names which are not valid text
        // still reach the environment unchanged.
        environment.set("HOME", FileName::encode(home));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(QStringLiteral(".config"))));
        environment.set("XDG_CACHE_HOME", FileName::encode(tree.path(QStringLiteral(".cache"))));
        environment.set("XDG_DATA_HOME", FileName::encode(tree.path(QStringLiteral(".local/share"))));
        // Reports the subfolder as 600'000 bytes, the same size passed to drillInto below.
        probe.setSize(tree.path(QStringLiteral("Docs/") + folder), 600'000);
        FileViewer::setInstance(&viewer);
        UrlOpener::setInstance(&opener);
        DiskService disk;
        DuplicateService duplicates;
        AppService apps;
        CleanupViewModel cleanup;
        disk.setHomePath(home);
        disk.setSoftwareFolders({tree.path(QStringLiteral("software"))});
        disk.setApplicationsRoot(tree.path(QStringLiteral("software")));
        disk.setAccessService(&fda);
        disk.setAnalyzerScanPath(home);
        duplicates.setScanPaths({home});
        apps.setApplicationRoots({tree.path(QStringLiteral("software"))});
        apps.setHomePath(home);
        // True while any of the four services has any scan or load running. It is used to wait for
        // idle both before drilling and after teardown.
        const auto anyScanRuns = [&] {
            return disk.isScanningStorage() || disk.isScanningLargestDirs() || disk.isScanningAnalyzer()
                   || duplicates.isScanning() || cleanup.isScanning() || apps.isLoading() || apps.isScanningGhosts();
        };
        {
            // The view is built in an inner block so it is destroyed before the probes are
            // cancelled and the globals reset.
            DashboardView view(disk, duplicates, apps, cleanup, fda);
            view.resize(1100, 900);
            QSignalSpy started(&view, &DashboardView::scansStarted);
            view.show();
            // Scans start only after the view is shown, so the test first waits for scansStarted
            // and then waits for every scan to finish.
            QVERIFY(started.wait(Timeout));
            QTRY_VERIFY_WITH_TIMEOUT(!anyScanRuns(), Timeout);
            QTRY_COMPARE(view.duplicateRows().size(), qsizetype(1));

            QSignalSpy finished(&view, &DashboardView::drillFinished);
            const QString inside = tree.path(QStringLiteral("Docs/") + folder);
            // The LargeDirectory is built by hand with a fresh id, the subfolder's name and path,
            // and the probed 600'000 bytes.
            view.drillInto({QUuid::createUuid(), folder, inside, 600'000});
            QVERIFY(finished.wait(Timeout));
            // Three rows are expected, one per file in the subfolder.
            QCOMPARE(view.displayedDirs().size(), qsizetype(3));
            QCoreApplication::processEvents();
            const QString problem = OddNames::walkProblem(OddNames::walkShownNames());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // Cancels probes left running, then waits for the blocking pool and for every service to
        // go idle before the fakes go out of scope.
        disk.cancelProbes();
        JobPools::blocking().waitForDone(Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!anyScanRuns(), Timeout);
        QCoreApplication::processEvents();
        FileViewer::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
    }
};

QUILLMERE_TEST(DashboardNamesTest)
#include "tst_DashboardNames.moc"
