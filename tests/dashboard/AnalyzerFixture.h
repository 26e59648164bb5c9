#pragma once

// The Disk Analyzer page's scanned root and the look-ups its view tests share. The names live in a namespace
// of their own: a test file takes the ones it uses with using-declarations, so the unity build keeps it apart
// from files that have helpers of the same name.

#include "DuReference.h"
#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeTerminalLauncher.h"
#include "FakeTrash.h"
#include "FakeUrlOpener.h"
#include "FixtureTree.h"
#include "PoolJobs.h"
#include "TestSettings.h"

#include "dashboard/DiskAnalyzerView.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FileEntry.h"
#include "foundation/FileSystemService.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace AnalyzerFixture {

inline constexpr int Timeout = 10000;

// A scanned root of three children: big.iso, media/ (one clip) and docs/, whose folders old/ and new/ lie at the scan's
// depth limit, so opening them takes a one-level scan. Sizes are the blocks items take, so the expected figures add the
// folders' own blocks.
struct Fixture
{
    static constexpr qint64 OldSize = 20000;
    static constexpr qint64 InnerSize = 19999;
    static constexpr qint64 NewSize = 5000;

    FixtureTree tree;
    TestSettings settings;
    FakeSizeProbe probe;
    FakeFileViewer viewer;
    FakeUrlOpener opener;
    FakeTrash trash;
    FakeTerminalLauncher terminal;
    FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
    DiskService disk;

    Fixture()
    {
        tree.file("root/big.iso", 400000);
        tree.file("root/media/clip.mp4", 300000);
        tree.file("root/docs/a.txt", 100000);
        tree.file("root/docs/old/x", 1);
        tree.file("root/docs/old/inner/data", 1);
        tree.file("root/docs/new/y", 1);
        probe.setSize(path("docs/old"), OldSize);
        probe.setSize(path("docs/old/inner"), InnerSize);
        probe.setSize(path("docs/new"), NewSize);
        disk.setAccessService(&fda);
        disk.setAnalyzerScanPath(path({}));
        FileViewer::setInstance(&viewer);
        UrlOpener::setInstance(&opener);
        trash.setTrashFolder(tree.path("trash"));
    }
    ~Fixture()
    {
        disk.cancelAnalyzerScan();
        PoolJobs::waitForAll();
        QCoreApplication::processEvents();
        FileViewer::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
        FileSystemService::shared().setScanCancelled(false);
    }
    QString path(const QString &relative) const
    {
        return relative.isEmpty() ? tree.path("root") : tree.path("root/" + relative);
    }
    qint64 own(const QString &relative) const { return DuReference::ownBlocks(path(relative)); }
    qint64 docsSize() const { return own("docs") + own("docs/a.txt") + OldSize + NewSize; }
    qint64 rootSize() const { return own({}) + own("big.iso") + own("media") + own("media/clip.mp4") + docsSize(); }
    // old/ as its own one-level scan measures it.
    qint64 oldScanned() const { return own("docs/old") + own("docs/old/x") + InnerSize; }
    void scan()
    {
        disk.scanAnalyzer(path({}), true);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
    }
    // The page over the scanned root, shown and active with the keyboard on its first row; none when its window did
    // not become active.
    std::unique_ptr<DiskAnalyzerView> openWithKeys()
    {
        auto view = std::make_unique<DiskAnalyzerView>(disk, fda);
        view->resize(1000, 700);
        view->show();
        view->activateWindow();
        if (!QTest::qWaitForWindowActive(view.get()))
            return nullptr;
        view->selectFirst();
        return view;
    }
};

inline FileEntry childNamed(const DiskAnalyzerView &view, const QString &name)
{
    for (const FileEntry &child : view.sortedChildren()) {
        if (child.name == name)
            return child;
    }
    return {};
}

inline QStringList names(const QList<FileEntry> &entries)
{
    QStringList list;
    for (const FileEntry &entry : entries)
        list.append(entry.name);
    return list;
}

inline bool drill(DiskAnalyzerView &view, const FileEntry &entry)
{
    QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
    view.drillInto(entry);
    return view.isScanningDeeper() && finished.wait(Timeout) && finished.first().first().toBool();
}

template<typename T> T *child(const QWidget &view, const char *name)
{
    return view.findChild<T *>(QString::fromLatin1(name));
}

} // namespace AnalyzerFixture
