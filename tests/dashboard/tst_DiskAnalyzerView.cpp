#include "DuReference.h"
#include "FakeFileViewer.h"
#include "FakeFolderPicker.h"
#include "FakeSizeProbe.h"
#include "FakeTerminalLauncher.h"
#include "FakeTrash.h"
#include "FakeUrlOpener.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/AnalyzerParentRow.h"
#include "dashboard/CrumbButton.h"
#include "dashboard/DiskAnalyzerView.h"
#include "dashboard/TreemapView.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PillButton.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"
#include "platform/UrlOpener.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/PageFactory.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Timeout = 10000;

// A scanned root of three children: big.iso, media/ (one clip) and docs/, whose folders old/ and new/ lie at the scan's
// depth limit, so opening them takes a one-level scan. Sizes are the blocks items take, so the expected figures add the
// folders' own blocks.
struct Fixture {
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
        JobPools::blocking().waitForDone(Timeout);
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
};

FileEntry childNamed(const DiskAnalyzerView &view, const QString &name)
{
    for (const FileEntry &child : view.sortedChildren()) {
        if (child.name == name)
            return child;
    }
    return {};
}

QStringList names(const QList<FileEntry> &entries)
{
    QStringList list;
    for (const FileEntry &entry : entries)
        list.append(entry.name);
    return list;
}

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *menuAction(QMenu *menu, const QString &prefix)
{
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(prefix))
            return action;
    }
    return nullptr;
}

bool drill(DiskAnalyzerView &view, const FileEntry &entry)
{
    QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
    view.drillInto(entry);
    return view.isScanningDeeper() && finished.wait(Timeout) && finished.first().first().toBool();
}

