#pragma once

// The Dashboard page over a temporary home, with the program's services, and the look-ups its tests share. The names
// live in a namespace of their own: a test file takes the ones it uses with using-declarations, so the unity build
// keeps it apart from files that have helpers of the same name.

#include "PoolJobs.h"
#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeUrlOpener.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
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
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace DashboardFixture {

inline constexpr int Timeout = 10000;

// A temporary home with XDG folders (Documents is "Docs"), a duplicate pair, an empty software folder and
// the program's services over it; `du` is a FakeSizeProbe, the file manager and URL opener are fakes.
struct Fixture
{
    TestSettings settings;
    FixtureTree tree;
    ScopedEnvironment environment;
    FakeSizeProbe probe;
    FakeFileViewer viewer;
    FakeUrlOpener opener;
    FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
    DiskService disk;
    DuplicateService duplicates;
    AppService apps;
    CleanupViewModel cleanup;
    QStringList pages;
    int rescans = 0;

    Fixture()
    {
        tree.file(".config/user-dirs.dirs", QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
        tree.file("Docs/report.pdf", 200'000); // above the duplicate scan's smallest size
        tree.file("Downloads/report-copy.pdf", FixtureTree::contents(tree.path("Docs/report.pdf")));
        tree.folder("software");
        tree.file(".cache/chromium/blob", 10); // gives Smart Cleanup a row, so its scan stays fresh
        environment.set("HOME", FileName::encode(home()));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(".config")));
        environment.set("XDG_CACHE_HOME", FileName::encode(tree.path(".cache")));
        environment.set("XDG_DATA_HOME", FileName::encode(tree.path(".local/share")));
        disk.setHomePath(home());
        disk.setSoftwareFolders({tree.path("software")});
        disk.setApplicationsRoot(tree.path("software"));
        disk.setAccessService(&fda);
        disk.setAnalyzerScanPath(home());
        duplicates.setScanPaths({home()});
        apps.setApplicationRoots({tree.path("software")});
        apps.setHomePath(home());
        probe.setSize(path("Docs/report.pdf"), 20'000'000);
        probe.setSize(path(".cache/chromium"), 5'000'000);
        FileViewer::setInstance(&viewer);
        UrlOpener::setInstance(&opener);
        QObject::connect(&NotificationCenter::instance(), &NotificationCenter::posted, &disk,
                         [this](const QString &name, const QVariant &object) {
                             if (name == NotificationNames::Navigate)
                                 pages.append(object.toString());
                             else if (name == NotificationNames::Rescan)
                                 ++rescans;
                         });
    }
    ~Fixture()
    {
        disk.cancelProbes();
        PoolJobs::waitForAll();
        QTRY_VERIFY_WITH_TIMEOUT(!duplicates.isScanning() && !cleanup.isScanning() && !apps.isLoading(), Timeout);
        QCoreApplication::processEvents();
        FileViewer::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
    }
    QString home() const { return tree.root(); }
    QString path(const QString &relative) const { return tree.path(relative); }

    bool anyScanRuns() const
    {
        return disk.isScanningStorage() || disk.isScanningLargestDirs() || disk.isScanningAnalyzer()
            || duplicates.isScanning() || cleanup.isScanning() || apps.isLoading() || apps.isScanningGhosts();
    }
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!anyScanRuns(), Timeout); }
};

struct Page
{
    DashboardView view;
    explicit Page(Fixture &f)
        : view(f.disk, f.duplicates, f.apps, f.cleanup, f.fda)
    {
        view.resize(1100, 900);
    }
    // Shown, and its first frame drawn: the page's scans have just started.
    void show()
    {
        QSignalSpy started(&view, &DashboardView::scansStarted);
        view.show();
        QVERIFY(started.wait(Timeout));
    }
};

// The label of view showing text, when one is shown.
inline QLabel *visibleLabel(const QWidget &view, const QString &text)
{
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisibleTo(&view))
            return label;
    }
    return nullptr;
}

} // namespace DashboardFixture
