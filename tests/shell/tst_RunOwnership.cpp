/*
 * Drives every registered kind of file-changing run through the main window and checks that the
 * run stays with its service, not its page. A page built again shows the running run and refuses a
 * second start, and later shows the outcome. Other cases build services, pages and models directly
 * over the temporary home from PicturesHome. They check that a run over a folder another run is
 * changing is refused with a line naming that run, and that the line goes away once the first run
 * ends. A RunGate parks the first run before its first item so every check sees it mid-run;
 * releasing the gate lets it finish. Each case ends by waiting on the blocking job pool.
 */
#include "AccessibleEvents.h"
#include "FakeProcessRunner.h"
#include "FakeRunningApplications.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "HistoryMark.h"
#include "PageListing.h"
#include "RunCase.h"
#include "RunGate.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "apps/AppManagerView.h"
#include "apps/AppService.h"
#include "apps/ResultBanner.h"
#include "browser/FileBrowserModel.h"
#include "browser/SearchService.h"
#include "browser/SearchView.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateService.h"
#include "foundation/HistoryService.h"
#include "foundation/RunRefusalLine.h"
#include "foundation/RunTracker.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizerService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"
#include "rename/RenameService.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <utime.h>

// Every kind of run that changes files, started through the main window: the run belongs to its service, so a
// page built afresh (switched away from and back) shows it and cannot start a second one, and once the run has
// ended while another page was shown, the page built next shows its outcome and offers its undo. A run over a
// folder another area's run is changing is refused, with a line naming that run, until it ends.
namespace {

// A home whose Downloads hold two pictures and whose Pictures folder one: the folders an organize changes.
struct PicturesHome
{
    // Temporary folder tree that holds the fixture files; its root becomes HOME below.
    FixtureTree tree;
    // Declared after tree, so it is destroyed before the tree.
    ScopedEnvironment environment;

    PicturesHome()
    {
        // The user-dirs file maps Downloads to Dl and Pictures to Pics under $HOME.
        // XDG_CONFIG_HOME is pointed at .config below so that this file is the one found, which
        // makes Dl the organize's source and Pics its picture destination.
        tree.file(QStringLiteral(".config/user-dirs.dirs"),
                  QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n"));
        // a.png and b.png are made with the same arguments, which later lets the duplicate scan
        // find them as one group.
        tree.file(QStringLiteral("Dl/a.png"), 10);
        tree.file(QStringLiteral("Dl/b.png"), 10);
        tree.file(QStringLiteral("Pics/c.png"), 10);
        // HOME is set to the encoded byte form that FileName::encode gives for a path.
        environment.set("HOME", FileName::encode(tree.root()));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(QStringLiteral(".config"))));
    }
};

} // namespace

class RunOwnershipTest : public QObject
{
    Q_OBJECT

private:
    // Processes pending events after the switch so the selected page is in place before the caller
    // looks at it.
    static void showPage(MainWindow &window, SidebarItem page)
    {
        window.selectPage(page);
        QCoreApplication::processEvents();
    }

    // Presses the button of the open confirmation whose text begins with text.
    static bool confirm(QMessageBox *box, const QString &text)
    {
        // A missing confirmation counts as not confirmed, so the start lambdas that use this
        // return false.
        if (!box)
            return false;
        // Only the first button whose text starts with text is clicked; a prefix such as "Clean "
        // matches a longer button text.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().startsWith(text)) {
                button->click();
                return true;
            }
        }
        return false;
    }

    // Sets both the access and modification time to when, in whole seconds; returns false if utime
    // fails.
    static bool setModified(const QString &path, const QDateTime &when)
    {
        // Value-initialized so no field of the struct is left unset.
        struct utimbuf times
        {
        };
        times.actime = time_t(when.toSecsSinceEpoch());
        times.modtime = time_t(when.toSecsSinceEpoch());
        // The path is encoded to its file system bytes before the C call.
        return ::utime(FileName::encode(path).constData(), &times) == 0;
    }

