/*
 * Tests the Disk Analyzer's move to the Trash as DiskService runs it, apart from any page. It
 * checks the alert text of a failed move for each cause a FailingFolder can set up, a move and its
 * failure that outlive the page that started them, a move refused while a file browser's trash run
 * changes the same folder, and an analyzer scan asked for mid-move. TrashFixture scans a two-file
 * folder and holds each move on a semaphore, so a test sees the move in flight until it releases
 * the gate. Its destructor opens the gate wide and drains scans, pool jobs and events before the
 * next test starts.
 */
#include "FailingHome.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "PoolJobs.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "dashboard/DiskAnalyzerView.h"
#include "foundation/AnalyzerTrashRun.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"

#include <QMenu>
#include <QMessageBox>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// Milliseconds, bounding the gate and every poll, so a stuck move fails the test instead of
// hanging it.
constexpr int TrashTimeout = 10000;

// A scanned folder of two files; every move to the Trash waits at a gate until the test opens it.
struct TrashFixture
{
    FixtureTree tree;
    TestSettings settings;
    FakeTrash trash;
    // Starts with no permits, so the first move blocks in the before-move hook until a test calls
    // release; because tryAcquire times out after TrashTimeout, a gate left shut only delays the
    // move.
    QSemaphore gate;
    // The access callback answers Listable for every path it is asked about.
    FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
    DiskService disk;

    TrashFixture()
    {
        tree.file("root/big.iso", 40000);
        tree.file("root/small.txt", 1000);
        disk.setAccessService(&fda);
        disk.setAnalyzerScanPath(tree.path("root"));
        trash.setTrashFolder(tree.path("trash"));
        // The hook ignores the path it is given and runs before each move on the fake Trash.
        trash.setBeforeMove([this](const QString &) { gate.tryAcquire(1, TrashTimeout); });
        // The scan must finish before any test calls child(), which dereferences analyzerRoot
        // without checking it.
        disk.scanAnalyzer(tree.path("root"), true);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value() && !disk.isScanningAnalyzer(), TrashTimeout);
    }
    ~TrashFixture()
    {
        // A hundred permits let any move still waiting, and any later one, pass at once; otherwise
        // teardown would wait out TrashTimeout for each blocked move. Cancelling, waiting for pool
        // jobs and flushing events all come before the members are destroyed, which happens after
        // this body.
        gate.release(100);
        disk.cancelAnalyzerScan();
        PoolJobs::waitForAll();
        QCoreApplication::processEvents();
        // Resets the cancel flag on the shared FileSystemService, which outlives this fixture, so
        // a cancel here does not carry into the next test's scans.
        FileSystemService::shared().setScanCancelled(false);
    }
    // Finds a direct child of the scanned root by name; with no match it returns a default
    // FileEntry, whose empty path the tests use to prove an item has left the tree.
    FileEntry child(const QString &name) const
    {
        for (const FileEntry &entry : disk.analyzerRoot()->children.value_or(QList<FileEntry>())) {
            if (entry.name == name)
                return entry;
        }
        return {};
    }
    bool waitForMoveEnd() const
    {
        // qWaitFor runs the event loop while it polls, so the move's queued completion can arrive
        // and clear the trashing state.
        return QTest::qWaitFor([this] { return !disk.isTrashingAnalyzerItem(); }, TrashTimeout);
    }
};

// The Trash entry is taken to be the context menu's last action; the tests depend on that order.
QAction *trashAction(QMenu *menu)
{
    return menu->actions().constLast();
}

} // namespace