template<typename T>
T *child(const QWidget &view, const char *name)
{
    return view.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class DiskAnalyzerViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theShellBuildsThePageAndItsRescan()
    {
        std::unique_ptr<QWidget> page(PageFactory::create(SidebarItem::DiskAnalyzer, {}, nullptr));
        QVERIFY(qobject_cast<DiskAnalyzerView *>(page.get()));
        QVERIFY(dynamic_cast<PageCommands *>(page.get()));
    }

    void withoutATreeOnlyAnEmptyContentsCardShows()
    {
        Fixture f;
        DiskAnalyzerView view(f.disk, f.fda);
        QVERIFY(!view.currentEntry());
        QCOMPARE(child<CrumbButton>(view, "homeCrumb")->text(), QStringLiteral("Home"));
        QVERIFY(child<QWidget>(view, "openInFileManager")->isHidden());
        QVERIFY(child<QWidget>(view, "goBack")->isHidden());
        QVERIFY(child<QWidget>(view, "visualMapCard")->isHidden());
        QVERIFY(child<QWidget>(view, "parentRow")->isHidden());
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Empty);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (0 items)"));
        QCOMPARE(view.parentName(), QStringLiteral("Home"));
        QVERIFY(!view.isShowingProgress());
        view.goBack();
        QVERIFY(view.breadcrumb().isEmpty());
    }

    void comingOnScreenScansAndShowsTheCards()
    {
        Fixture f;
        f.probe.setBlocking(f.path("docs/old"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(f.disk.isScanningAnalyzer());
        QVERIFY(view.isShowingProgress());
        QVERIFY(child<QWidget>(view, "cancelScan")->isVisibleTo(&view));
        QVERIFY(!child<QWidget>(view, "rescan")->isVisibleTo(&view));

        // Ctrl+R while the scan runs changes nothing; Cancel brings the idle header back at once.
        const int generation = f.disk.analyzerScanGeneration();
        view.rescan();
        QCOMPARE(f.disk.analyzerScanGeneration(), generation);
        // Stopped once the scan has listed its folders and measures old/.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessRegistry::instance().runningCount(
                                      DiskService::probeContextName(DiskService::ProbeContext::Generic)),
                                  1, Timeout);
        QTest::mouseClick(child<QWidget>(view, "cancelScan"), Qt::LeftButton);
        QVERIFY(!f.disk.isScanningAnalyzer());
        QVERIFY(child<QWidget>(view, "rescan")->isVisibleTo(&view));
        QVERIFY(!view.isShowingProgress());
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);

        // The stopped tree shows what it measured; what it did not reads "—", never 0 B, and nothing calls it cached.
        QVERIFY(f.disk.isAnalyzerResultPartial());
        const QString dash = QStringLiteral("\u2014");
        const auto rowText = [&view](const QString &name) {
            const QList<FileEntry> rows = view.entriesModel()->entries();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i).name == name)
                    return view.entriesModel()->index(int(i), 0).data(Qt::AccessibleTextRole).toString();
            }
            return QString();
        };
        QCOMPARE(rowText("docs"), "docs, " + dash + ", " + dash);
        QCOMPARE(rowText("big.iso"), "big.iso, " + formatBytes(f.own("big.iso")) + ", " + dash);
        QCOMPARE(child<QLabel>(view, "currentSize")->text(), dash);
        QVERIFY(!view.isShowingMap());
        auto *pill = view.findChild<LastScannedPill *>();
        QVERIFY(!pill->isVisibleTo(&view));
        QVERIFY(!pill->text().startsWith(QStringLiteral("Cached")));
        QVERIFY(child<QLabel>(view, "stoppedNote")->isVisibleTo(&view));
        QCOMPARE(child<QLabel>(view, "stoppedNote")->text(), QStringLiteral("Stopped \u00b7 partial results"));

        f.probe.setBlocking(f.path("docs/old"), false);
        view.rescan();
        QVERIFY(f.disk.isScanningAnalyzer());
        QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer(), Timeout);
        QVERIFY(!child<QLabel>(view, "stoppedNote")->isVisibleTo(&view));
        QVERIFY(pill->text().startsWith(QStringLiteral("Cached")));
        QCOMPARE(names(view.sortedChildren()), QStringList({"big.iso", "media", "docs"}));
        QVERIFY(view.isShowingMap());
        QCOMPARE(child<QLabel>(view, "mapCount")->text(), QStringLiteral("3 items · ") + formatBytes(f.rootSize()));
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (3 items)"));
        QCOMPARE(child<QLabel>(view, "currentSize")->text(), formatBytes(f.rootSize()));
        const auto *home = child<CrumbButton>(view, "homeCrumb");
        QCOMPARE(home->text(), QStringLiteral("root"));
        QCOMPARE(home->textFont().weight(), QFont::DemiBold);
        QCOMPARE(view.treemap()->categories().size(), 3);
        QCOMPARE(view.entriesModel()->rowCount(), 3);
        QCOMPARE(view.entriesModel()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("big.iso, ") + formatBytes(f.own("big.iso")) + QStringLiteral(", ")
                     + QString::number(100.0 * double(f.own("big.iso")) / double(f.rootSize()), 'f', 1) + u'%');
    }

    void drillingWalksDownAndBackUp()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        QAbstractItemModelTester tester(view.entriesModel());
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));

        // A file is shown in the file manager; the page stays.
        view.drillInto(childNamed(view, "big.iso"));
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{f.path("big.iso")}});
        QVERIFY(view.breadcrumb().isEmpty());

        // Loaded children: pushed at once.
        view.drillInto(childNamed(view, "docs"));
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QVERIFY(!view.isScanningDeeper());
        QCOMPARE(view.parentName(), QStringLiteral("root"));
        QVERIFY(!child<QWidget>(view, "parentRow")->isHidden());
        QVERIFY(!child<QWidget>(view, "goBack")->isHidden());

        // At the depth limit: a one-level scan first, "Loading contents..." until its node comes back.
        QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
        view.drillInto(childNamed(view, "old"));
        QVERIFY(view.isScanningDeeper());
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Loading);
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QMenu *menu = view.entryContextMenu(childNamed(view, "a.txt"), &view);
        QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("Move to Trash (wait for scan)"));
        QVERIFY(!menu->actions().constLast()->isEnabled());
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "old"}));
        QVERIFY(!view.isScanningDeeper());
        QCOMPARE(view.parentName(), QStringLiteral("docs"));
        QCOMPARE(names(view.sortedChildren()), QStringList({"inner", "x"}));

        // Backspace goes up one; the first crumb drops the second; Home empties the breadcrumb.
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QVERIFY(drill(view, childNamed(view, "old")));
        view.navigateToCrumb(1); // the last crumb: nothing changes
        QCOMPARE(view.breadcrumb().size(), 2);
        const QList<CrumbButton *> crumbs = view.findChildren<CrumbButton *>(QStringLiteral("crumb"));
        QCOMPARE(crumbs.size(), 2);
        QCOMPARE(crumbs.constLast()->textFont().weight(), QFont::DemiBold);
        QCOMPARE(crumbs.constFirst()->textFont().weight(), QFont::Normal);
        QTest::mouseClick(crumbs.constFirst(), Qt::LeftButton);
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        QTest::mouseClick(child<QWidget>(view, "parentRow"), Qt::LeftButton);
        QVERIFY(view.breadcrumb().isEmpty());
        QTest::keyClick(&view, Qt::Key_Backspace);
        QVERIFY(view.breadcrumb().isEmpty());

        view.openCurrentInFileManager();
        QCOMPARE(f.opener.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(f.path({}))});
    }

    void onlyTheNewestDrillIsPushed()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "docs"));
        f.probe.setBlocking(f.path("docs/old/inner"));

        // A second drill ends the first one's probes and only its own node is pushed.
        view.drillInto(childNamed(view, "old"));
        QTRY_COMPARE_WITH_TIMEOUT(ProcessRegistry::instance().runningCount(
                                      DiskService::probeContextName(DiskService::ProbeContext::Generic)),
                                  1, Timeout);
        QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
        view.drillInto(childNamed(view, "new"));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "new"}));
        QTRY_COMPARE_WITH_TIMEOUT(ProcessRegistry::instance().runningCount(
                                      DiskService::probeContextName(DiskService::ProbeContext::Generic)),
                                  0, Timeout);
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "new"}));
        QCOMPARE(finished.count(), 1);

        // A rescan during a drill drops it.
        view.goBack();
        view.drillInto(childNamed(view, "old"));
        QVERIFY(view.isScanningDeeper());
        view.rescan();
        QVERIFY(!view.isScanningDeeper());
        QVERIFY(view.breadcrumb().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer(), Timeout);
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        QVERIFY(view.breadcrumb().isEmpty());
        QCOMPARE(finished.count(), 1);
    }

    void rowMenusOfferTheRowActions()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        const FileEntry file = childNamed(view, "big.iso");
        const FileEntry folder = childNamed(view, "media");

        std::unique_ptr<QMenu> fileMenu(view.entryContextMenu(file));
        QCOMPARE(menuTexts(fileMenu.get()),
                 QStringList({"Open", "Reveal in File Manager", "Copy Path", "-", "Move to Trash"}));
        QVERIFY(fileMenu->actions().constLast()->isEnabled());
        std::unique_ptr<QMenu> folderMenu(view.entryContextMenu(folder));
        QCOMPARE(menuTexts(folderMenu.get()), QStringList({"Drill Into", "Reveal in File Manager", "Copy Path", "-",
                                                           "Open in Terminal", "-", "Move to Trash"}));

        QApplication::clipboard()->setText(QStringLiteral("before"));
        menuAction(fileMenu.get(), "Copy Path")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), file.path);
        menuAction(fileMenu.get(), "Open")->trigger();
        QCOMPARE(f.viewer.openedPaths(), QStringList{file.path});
        menuAction(folderMenu.get(), "Reveal")->trigger();
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{folder.path}});
        menuAction(folderMenu.get(), "Open in Terminal")->trigger();
        QCOMPARE(f.terminal.openedFolders(), QStringList{folder.path});
        menuAction(folderMenu.get(), "Drill Into")->trigger();
        QCOMPARE(names(view.breadcrumb()), QStringList{"media"});

        // While the page scan runs the move waits.
        f.probe.setBlocking(f.path("docs/old"));
        view.rescan();
        std::unique_ptr<QMenu> scanning(view.entryContextMenu(file));
        QCOMPARE(scanning->actions().constLast()->text(), QStringLiteral("Move to Trash (wait for scan)"));
        QVERIFY(!scanning->actions().constLast()->isEnabled());
        scanning->actions().constLast()->trigger();
        QVERIFY(!view.isTrashing());
    }

    void aFailedMoveAlertsAndChangesNothing()
    {
        Fixture f;
        f.scan();
        f.trash.setFailure(EACCES, QStringLiteral("Permission denied"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, "big.iso"));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(view.alert());
        QVERIFY(view.alert()->text().startsWith(QStringLiteral("Couldn't move to trash: ")));
        QVERIFY(view.alert()->text().contains(QStringLiteral("Permission denied")));
        QCOMPARE(names(view.sortedChildren()), QStringList({"big.iso", "media", "docs"}));
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize());
        QVERIFY(FixtureTree::exists(f.path("big.iso")));
        view.alert()->close();
    }

    void anItemChangedSinceTheScanStays_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten shorter") << "big.iso" << "rewritten";
        QTest::newRow("replaced by a folder") << "big.iso" << "folder";
        QTest::newRow("gone") << "big.iso" << "gone";
        QTest::newRow("saved anew at the same length") << "big.iso" << "saved anew";
        QTest::newRow("rewritten in place at the same length") << "big.iso" << "in place";
        QTest::newRow("folder renamed away and made anew") << "media" << "made anew";
    }
    void anItemChangedSinceTheScanStays()
    {
        QFETCH(QString, item);
        QFETCH(QString, change);
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        const FileEntry scanned = childNamed(view, item);
        const QString path = f.path(item);
        const qint64 scannedSize = f.rootSize();
        if (change == "saved anew") {
            // Written beside and renamed over, as editors save: another file of the same length.
            const QString fresh = f.tree.file("root/big.iso.new", 400000);
            QVERIFY(::rename(FileName::encode(fresh).constData(), FileName::encode(path).constData()) == 0);
        } else if (change == "in place") {
            f.tree.file("root/big.iso", QByteArray(400000, 'z'));
            QVERIFY(FixtureTree::setModified(path, QDateTime::currentDateTimeUtc().addSecs(60)));
        } else if (change == "made anew") {
            QVERIFY(QDir().rename(path, path + "-before"));
            f.tree.file("root/media/other.mp4", 3500);
        } else {
            QVERIFY(QFile::remove(path));
            if (change == "rewritten")
                f.tree.file("root/big.iso", 10);
            else if (change == "folder")
                f.tree.folder("root/big.iso");
        }
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(scanned);
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(view.alert());
        QVERIFY(view.alert()->text().startsWith(QStringLiteral("Couldn't move to trash: ")));
        if (change != "gone")
            QCOMPARE(view.alert()->text(), QStringLiteral("Couldn't move to trash: it changed since the scan."));
        QVERIFY(f.trash.requestedPaths().isEmpty());
        QCOMPARE(f.disk.analyzerRoot()->size, scannedSize);
        QCOMPARE(FixtureTree::exists(path), change != "gone");
        view.alert()->close();
    }

    void anItemReplacedWhileItMovesStays()
    {
        // Replaced after the page's own check, right before the Trash's rename.
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.show();
        const QString path = f.path("big.iso");
        const qint64 scannedSize = f.rootSize();
        f.trash.setBeforeMove([](const QString &moving) {
            ::rename(FileName::encode(moving).constData(), FileName::encode(moving + "-before").constData());
            QFile file(moving);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(400000, 'n'));
        });
        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, "big.iso"));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(view.alert());
        QVERIFY(view.alert()->text().startsWith(QStringLiteral("Couldn't move to trash: ")));
        QVERIFY(f.trash.trashedPaths().isEmpty());
        QCOMPARE(f.disk.analyzerRoot()->size, scannedSize);
        QVERIFY(FixtureTree::exists(path) && FixtureTree::exists(path + "-before"));
        view.alert()->close();
    }

    void aGoodMoveTakesTheItemOutEverywhere()
    {
        Fixture f;
        f.scan();
        const QDateTime scanned = *f.disk.lastAnalyzerScan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "docs"));
        QVERIFY(drill(view, childNamed(view, "old")));
        QCOMPARE(view.currentEntry()->size, f.oldScanned());

        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, "inner"));
        QVERIFY(view.isTrashing());
        std::unique_ptr<QMenu> menu(view.entryContextMenu(childNamed(view, "x")));
        QVERIFY(!menu->actions().constLast()->isEnabled());
        view.moveToTrash(childNamed(view, "x")); // refused while one runs
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(!FixtureTree::exists(f.path("docs/old/inner")));

        QCOMPARE(names(view.breadcrumb()), QStringList({"docs", "old"}));
        QCOMPARE(names(view.sortedChildren()), QStringList{"x"});
        QCOMPARE(view.currentEntry()->size, f.oldScanned() - Fixture::InnerSize);
        QCOMPARE(view.breadcrumb().first().size, f.docsSize() - Fixture::InnerSize);
        QCOMPARE(f.disk.analyzerRoot()->size, f.rootSize() - Fixture::InnerSize);
        QCOMPARE(f.disk.lastAnalyzerScan(), scanned);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (1 items)"));
        QCOMPARE(view.treemap()->categories().size(), 1);

        // One level up the rows, blocks and shares follow.
        view.goBack();
        QCOMPARE(childNamed(view, "old").size, Fixture::OldSize - Fixture::InnerSize);
        QCOMPARE(names(view.sortedChildren()), QStringList({"a.txt", "new", "old"}));
        QCOMPARE(view.entriesModel()->index(0, 0).data(AnalyzerEntriesModel::PercentRole).toDouble(),
                 double(f.own("docs/a.txt")) / double(f.docsSize() - Fixture::InnerSize) * 100);
    }

    void aFolderCutToItsLargestThirtySaysHowManyItHolds()
    {
        Fixture f;
        for (int i = 0; i < 38; ++i)
            f.tree.file(QStringLiteral("root/many/f%1").arg(i, 2, 10, QChar(u'0')), 100 + i);
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (4 items)"));
        view.drillInto(childNamed(view, "many")); // listed by the scan: no wait
        QCOMPARE(view.breadcrumb().size(), 1);
        QCOMPARE(view.sortedChildren().size(), 30);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (30 of 38 items)"));
        QCOMPARE(child<QLabel>(view, "mapCount")->text(),
                 QStringLiteral("30 of 38 items · ") + formatBytes(view.currentEntry()->size));

        // An item gone to the Trash leaves the count too.
        f.disk.removeAnalyzerItem(f.path("many/f37"), 137);
        view.goBack();
        view.drillInto(childNamed(view, "many"));
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (29 of 37 items)"));
        QCOMPARE(child<QLabel>(view, "mapCount")->text(),
                 QStringLiteral("29 of 37 items · ") + formatBytes(view.currentEntry()->size));
    }

    void theMapGathersTheItemsNotListed()
    {
        // Two large files and 33 small ones: the list keeps 30, the map's last block stands for all 33 small ones.
        Fixture f;
        f.tree.file("root/many/large1", 1'000'000);
        f.tree.file("root/many/large2", 900'000);
        qint64 small = 0;
        for (int i = 0; i < 33; ++i) {
            const QString name = QStringLiteral("many/s%1").arg(i, 2, 10, QChar(u'0'));
            f.tree.file(QStringLiteral("root/") + name, 1);
            small += f.own(name);
        }
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "many"));
        QCOMPARE(view.sortedChildren().size(), 30);
        const QList<StorageCategory> blocks = view.treemap()->categories();
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks.last().name, QStringLiteral("33 others"));
        QCOMPARE(blocks.last().shownSize.value_or(blocks.last().size), small);

        // One of the listed small files goes: the block loses it, count and size.
        const FileEntry gone = view.sortedChildren().last();
        f.disk.removeAnalyzerItem(gone.path, gone.size);
        view.goBack();
        view.drillInto(childNamed(view, "many"));
        const QList<StorageCategory> after = view.treemap()->categories();
        QCOMPARE(after.last().name, QStringLiteral("32 others"));
        QCOMPARE(after.last().shownSize.value_or(after.last().size), small - gone.size);
    }

    void rowsAnswerTheKeyboard()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        AnalyzerEntriesList *list = view.entriesList();
        view.selectFirst();
        QVERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(names(view.breadcrumb()), QStringList{"media"});
        QTest::keyClick(&view, Qt::Key_Backspace);
        QVERIFY(view.breadcrumb().isEmpty());

        // Clicks: the reveal button reveals, the rest of the row opens.
        QCoreApplication::processEvents(); // the list lays its new rows out
        const QRect row = list->visualRect(view.entriesModel()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(200, 20));
        QCOMPARE(names(view.breadcrumb()), QStringList{"docs"});
        view.goBack();
        QCoreApplication::processEvents();
        const QRect first = list->visualRect(view.entriesModel()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.right() - 15, first.top() + 22));
        QCOMPARE(f.viewer.revealedPaths(), QList<QStringList>{{f.path("big.iso")}});
        QVERIFY(view.breadcrumb().isEmpty());

        // The Menu key opens the current row's menu.
        QTest::keyClick(list, Qt::Key_Down);
        QSignalSpy menus(list, &AnalyzerEntriesList::contextMenuRequested);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(list, &menuKey);
        QCOMPARE(menus.count(), 1);
        QCOMPARE(menus.first().first().toInt(), 1);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
    }

    void everyControlHasAName()
    {
        Fixture f;
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.drillInto(childNamed(view, "docs"));
        for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(button->objectName() + button->metaObject()->className()));
        }
        QVERIFY(!view.entriesList()->accessibleName().isEmpty());
        QVERIFY(!view.treemap()->accessibleName().isEmpty());
        QCOMPARE(child<QAbstractButton>(view, "goBack")->accessibleName(), QStringLiteral("Go back"));
        QCOMPARE(child<QAbstractButton>(view, "parentRow")->accessibleName(), QStringLiteral("..  root"));
    }

    void mapTapsOpenTheirFolder()
    {
        Fixture f;
        for (int i = 0; i < 13; ++i)
            f.tree.file(QStringLiteral("many/f%1").arg(i), 10);
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // media's tile, second in size order.
        view.treemap()->handleTap(1);
        QCOMPARE(names(view.breadcrumb()), QStringList{"media"});
        view.goBack();

        // Thirteen equal files: the last block gathers one of them, and tapping it does nothing.
        FakeFolderPicker picker(f.tree.path("many"));
        view.chooseFolder();
        QCOMPARE(picker.requests.first().title, QStringLiteral("Choose a folder to analyze"));
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        QCOMPARE(f.disk.analyzerScanPath(), f.tree.path("many"));
        const QList<StorageCategory> blocks = view.treemap()->categories();
        QCOMPARE(blocks.size(), 13);
        QCOMPARE(blocks.last().name, QStringLiteral("1 others"));
        view.treemap()->handleTap(12);
        QVERIFY(view.breadcrumb().isEmpty());
        QVERIFY(f.viewer.revealedPaths().isEmpty());
    }

    void badFoldersGiveEmptyNodes()
    {
        Fixture f;
        // A chosen folder that vanished: a root of 0 bytes.
        FakeFolderPicker picker(f.tree.path("gone"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.chooseFolder();
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        QCOMPARE(f.disk.analyzerRoot()->size, 0);
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Empty);
        QVERIFY(!view.isShowingMap());

        // A cancelled chooser changes nothing.
        picker.setAnswer({});
        view.chooseFolder();
        QCOMPARE(f.disk.analyzerScanPath(), f.tree.path("gone"));

        if (::geteuid() == 0)
            QSKIP("root lists every folder");
        f.scan();
        view.drillInto(childNamed(view, "docs"));
        QVERIFY(::chmod(f.path("docs/new").toLocal8Bit().constData(), 0) == 0);
        QVERIFY(drill(view, childNamed(view, "new")));
        ::chmod(f.path("docs/new").toLocal8Bit().constData(), 0755);
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Empty);
        QVERIFY(!view.isShowingMap());
    }

    void longCrumbsElideInTheSmallestWindow()
    {
        Fixture f;
        QString relative = QStringLiteral("deep");
        for (int level = 1; level <= 8; ++level)
            relative += QStringLiteral("/level %1 of a rather long folder name\nwith a second line").arg(level);
        f.tree.file(relative + QStringLiteral("/leaf"), 10);
        FakeFolderPicker picker(f.tree.path("deep"));
        DiskAnalyzerView view(f.disk, f.fda);
        view.chooseFolder();
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        view.drillInto(view.sortedChildren().first());
        while (view.breadcrumb().size() < 8)
            QVERIFY(drill(view, view.sortedChildren().first()));

        // 1100 wide less the sidebar.
        constexpr int PageWidth = 880;
        view.resize(PageWidth, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.minimumSizeHint().width() <= PageWidth);
        QCOMPARE(view.width(), PageWidth);
        const QList<CrumbButton *> crumbs = view.findChildren<CrumbButton *>(QStringLiteral("crumb"));
        QCOMPARE(crumbs.size(), 8);
        for (CrumbButton *crumb : crumbs) {
            QVERIFY(crumb->shownText().endsWith(QChar(0x2026)));
            QVERIFY(!crumb->shownText().contains(u'\n'));
        }
    }

    void thePillTakesTheCacheLifetime_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<double>("seconds");
        QTest::newRow("missing") << QString() << 300.0;
        QTest::newRow("0") << QStringLiteral("0") << 300.0;
        QTest::newRow("15") << QStringLiteral("15") << 900.0;
    }

    void thePillTakesTheCacheLifetime()
    {
        QFETCH(QString, minutes);
        QFETCH(double, seconds);
        Fixture f;
        if (!minutes.isEmpty())
            f.settings.store().setString(QString::fromLatin1(DiskService::CacheLifetimeKey), minutes);
        f.scan();
        DiskAnalyzerView view(f.disk, f.fda);
        const auto *pill = view.findChild<LastScannedPill *>();
        QCOMPARE(pill->cacheLifetime(), seconds);
        QCOMPARE(pill->date(), f.disk.lastAnalyzerScan());
        QCOMPARE(pill->now(), view.tickClock());
    }

    // As a user meets it: a scan stopped on either page, from the Disk Analyzer's Cancel or the Dashboard's storage
    // Cancel, is scanned again when the next page comes on screen, though a complete scan of the folder is still fresh.
    // Stopped before the root was listed: its items are unknown, so the card neither counts 0 nor calls it empty.
    void aRootStoppedBeforeItsListingIsNotEmpty()
    {
        Fixture f;
        // Every worker busy, so the scan cannot list the root before the stop.
        QSemaphore release;
        for (int i = 0; i < JobPools::BlockingMaxThreads; ++i)
            JobPools::blocking().start([&release] { release.acquire(); });
        DiskAnalyzerView view(f.disk, f.fda);
        view.resize(1000, 700);
        view.show();
        QVERIFY(f.disk.isScanningAnalyzer());
        f.disk.cancelAnalyzerScan();
        release.release(JobPools::BlockingMaxThreads);
        QTRY_VERIFY_WITH_TIMEOUT(f.disk.analyzerRoot().has_value(), Timeout);
        QVERIFY(f.disk.analyzerRoot()->isPartial);
        QVERIFY(!f.disk.analyzerRoot()->children);
        QCOMPARE(child<QLabel>(view, "contentsTitle")->text(), QStringLiteral("CONTENTS (\u2014)"));
        QVERIFY(!child<QWidget>(view, "emptyContents")->isVisibleTo(&view));
        QCOMPARE(view.body(), DiskAnalyzerView::Body::Rows);
    }

    void aStoppedScanIsScannedAgainWhenThePagesComeBack()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file("root/a/x/data", 1);
        tree.file("root/a/notes.txt", 100);
        tree.file("root/c.bin", 300);
        const QString root = tree.path("root");
        const QString limit = tree.path("root/a/x");
        FakeSizeProbe probe;
        probe.setSize(limit, 8192);
        DiskService &disk = DiskService::shared();
        const QString previousPath = disk.analyzerScanPath();
        disk.setAnalyzerScanPath(root);
        disk.scanAnalyzer(root, true);
        QTRY_VERIFY_WITH_TIMEOUT(!disk.isScanningAnalyzer() && disk.analyzerRoot(), Timeout);
        QVERIFY(!disk.isAnalyzerResultPartial());
        const std::optional<QDateTime> complete = disk.lastAnalyzerScan();
        QVERIFY(complete);
        probe.setBlocking(limit);
        // The storage breakdown, too, runs until it is stopped.
        for (const QStringList &row : disk.storageFolders()) {
            for (const QString &folder : row)
                probe.setBlocking(QFileInfo(folder).canonicalFilePath());
        }
        const auto pageOf = [](MainWindow &window) { return window.contentView()->mainContent()->pageView(); };

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The fresh complete tree is reused: the Dashboard starts no analyzer scan.
        QVERIFY(!disk.isScanningAnalyzer());
        window.selectPage(SidebarItem::DiskAnalyzer);
        QVERIFY(!disk.isScanningAnalyzer());
        auto *page = qobject_cast<DiskAnalyzerView *>(pageOf(window));
        QVERIFY(page);
        const int probes = probe.probesOf(limit);
        QTest::mouseClick(child<QWidget>(*page, "rescan"), Qt::LeftButton);
        QVERIFY(disk.isScanningAnalyzer());
        // Stopped mid-scan: while it measures the folder at its depth limit.
        QTRY_COMPARE_WITH_TIMEOUT(probe.probesOf(limit), probes + 1, Timeout);
        QTest::mouseClick(child<QWidget>(*page, "cancelScan"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
        QVERIFY(disk.isAnalyzerResultPartial());
        QCOMPARE(disk.lastAnalyzerScan(), complete);
        QCOMPARE(disk.analyzerLastScannedPath(), root);
        QVERIFY(!page->findChild<LastScannedPill *>()->text().startsWith(QStringLiteral("Cached")));

        // The Dashboard comes back: it scans the folder again, and its storage Cancel stops that scan too.
        int generation = disk.analyzerScanGeneration();
        window.selectPage(SidebarItem::Dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerScanGeneration() == generation + 1, Timeout);
        QVERIFY(disk.isScanningAnalyzer());
        QTRY_COMPARE_WITH_TIMEOUT(probe.probesOf(limit), probes + 2, Timeout);
        if (!disk.isScanningStorage())
            disk.rescanStorageBreakdown();
        QWidget *cancelStorage = pageOf(window)->findChild<QWidget *>(QStringLiteral("cancelStorage"));
        QTRY_VERIFY_WITH_TIMEOUT(cancelStorage->isVisible(), Timeout);
        QTest::mouseClick(cancelStorage, Qt::LeftButton);
        QVERIFY(!disk.isScanningAnalyzer());
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
        QVERIFY(disk.isAnalyzerResultPartial());
        QCOMPARE(disk.lastAnalyzerScan(), complete);

        // And so does the Disk Analyzer.
        generation = disk.analyzerScanGeneration();
        window.selectPage(SidebarItem::DiskAnalyzer);
        QTRY_COMPARE_WITH_TIMEOUT(disk.analyzerScanGeneration(), generation + 1, Timeout);
        QVERIFY(disk.isScanningAnalyzer());
        page = qobject_cast<DiskAnalyzerView *>(pageOf(window));
        QVERIFY(page->isShowingProgress());
        QVERIFY(!page->findChild<LastScannedPill *>()->isVisibleTo(page));

        disk.cancelProbes();
        disk.cancelAnalyzerScan();
        disk.cancelStorageBreakdown();
        disk.cancelLargestDirectories();
        QVERIFY(JobPools::blocking().waitForDone(Timeout));
        QCoreApplication::processEvents();
        disk.setAnalyzerScanPath(previousPath);
        FileSystemService::shared().setScanCancelled(false);
    }
};

QUILLMERE_TEST(DiskAnalyzerViewTest)
#include "tst_DiskAnalyzerView.moc"