private Q_SLOTS:
    // One row per registered run case, tagged with the case's name. The row carries only the
    // index, because the case's factory is called inside the test itself.
    void everyRunOutlivesItsPage_data()
    {
        QTest::addColumn<int>("index");
        const auto &cases = registeredRunCases();
        for (size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).first) << int(i);
    }
    void everyRunOutlivesItsPage()
    {
        QFETCH(int, index);
        // Held for the whole test so the onboarding flag stays stored while the window exists.
        TestSettings settings;
        // The first-run tour would open over the page and take the keys the cases send.
        settings.store().setBool(QStringLiteral("onboarding.completed"), true);
        // A fresh case object from the factory at this row's index; it outlives the window's inner
        // scope.
        const std::unique_ptr<RunCase> run = registeredRunCases().at(size_t(index)).second();
        {
            // The window lives in this inner scope so it is closed and destroyed before the job
            // pool is drained below.
            MainWindow window;
            window.resize(1280, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            showPage(window, run->page());
            // Each RunCase step returns an empty string on success and a description of what went
            // wrong otherwise, so a failing QCOMPARE prints that description.
            QCOMPARE(run->prepare(window), QString());

            // Held before its first item until the end of the checks.
            RunGate gate;
            // The gate already exists when the run starts, so the run stops at its first item;
            // waitUntilReached then confirms it is parked there.
            QCOMPARE(run->start(window), QString());
            // Polled until the case reports its run as running.
            QTRY_VERIFY(run->isRunning());
            QVERIFY(gate.waitUntilReached());

            // Away and back: a new page over the same run.
            QWidget *first = RunCase::shownPage(window);
            // Dashboard, then the run's page again; the pointer check that follows shows that a
            // different page widget was built.
            showPage(window, SidebarItem::Dashboard);
            showPage(window, run->page());
            // The old pointer is only compared, never dereferenced, since that page may be gone.
            QVERIFY(RunCase::shownPage(window) != first);
            QCOMPARE(run->checkShowsRun(window), QString());
            // A second start on the rebuilt page. processEvents lets any queued start happen
            // before the count, and the tracker must still hold exactly one run.
            run->tryStartAgain(window);
            QCoreApplication::processEvents();
            QCOMPARE(RunTracker::shared().runningRuns().size(), 1);
            // After the refused attempt, the page still shows the same run.
            QCOMPARE(run->checkShowsRun(window), QString());

            // The run ends while another page is shown; the page built next shows what it did.
            showPage(window, SidebarItem::Dashboard);
            // Released only after switching away, so the run ends while its own page is not shown.
            gate.release();
            // Gives the run up to ten seconds to finish its items.
            QTRY_VERIFY_WITH_TIMEOUT(!run->isRunning(), 10000);
            QVERIFY(!RunTracker::shared().isAnyRunning());
            showPage(window, run->page());
            // The page built after the end must show the outcome and offer the undo, though the
            // page that watched the run was replaced.
            QCOMPARE(run->checkShowsOutcome(window), QString());
            window.close();
        }
        // Waits for the blocking pool's leftover jobs before the case object and the settings are
        // destroyed at the end of the function.
        JobPools::blocking().waitForDone(10000);
        QCoreApplication::processEvents();
    }

    // Four rows: whether the organize starts first, the folder the rename page lists, and the
    // exact refusal line. The organize takes pictures from Dl and puts them in Pics, so both
    // folders count as changed by it.
    void aRunOverAFolderAnotherRunChangesIsRefused_data()
    {
        QTest::addColumn<bool>("organizeFirst");
        QTest::addColumn<QString>("renameIn");
        QTest::addColumn<QString>("line");
        QTest::newRow("rename where an organize takes files from")
            << true << "Dl" << QStringLiteral("Organizing files in Dl \u2014 rename again when it ends");
        QTest::newRow("rename where an organize puts files")
            << true << "Pics" << QStringLiteral("Organizing files in Pics \u2014 rename again when it ends");
        QTest::newRow("organize from where a rename runs")
            << false << "Dl" << QStringLiteral("Renaming files in Dl \u2014 organize again when it ends");
        QTest::newRow("organize into where a rename runs")
            << false << "Pics" << QStringLiteral("Renaming files in Pics \u2014 organize again when it ends");
    }
    void aRunOverAFolderAnotherRunChangesIsRefused()
    {
        QFETCH(bool, organizeFirst);
        QFETCH(QString, renameIn);
        QFETCH(QString, line);
        const PicturesHome home;
        const FixtureTree &tree = home.tree;
        // The services are made here, not through a window, and each page is given its service.
        OrganizerService organizer;
        RenameService renamer;
        FileOrganizerView organizerPage(organizer);
        BulkRenameView renamePage(renamer);
        // The models belong to their pages, so these references stay valid while the pages live.
        FileOrganizerModel &organizing = *organizerPage.model();
        BulkRenameModel &renaming = *renamePage.model();

        // Both pages list their folders before the first run starts.
        organizing.setSourceDirectory(tree.path(QStringLiteral("Dl")));
        // With dry run off, organize() starts a real run that moves files.
        organizing.setDryRun(false);
        // Waits for the listing to settle; both Dl pictures must then be selected for organizing.
        QVERIFY(PageListing::settled(organizing));
        QCOMPARE(organizing.selectedCount(), 2);
        // The rename page lists Dl or Pics, depending on the row.
        renaming.setSourceFolder(tree.path(renameIn));
        QVERIFY(PageListing::settled(renaming));
        // The added rule is copied, given the new_ prefix and stored back with setRule.
        RenameRule prefix = *renaming.rule(renaming.addRule(RenameRule::RuleType::AddPrefix));
        prefix.prefix = QStringLiteral("new_");
        renaming.setRule(prefix);
        // At least one listed file gets a new name, so performRename has work to do.
        QVERIFY(renaming.changedCount() > 0);

        RunGate gate;
        // The first run starts and parks at the gate; waitUntilReached confirms it is mid-run
        // before the second start is tried.
        QVERIFY(organizeFirst ? organizing.organize() : renaming.performRename());
        QVERIFY(gate.waitUntilReached());
        // The second start returns false, and the tracker still counts one run.
        QVERIFY(organizeFirst ? !renaming.performRename() : !organizing.organize());
        QCOMPARE(RunTracker::shared().runningRuns().size(), 1);
        // The refusal appears on the refused page: the rename page's result line, or the organizer
        // page's undo result label.
        QLabel *shown = organizeFirst ? renamePage.resultLine() : organizerPage.undoResult();
        QVERIFY(!shown->isHidden());
        QCOMPARE(shown->text(), line);
        QCOMPARE(shown->palette().color(QPalette::WindowText), QColor("#da3633"));
        if (organizeFirst) {
            // Listed again meanwhile, the folder waits for the run's end.
            renaming.loadFiles(tree.path(renameIn));
            QVERIFY(renaming.isListingHeldBack());
            QCOMPARE(renaming.listingWaitsFor(), &organizer.run());
            // Meanwhile the rename page's empty state reads as an organize in progress.
            QVERIFY(renamePage.emptyStateText()->text().startsWith(QStringLiteral("Organizing files\u2026")));
        }

        // Once released, the organize finishes, and the refusal line hides without any new start.
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!RunTracker::shared().isAnyRunning(), 10000);
        QCoreApplication::processEvents();
        QVERIFY(shown->isHidden());
        if (organizeFirst) {
            // The held listing then goes ahead. a.png is listed only when the rename page shows
            // Pics: the organize moved it out of Dl and into Pics, so the check is true for Pics
            // and false for Dl.
            QVERIFY(!renaming.isListingHeldBack());
            QVERIFY(PageListing::settled(renaming));
            QCOMPARE(renaming.sourceFiles().contains(QStringLiteral("a.png")), renameIn == u"Pics");
        }
        JobPools::blocking().waitForDone(10000);
    }

    // The File Browser's Trash batch changes the folder it lists: an organize or a rename there waits for it, and a
    // batch in a folder an organize changes waits for the organize.
    void aTrashBatchAndARunOverOneFolderRefuseEachOther_data()
    {
        // first tells which starts first, the trash batch or the organize; trashIn is the folder
        // the browser lists and trashes from.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("trashIn");
        QTest::addColumn<QString>("line");
        QTest::newRow("organize where a batch runs")
            << "trash"
            << "Dl" << QStringLiteral("Moving items to the Trash in Dl \u2014 organize again when it ends");
        QTest::newRow("rename where a batch runs")
            << "trash"
            << "Dl" << QStringLiteral("Moving items to the Trash in Dl \u2014 rename again when it ends");
        QTest::newRow("batch where an organize takes files from")
            << "organize"
            << "Dl" << QStringLiteral("Organizing files in Dl \u2014 move to the Trash again when it ends");
        QTest::newRow("batch where an organize puts files")
            << "organize"
            << "Pics" << QStringLiteral("Organizing files in Pics \u2014 move to the Trash again when it ends");
    }
    // The browser's Trash batch parks at the same kind of gate as the organize, so each side can
    // be started second while the other is mid-run.
    void aTrashBatchAndARunOverOneFolderRefuseEachOther()
    {
        QFETCH(QString, first);
        QFETCH(QString, trashIn);
        QFETCH(QString, line);
        TestSettings settings;
        const PicturesHome home;
        const FixtureTree &tree = home.tree;
        // The fake trash records the paths it is asked to move; its folder sits inside the tree.
        FakeTrash trash;
        trash.setTrashFolder(tree.path(QStringLiteral("Trash")));
        OrganizerService organizer;
        RenameService renamer;
        FileOrganizerView organizerPage(organizer);
        BulkRenameView renamePage(renamer);
        FileOrganizerModel &organizing = *organizerPage.model();
        BulkRenameModel &renaming = *renamePage.model();
        FileBrowserModel browsing;

        organizing.setSourceDirectory(tree.path(QStringLiteral("Dl")));
        organizing.setDryRun(false);
        QVERIFY(PageListing::settled(organizing));
        QCOMPARE(organizing.selectedCount(), 2);
        renaming.setSourceFolder(tree.path(QStringLiteral("Dl")));
        QVERIFY(PageListing::settled(renaming));
        RenameRule prefix = *renaming.rule(renaming.addRule(RenameRule::RuleType::AddPrefix));
        prefix.prefix = QStringLiteral("new_");
        renaming.setRule(prefix);
        // Both Dl pictures get the prefix, so exactly two files would change.
        QCOMPARE(renaming.changedCount(), 2);
        browsing.navigate(tree.path(trashIn), true);
        QVERIFY(PageListing::settled(browsing));
        // Every listed item of the folder is selected, so the batch covers the whole listing.
        QSet<QString> listed;
        for (const FileItem &item : browsing.items())
            listed.insert(item.path);
        // An empty listing would leave nothing for the batch to move.
        QVERIFY(!listed.isEmpty());
        browsing.setSelected(listed);

        RunGate gate;
        QLabel *shown = nullptr;
        // The batch parks at the gate with isTrashing true. The refused run is chosen from the
        // row's line: organize when the line mentions organize, rename otherwise.
        if (first == u"trash") {
            browsing.trashSelected();
            QVERIFY(browsing.isTrashing());
            QVERIFY(gate.waitUntilReached());
            const bool organize = line.contains(QStringLiteral("organize"));
            QVERIFY(organize ? !organizing.organize() : !renaming.performRename());
            shown = organize ? organizerPage.undoResult() : renamePage.resultLine();
            QVERIFY(!shown->isHidden());
            QCOMPARE(shown->text(), line);
        } else {
            // The organize parks at the gate. The browser's trash request is then refused at once:
            // isTrashing stays false, the alert carries the line, and the fake trash got no paths.
            QVERIFY(organizing.organize());
            QVERIFY(gate.waitUntilReached());
            browsing.trashSelected();
            QVERIFY(!browsing.isTrashing());
            QCOMPARE(browsing.alertMessage(), std::optional<QString>(line));
            QVERIFY(trash.requestedPaths().isEmpty());
        }
        // In both branches only the first run is registered.
        QCOMPARE(RunTracker::shared().runningRuns().size(), 1);

        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!RunTracker::shared().isAnyRunning(), 10000);
        QCoreApplication::processEvents();
        // Only the trash-first branch sets shown, so only that branch's refusal line is checked
        // for hiding after the end.
        if (shown)
            QVERIFY(shown->isHidden());
        JobPools::blocking().waitForDone(10000);
    }

    // A duplicate deletion, a clean and an App Manager removal name the folders of what they move. Over a folder an
    // organize changes, whichever starts second is refused and its page names the first; the history then holds the
    // first run's entry alone, and nothing counts an item the other run would have moved.
    void aRunOverTheFoldersOfAnOrganizeIsRefused_data()
    {
        // other names the second kind of run; line is the refusal shown on whichever page is
        // refused.
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("organizeFirst");
        QTest::addColumn<QString>("line");
        QTest::newRow("deletion where an organize takes files from")
            << "deletion" << true
            << QStringLiteral("Organizing files in Dl \u2014 move to the Trash again when it ends");
        QTest::newRow("organize where a deletion runs")
            << "deletion" << false
            << QStringLiteral("Moving duplicate copies to the Trash in Dl \u2014 organize again when it ends");
        QTest::newRow("clean where an organize takes files from")
            << "clean" << true << QStringLiteral("Organizing files in Dl \u2014 clean again when it ends");
        QTest::newRow("organize where a clean runs")
            << "clean" << false << QStringLiteral("Cleaning up in Dl \u2014 organize again when it ends");
        QTest::newRow("uninstall where an organize takes files from")
            << "uninstall" << true << QStringLiteral("Organizing files in Dl \u2014 uninstall again when it ends");
        QTest::newRow("organize where an uninstall runs")
            << "uninstall" << false << QStringLiteral("Uninstalling Sketch in Dl \u2014 organize again when it ends");
    }
    void aRunOverTheFoldersOfAnOrganizeIsRefused()
    {
        QFETCH(QString, other);
        QFETCH(bool, organizeFirst);
        QFETCH(QString, line);
        TestSettings settings;
        PicturesHome home;
        FixtureTree &tree = home.tree;
        FakeTrash trash;
        trash.setTrashFolder(tree.path(QStringLiteral("Trash")));
        FakeRunningApplications running;
        // Two copies of one picture, both in the Downloads folder and a month and more old.
        const QStringList pictures{tree.path(QStringLiteral("Dl/a.png")), tree.path(QStringLiteral("Dl/b.png"))};
        // Forty days before now, in UTC, so both pictures count as more than a month old.
        for (const QString &picture : pictures)
            QVERIFY(setModified(picture, QDateTime::currentDateTimeUtc().addDays(-40)));
        // A 20-byte AppImage in Dl, removed by the uninstall row; being in Dl puts the uninstall's
        // folder on the organize's source.
        const QString appImage = tree.file(QStringLiteral("Dl/Sketch.AppImage"), 20);

        OrganizerService organizer;
        FileOrganizerView organizerPage(organizer);
        FileOrganizerModel &organizing = *organizerPage.model();
        organizing.setSourceDirectory(tree.path(QStringLiteral("Dl")));
        organizing.setDryRun(false);
        QVERIFY(PageListing::settled(organizing));
        // At least the two pictures are selected; Dl now also holds the AppImage.
        QVERIFY(organizing.selectedCount() >= 2);
        organizerPage.show();

        // The other run's page, readied as far as its start.
        DuplicateService duplicates;
        // Each other-run page is created only in its own row, so the unused pointers stay null and
        // their accessibility checks below are skipped.
        std::unique_ptr<DuplicateFinderView> duplicatesPage;
        CleanupViewModel cleaning;
        std::unique_ptr<SmartCleanupView> cleanupPage;
        AppService apps;
        std::unique_ptr<AppManagerView> appsPage;
        RealInstalledApp sketch;
        // startOther returns true only when the run both started and is running. shownLine returns
        // the refusal text when it is shown, else an empty string.
        std::function<bool()> startOther;
        std::function<QString()> shownLine;
        // Uninstall is the default, and the third branch leaves it as is.
        HistoryEntry::Kind otherKind = HistoryEntry::Kind::Uninstall;
        if (other == u"deletion") {
            // The scan covers Dl only, ignores nothing and counts files of one byte and up, so the
            // two ten-byte pictures form the single group; the 20-byte AppImage has no twin.
            duplicates.setScanPaths({tree.path(QStringLiteral("Dl"))});
            duplicates.setIgnorePaths({});
            duplicates.setMinFileSize(1);
            duplicates.startScan();
            QTRY_VERIFY_WITH_TIMEOUT(!duplicates.isScanning(), 20000);
            QCOMPARE(duplicates.groups().size(), 1);
            duplicates.selectAllDuplicates();
            duplicatesPage = std::make_unique<DuplicateFinderView>(duplicates);
            duplicatesPage->show();
            startOther = [&] {
                duplicatesPage->requestDeletion();
                // The deletion starts only after its confirmation is answered with the Move to
                // Trash button.
                return confirm(duplicatesPage->confirmation(), QStringLiteral("Move to Trash"))
                    && duplicates.isDeleting();
            };
            shownLine = [&] {
                RunRefusalLine *refusal = duplicatesPage->refusalLine();
                return refusal->isVisibleTo(duplicatesPage.get()) ? refusal->text() : QString();
            };
            otherKind = HistoryEntry::Kind::DuplicateDelete;
        } else if (other == u"clean") {
            // The clean scans, then the old-downloads category is marked reviewed and toggled on;
            // QTRY_COMPARE waits until its two old pictures are selected.
            cleaning.scan();
            QTRY_VERIFY_WITH_TIMEOUT(!cleaning.isScanning(), 10000);
            cleaning.setReviewed(QStringLiteral("old-downloads"), true);
            cleaning.toggleCategory(QStringLiteral("old-downloads"));
            QTRY_COMPARE(cleaning.selectedFilePaths().value(QStringLiteral("old-downloads")).size(), 2);
            cleanupPage = std::make_unique<SmartCleanupView>(cleaning);
            cleanupPage->show();
            startOther = [&] {
                cleanupPage->requestClean();
                return confirm(cleanupPage->confirmation(), QStringLiteral("Clean ")) && cleaning.isCleaning();
            };
            shownLine = [&] {
                RunRefusalLine *refusal = cleanupPage->refusalLine();
                return refusal->isVisibleTo(cleanupPage.get()) ? refusal->text() : QString();
            };
            otherKind = HistoryEntry::Kind::Cleanup;
        } else {
            // A record of an installed AppImage built by hand; its identity comes from the file's
            // current status with the Unchanged match.
            sketch.id = QUuid::createUuid();
            sketch.name = QStringLiteral("Sketch");
            sketch.path = appImage;
            sketch.kind = RealInstalledApp::Kind::AppImage;
            sketch.identity = ItemIdentity::from(FileStatus::of(appImage), ItemIdentity::Match::Unchanged);
            appsPage = std::make_unique<AppManagerView>(nullptr, apps);
            startOther = [&] { return apps.startUninstall(sketch, {}) && apps.isRemoving(); };
            // The uninstall's refusal is read from the service's removal result: when that result
            // is a failure, the banner's detail text holds the line.
            shownLine = [&] {
                const std::optional<UninstallResult> result = apps.removalResult();
                return result && !result->success ? appsPage->banner()->detailText() : QString();
            };
        }

        // Marks the history's current position; newer() later returns only the entries added after
        // it.
        const HistoryMark mark;
        RunGate gate;
        // The refusal's line is heard as it appears.
        const AccessibleEvents heard;
        if (organizeFirst) {
            QVERIFY(organizing.organize());
            QVERIFY(gate.waitUntilReached());
            // The second start fails, and the refused page's line must equal the row's line. For
            // the deletion and clean pages, exactly one ObjectShow must be heard for that line.
            QVERIFY(!startOther());
            QCOMPARE(shownLine(), line);
            if (duplicatesPage)
                QCOMPARE(heard.count(QAccessible::ObjectShow, duplicatesPage->refusalLine()), 1);
            if (cleanupPage)
                QCOMPARE(heard.count(QAccessible::ObjectShow, cleanupPage->refusalLine()), 1);
        } else {
            QVERIFY(startOther());
            QVERIFY(gate.waitUntilReached());
            // Other run first: the organize is refused, and its undo result label shows the line
            // and is announced once.
            QVERIFY(!organizing.organize());
            QVERIFY(!organizerPage.undoResult()->isHidden());
            QCOMPARE(organizerPage.undoResult()->text(), line);
            QCOMPARE(heard.count(QAccessible::ObjectShow, organizerPage.undoResult()), 1);
        }
        QCOMPARE(RunTracker::shared().runningRuns().size(), 1);

        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!RunTracker::shared().isAnyRunning(), 10000);
        QCoreApplication::processEvents();
        if (organizeFirst) {
            // The refusal's line went with the organize; the pictures are where it put them, none in the Trash.
            if (other != u"uninstall")
                QCOMPARE(shownLine(), QString());
            // The organize ran alone: nothing reached the Trash, and a.png now sits in Pics.
            QVERIFY(trash.requestedPaths().isEmpty());
            QVERIFY(QFile::exists(tree.path(QStringLiteral("Pics/a.png"))));
        } else {
            // The other run ran alone: the organize's label is hidden again, and a.png never
            // reached Pics.
            QVERIFY(organizerPage.undoResult()->isHidden());
            QVERIFY(!QFile::exists(tree.path(QStringLiteral("Pics/a.png"))));
        }
        // One entry, the first run's.
        QTRY_COMPARE(mark.newer().size(), 1);
        QCOMPARE(mark.newer().constFirst().kind, organizeFirst ? HistoryEntry::Kind::Organize : otherKind);
        JobPools::blocking().waitForDone(10000);
        // Waits for any scan still going before the services are destroyed at the end of the test.
        QTRY_VERIFY_WITH_TIMEOUT(!duplicates.isScanning() && !cleaning.isScanning(), 20000);
    }

    // Search's move of a hit in a folder a batch is changing stays where it is; its note names the batch until it ends.
    void aSearchMoveInAFolderABatchChangesIsRefused()
    {
        // Only HOME is set here; the search finds a.png and the batch trashes b.png, both in Dl.
        FixtureTree tree;
        const QString hit = tree.file(QStringLiteral("Dl/a.png"), 10);
        const QString batched = tree.file(QStringLiteral("Dl/b.png"), 10);
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(tree.root()));
        FakeProcessRunner runner;
        // Every process the search launches prints the hit's encoded path followed by a NUL, so
        // the search yields exactly a.png.
        runner.setHandler([found = FileName::encode(hit) + '\0'](const FakeProcessRunner::Call &) {
            return FakeProcessRunner::output(found);
        });
        FakeTrash trash;
        // A plain semaphore replaces RunGate here. The fake trash blocks each move on it for up to
        // ten seconds, until the test releases a permit.
        QSemaphore gate;
        trash.setBeforeMove([&gate](const QString &) { gate.tryAcquire(1, 10000); });
        SearchView view;
        view.setQuery(QStringLiteral("a"));
        view.performSearch();
        QTRY_VERIFY(!SearchService::shared().isSearching());
        QCOMPARE(SearchService::shared().results().size(), 1);
        FileBrowserModel browsing;
        browsing.navigate(tree.path(QStringLiteral("Dl")), true);
        QVERIFY(PageListing::settled(browsing));
        browsing.setSelected({batched});
        browsing.trashSelected();
        QVERIFY(browsing.isTrashing());

        // Moving the hit is refused at once: the search service never starts trashing, and the
        // note names the browser's batch.
        view.moveResultToTrash(SearchService::shared().results().first());
        QVERIFY(!SearchService::shared().isTrashing());
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("trashNote"))->isHidden());
        QCOMPARE(view.trashNoteText(),
                 QStringLiteral("Moving items to the Trash in Dl \u2014 move to the Trash again when it ends"));
        // One permit lets the batch's single move go ahead.
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!browsing.isTrashing(), 10000);
        QTRY_VERIFY(view.findChild<QWidget *>(QStringLiteral("trashNote"))->isHidden());
        // Only b.png was asked to move; the refused a.png never reached the trash.
        QCOMPARE(trash.requestedPaths(), QStringList{batched});
        // Clears the shared search results before the function ends.
        view.clearSearch();
        JobPools::blocking().waitForDone(10000);
    }
};

// Registers the test class with the suite's test registry.
QUILLMERE_TEST(RunOwnershipTest)
#include "tst_RunOwnership.moc"