// The Disk Analyzer's move to the Trash belongs to DiskService: the page is built afresh each time it is shown.
class DiskAnalyzerTrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The item stays for one cause, on the program's own Trash: the alert names it.
    void aFailedMoveNamesItsCause_data()
    {
        // Carried as an int and turned back into a FailingFolder::Cause in the test.
        QTest::addColumn<int>("cause");
        for (FailingFolder::Cause cause : FailingFolder::causes())
            QTest::newRow(qPrintable(FailingFolder::name(cause))) << int(cause);
    }
    void aFailedMoveNamesItsCause()
    {
        QFETCH(int, cause);
        FailingHome home{FailingFolder::Cause(cause)};
        FailingFolder &failing = home.failing;
        // skipReason is checked before apply and again after a failed apply, so a cause that
        // cannot be set up here skips the row instead of failing it.
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        const QString path = home.item(QStringLiteral("big.iso"), 40000);
        // Records the file as it is on disk (device, inode, size, modified) before the cause is
        // applied, the way a scan would record it.
        const FileStatus status = FileStatus::of(path);
        FileEntry scanned;
        scanned.name = QStringLiteral("big.iso");
        scanned.path = path;
        scanned.device = status.device;
        scanned.inode = status.inode;
        scanned.fileSize = status.size;
        scanned.modified = status.modified;
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));

        // Runs the move directly, without DiskService or the gate; a returned error means the item
        // stayed.
        const std::optional<FileError> error = AnalyzerTrashRun::move(scanned);
        QVERIFY(error);
        // Said as the run says it, while the cause holds: the place is looked at for it.
        const QString said = AnalyzerTrashRun::failureText(*error, path);
        // The cause is undone only after the text is built; the existence check below then runs on
        // the restored place.
        failing.release();
        QCOMPARE(said,
                 QStringLiteral("Couldn't move to trash: ")
                     + FailingFolder::sentence(FailingFolder::Cause(cause), true));
        QVERIFY(FixtureTree::exists(path));
    }

    // A page built while the move runs shows it and refuses a second; the failure no page was there to show is
    // shown by the next page, once.
    void aMoveAndItsFailureOutliveThePage()
    {
        TrashFixture f;
        // Every move in this test fails with EACCES, and the later alert shows the message with a
        // period added.
        f.trash.setFailure(EACCES, QStringLiteral("Permission denied"));
        {
            // The page that starts the move is destroyed while the move still waits at the gate.
            DiskAnalyzerView first(f.disk, f.fda);
            first.show();
            first.moveToTrash(f.child("big.iso"));
            QVERIFY(first.isTrashing());
        }
        {
            // A page built mid-move shows the move: its note is visible, the moving item's menu
            // entry reads "Moving to Trash…" and the other item's entry is disabled. The call for
            // small.txt is refused, as requestedPaths proves later.
            DiskAnalyzerView page(f.disk, f.fda);
            page.show();
            QVERIFY(page.isTrashing());
            const auto *note = page.findChild<QWidget *>(QStringLiteral("trashNote"));
            QVERIFY(note && !note->isHidden());
            std::unique_ptr<QMenu> moving(page.entryContextMenu(f.child("big.iso")));
            QCOMPARE(trashAction(moving.get())->text(), QStringLiteral("Moving to Trash\u2026"));
            QVERIFY(!trashAction(moving.get())->isEnabled());
            std::unique_ptr<QMenu> other(page.entryContextMenu(f.child("small.txt")));
            QCOMPARE(trashAction(other.get())->text(), QStringLiteral("Move to Trash (wait for move)"));
            QVERIFY(!trashAction(other.get())->isEnabled());
            page.moveToTrash(f.child("small.txt"));
        }
        // Only now does the held move reach the fake Trash and fail; with no page alive, the
        // failure stays pending in DiskService.
        f.gate.release();
        QVERIFY(f.waitForMoveEnd());
        QCOMPARE(f.trash.requestedPaths(), QStringList{f.child("big.iso").path});
        QVERIFY(f.disk.analyzerTrash().failure().isPending());

        {
            // The next page shows the pending failure as its alert and clears it, so the page
            // after it, later, shows none.
            DiskAnalyzerView page(f.disk, f.fda);
            page.show();
            QVERIFY(page.alert());
            QCOMPARE(page.alert()->text(), QStringLiteral("Couldn't move to trash: Permission denied."));
            QVERIFY(!f.disk.analyzerTrash().failure().isPending());
            QVERIFY(page.findChild<QWidget *>(QStringLiteral("trashNote"))->isHidden());
            std::unique_ptr<QMenu> menu(page.entryContextMenu(f.child("small.txt")));
            QCOMPARE(trashAction(menu.get())->text(), QStringLiteral("Move to Trash"));
            QVERIFY(trashAction(menu.get())->isEnabled());
        }
        DiskAnalyzerView later(f.disk, f.fda);
        later.show();
        QVERIFY(!later.alert());
    }

    // A move in a folder another run is changing stays where it is, and the alert names that run.
    void aMoveInAFolderABatchChangesIsRefused()
    {
        // A FileBrowserModel trashes small.txt in the same root folder through the same fake
        // Trash, and its move is held at the gate, so its run is still going when the analyzer
        // asks.
        TrashFixture f;
        FileBrowserModel browsing;
        browsing.navigate(f.tree.path("root"), true);
        browsing.setSelected({f.child("small.txt").path});
        browsing.trashSelected();
        QVERIFY(browsing.isTrashing());
        DiskAnalyzerView page(f.disk, f.fda);
        page.show();
        page.moveToTrash(f.child("big.iso"));
        // The analyzer's request is refused rather than queued: no move starts, and once the gate
        // opens small.txt is the only path the Trash ever receives.
        QVERIFY(!page.isTrashing());
        QVERIFY(page.alert());
        QCOMPARE(page.alert()->text(),
                 QStringLiteral("Moving items to the Trash in root \u2014 move to the Trash again when it ends"));
        f.gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!browsing.isTrashing(), TrashTimeout);
        QCOMPARE(f.trash.requestedPaths(), QStringList{f.child("small.txt").path});
    }

    // An analyzer scan asked for during a move would measure the item on its way: it runs once, after the move,
    // and shows as running meanwhile, never as a finished scan.
    void aScanAskedForDuringAMoveWaits_data()
    {
        // force asks for a rescan even though a tree exists; stop cancels it while it waits; runs
        // says whether the scan generation must rise by one after the move.
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("runs");
        QTest::newRow("rescan") << true << false << true;
        QTest::newRow("rescan stopped while it waits") << true << true << false;
        QTest::newRow("fresh tree asked for again") << false << false << false;
    }
    void aScanAskedForDuringAMoveWaits()
    {
        QFETCH(bool, force);
        QFETCH(bool, stop);
        QFETCH(bool, runs);
        TrashFixture f;
        const int generation = f.disk.analyzerScanGeneration();
        const QString moved = f.child("big.iso").path;
        // The first move holds at the gate, and a second one is refused while it runs.
        QVERIFY(f.disk.moveAnalyzerItemToTrash(f.child("big.iso")));
        QVERIFY(!f.disk.moveAnalyzerItemToTrash(f.child("small.txt")));

        // Asked mid-move, a forced scan reports as scanning but has not started, so the generation
        // is unchanged and the old root is still there; an unforced request for the same path
        // leaves nothing scanning.
        f.disk.scanAnalyzer(f.tree.path("root"), force);
        QCOMPARE(f.disk.isScanningAnalyzer(), force);
        QCOMPARE(f.disk.analyzerScanGeneration(), generation);
        QVERIFY(f.disk.analyzerRoot().has_value());
        if (stop)
            f.disk.cancelAnalyzerScan();
        QCOMPARE(f.disk.isScanningAnalyzer(), force && !stop);
        QVERIFY(!f.disk.isAnalyzerResultPartial());

        // analyzerTrashFinished carries the Removal, whose path is the moved file, and a bool that
        // is true here for the move that succeeded.
        QSignalSpy finished(&f.disk, &DiskService::analyzerTrashFinished);
        f.gate.release();
        QVERIFY(finished.wait(TrashTimeout));
        QCOMPARE(finished.first().at(0).value<FileEntryTree::Removal>().path, moved);
        QVERIFY(finished.first().at(1).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!f.disk.isScanningAnalyzer(), TrashTimeout);
        // Only the forced, unstopped row runs a scan, so only that row moves the generation on by
        // one.
        QCOMPARE(f.disk.analyzerScanGeneration(), generation + (runs ? 1 : 0));
        QVERIFY(f.disk.analyzerRoot().has_value());
        QVERIFY(!f.disk.isAnalyzerResultPartial());
        // Whether measured again or not, the tree no longer holds the item.
        QVERIFY(f.child("big.iso").path.isEmpty());
        // Only small.txt remains of the two files.
        QCOMPARE(f.disk.analyzerRoot()->children->size(), 1);
    }
};

QUILLMERE_TEST(DiskAnalyzerTrashTest)
#include "tst_DiskAnalyzerTrash.moc"
