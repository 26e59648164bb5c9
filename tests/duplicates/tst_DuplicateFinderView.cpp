/*
 * Drives the duplicate finder page through a DuplicatePage fixture: a DuplicateFinderView over a
 * DuplicateService, with fake trash, viewer, folder picker, history, log and settings over fixture
 * folders. Most tests build the page over the two-three-two layout and scan. They then click,
 * press keys, trigger menu actions or call view methods. They check the stat texts, each copy's
 * mark through keepOf and markedForDeletion, and what reached the fake trash, viewer, picker and
 * history. Byte texts are built from the on-disk size of one copy, because wasted and to-delete
 * count disk blocks. The locale is fixed to US English so the formatted counts and sizes match the
 * expected strings.
 */
#include "DuReference.h"
#include "DuplicatePage.h"
#include "FakeFolderPicker.h"
#include "RowRegions.h"
#include "TestRegistry.h"

#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateListModel.h"
#include "duplicates/DuplicateListView.h"
#include "duplicates/DuplicateService.h"
#include "duplicates/DuplicateSettingsPanel.h"
#include "duplicates/DuplicateTypeFilter.h"
#include "foundation/FormatBytes.h"
#include "foundation/HistoryService.h"
#include "foundation/PillButton.h"
#include "foundation/StatLabel.h"
#include "foundation/UnavailablePillButton.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

class DuplicateFinderViewTest : public QObject
{
    Q_OBJECT

    using Page = DuplicatePage;
    // Three groups of 2, 3 and 2 copies: one.txt in a and b, two.jpg in a, b and c, three.zip in a
    // and b, seven files in all.
    static QList<QStringList> twoThreeTwo() { return DuplicatePage::twoThreeTwo(); }

private Q_SLOTS:
    // Fixes number and byte formatting, so texts such as "1.0 MB" and "4 files" compare as literal
    // strings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Space on Start Scan keeps the keyboard on it while the scan runs, and after (as Rescan): never on the scan
    // folder's button after it, whose Space would open a chooser.
    void startScanKeepsTheKeyboard()
    {
        Page page(twoThreeTwo());
        // The fake picker records every chooser request; the last check needs it to stay empty.
        FakeFolderPicker picker;
        DuplicateFinderView &view = *page.view;
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        UnavailablePillButton *start = view.settingsPanel()->startButton();
        start->setFocus(Qt::TabFocusReason);
        // Focus arrives through the event loop, so this waits instead of comparing at once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(start));
        QTest::keyClick(start, Qt::Key_Space);
        // The scan is still running right after the key, so the checks that follow see the busy
        // state.
        QVERIFY(page.service->isScanning());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(start));
        QVERIFY(!start->isAvailable() && start->isBusy());
        // This Space goes to whatever holds focus. Had focus moved to the scan folder's button, it
        // would open a chooser, and the picker would record a request.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Waits up to 20 seconds for the scan to end.
        QVERIFY(QTest::qWaitFor([&] { return !page.service->isScanning(); }, 20000));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(start));
        QCOMPARE(start->text(), QStringLiteral("Rescan"));
        QVERIFY(start->isAvailable());
        QVERIFY(picker.requests.isEmpty());
    }

    void sectionsFollowTheScan()
    {
        Page page(twoThreeTwo());
        DuplicateFinderView &view = *page.view;
        // Before a scan: settings and the empty state, no totals, no toggle.
        QVERIFY(view.isSettingsShown());
        QVERIFY(view.isEmptyStateShown());
        QVERIFY(!view.isResultsShown());
        QVERIFY(!view.isStatsShown());
        QVERIFY(!view.settingsToggle()->isVisibleTo(&view));
        QCOMPARE(view.settingsPanel()->startButton()->text(), "Start Scan");

        // Scanning: progress with Cancel, panel forced, the bars over an empty list.
        page.service->startScan();
        QVERIFY(view.isProgressShown());
        QVERIFY(view.cancelButton()->isVisibleTo(&view));
        QVERIFY(view.isSettingsShown());
        QVERIFY(view.isResultsShown());
        QVERIFY(!view.isEmptyStateShown());
        // The list is emptied while the scan runs, so no rows from an earlier state show under the
        // progress bars.
        QCOMPARE(page.model()->rowCount(), 0);
        QVERIFY(!view.settingsPanel()->startButton()->isAvailable());
        // Ctrl+R while scanning does nothing.
        QSignalSpy scanning(page.service.get(), &DuplicateService::isScanningChanged);
        view.rescan();
        QVERIFY(scanning.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !page.service->isScanning(); }, 20000));

        // 2, 3 and 2 copies of 1,000 bytes, each filling a block: wasted and to delete count the blocks.
        const qint64 copy = DuReference::size(page.home.path("a/one.txt"));
        QVERIFY(copy >= 1000);
        QCOMPARE(view.groupsStat()->value(), "3");
        QCOMPARE(view.filesStat()->value(), "7");
        // Groups of 2, 3 and 2 copies waste 1 + 2 + 1 = 4 copies.
        QCOMPARE(view.wastedStat()->value(), formatBytes(4 * copy));
        // A fresh scan keeps each group's first copy.
        QCOMPARE(view.toDeleteStat()->value(), QStringLiteral("4 files (%1)").arg(formatBytes(4 * copy)));
        // With nothing marked, the to-delete stat and the delete bar are hidden.
        page.service->selectNone();
        QVERIFY(!view.toDeleteStat()->isVisibleTo(&view));
        QVERIFY(!view.isDeleteBarShown());
        // Each group adds a header row and one row per copy: 3 + 7 = 10.
        QCOMPARE(page.model()->rowCount(), 3 + 7);
        QCOMPARE(view.settingsPanel()->startButton()->text(), "Rescan");
        QVERIFY(view.settingsToggle()->isVisibleTo(&view));
        QCOMPARE(view.settingsToggle()->text(), "Hide Settings");
        QCOMPARE(view.settingsToggle()->accessibleName(), "Hide Settings");
        // Clicking the toggle hides the panel and flips both its text and its accessible name.
        QTest::mouseClick(view.settingsToggle(), Qt::LeftButton);
        QVERIFY(!view.isSettingsShown());
        QCOMPARE(view.settingsToggle()->text(), "Settings");
        QCOMPARE(view.settingsToggle()->accessibleName(), "Settings");
        QVERIFY(!view.settingsToggle()->isChecked());

        // A scan that finds nothing shows the panel again although the flag stays off.
        page.service->setScanPaths({page.outside.folder("empty")});
        QVERIFY(page.scan());
        // The panel shows again with the empty state even though the hide flag set above stays
        // off, and the toggle is hidden.
        QVERIFY(!view.showSettings());
        QVERIFY(view.isSettingsShown());
        QVERIFY(view.isEmptyStateShown());
        QVERIFY(!view.settingsToggle()->isVisibleTo(&view));
    }

    void typeFilter_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("passes");
        // The extension is compared without case, so "JPG" counts as an image.
        QTest::newRow("capital JPG") << QStringList{"A.JPG", "b.txt"} << "images" << true;
        // A first copy with no extension fails the filter even though the second copy is a PNG.
        QTest::newRow("no extension first") << QStringList{"photo", "photo.png"} << "images" << false;
        QTest::newRow("only the first decides") << QStringList{"a.txt", "a.jpg"} << "images" << false;
        // Only the part after the last dot counts: "gz" is an archive.
        QTest::newRow("last dot") << QStringList{"x.tar.gz", "y.tar.gz"} << "archives" << true;
        // The "all" key passes any group, even one whose copies have no extensions.
        QTest::newRow("all keeps anything") << QStringList{"noext", "other"} << "all" << true;
        // A key the filter does not know rejects every group.
        QTest::newRow("unknown key") << QStringList{"a.jpg", "b.jpg"} << "pictures" << false;
    }

    void typeFilter()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, key);
        QFETCH(bool, passes);
        DuplicateFileGroup group;
        for (const QString &name : names)
            group.files.append({QUuid::createUuid(), name, QStringLiteral("/d/") + name, {}, true, 0, 0});
        // The filter is a static function, so no page or model is needed.
        QCOMPARE(DuplicateTypeFilter::passes(group, key), passes);
    }

    // "Each" is a copy's file size; wasted and recoverable are disk space, and the header says so where they differ.
    void groupHeaderSaysWhatItCounts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("onDisk");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("recoverable");
        // 1 << 20 bytes, shown as "1.0 MB" under the fixed locale.
        const qint64 mib = 1 << 20;
        // Allocation equals the size, so the header adds no on-disk part. Three copies waste two:
        // 2.0 MB.
        QTest::newRow("blocks as large as the file")
            << mib << QList<qint64>{mib, mib, mib} << "3 copies \u00b7 1.0 MB each \u00b7 2.0 MB wasted"
            << "2.0 MB recoverable";
        // A 2 GiB file whose copies hold 1 MiB each shows the disk figure in brackets. Wasted is
        // that 1 MiB, not 2 GiB.
        QTest::newRow("sparse copies") << 2048 * mib << QList<qint64>{mib, mib}
                                       << "2 copies \u00b7 2.0 GB each (1.0 MB on disk) \u00b7 1.0 MB wasted"
                                       << "1.0 MB recoverable";
        // Copies with different allocations show the range from least to most, joined by an en
        // dash. Keeping the 1 MiB copy wastes 2.0 GB.
        QTest::newRow("a sparse and a full copy")
            << 2048 * mib << QList<qint64>{mib, 2048 * mib}
            << "2 copies \u00b7 2.0 GB each (1.0 MB\u20132.0 GB on disk) \u00b7 2.0 GB wasted"
            << "2.0 GB recoverable";
        // A 1000-byte file fills a 4096-byte block, so wasted (4.0 KB) is larger than the file
        // itself.
        QTest::newRow("small files fill a block") << qint64(1000) << QList<qint64>{4096, 4096}
                                                  << "2 copies \u00b7 1000 B each (4.0 KB on disk) \u00b7 4.0 KB wasted"
                                                  << "4.0 KB recoverable";
    }
    void groupHeaderSaysWhatItCounts()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, onDisk);
        QFETCH(QString, subtitle);
        QFETCH(QString, recoverable);
        DuplicateFileGroup group;
        group.id = QUuid::createUuid();
        group.size = size;
        for (const qint64 bytes : onDisk) {
            DuplicateFileEntry entry{QUuid::createUuid(), "copy.bin", "/d/copy.bin", {}};
            // Only the allocation varies per copy; every copy has the same size.
            entry.allocated = bytes;
            group.files.append(entry);
        }
        DuplicateListModel model;
        // A single group puts its header at row 0, which is where the subtitle and recoverable
        // roles are read.
        model.setGroups({group});
        QCOMPARE(model.index(0).data(DuplicateListModel::SubtitleRole).toString(), subtitle);
        QCOMPARE(model.index(0).data(DuplicateListModel::RecoverableRole).toString(), recoverable);
        // The header's accessible text ends with the subtitle, so a screen reader hears the same
        // counts as the screen shows.
        QVERIFY(model.index(0).data(Qt::AccessibleTextRole).toString().endsWith(subtitle));
    }

    void aChipMatchingNothingKeepsTheResults()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        page.service->selectAllDuplicates();
        // None of the copies is a media file, so this chip matches no group.
        QTest::mouseClick(page.view->chip("media"), Qt::LeftButton);
        QCOMPARE(page.view->filter(), "media");
        QVERIFY(page.view->chip("media")->isChecked());
        QCOMPARE(page.view->groupsStat()->value(), "0");
        QCOMPARE(page.view->filesStat()->value(), "0");
        QCOMPARE(page.view->wastedStat()->value(), formatBytes(0));
        QCOMPARE(page.model()->rowCount(), 0);
        // With no rows shown, every bulk mark button is disabled.
        for (PillButton *button : page.view->bulkButtons())
            QVERIFY(!button->isEnabled());
        // An empty filter result keeps the results section instead of falling back to the empty
        // state.
        QVERIFY(page.view->isResultsShown());
        QVERIFY(!page.view->isEmptyStateShown());
        // The marks hidden by the chip still count.
        const qint64 copy = DuReference::size(page.home.path("a/one.txt"));
        // Four copies are marked by selectAllDuplicates above; they are hidden by the chip but
        // still counted.
        QCOMPARE(page.view->toDeleteStat()->value(), QStringLiteral("4 files (%1)").arg(formatBytes(4 * copy)));
    }

    void bulkButtonsMarkEveryGroup_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("kept"); // empty: one copy of each group, whichever
        QTest::newRow("select all") << "Select All Duplicates" << QStringList();
        // Select None unmarks everything, so all seven copies are expected kept.
        QTest::newRow("select none") << "Select None"
                                     << QStringList{"a/one.txt", "b/one.txt",   "a/two.jpg",  "b/two.jpg",
                                                    "c/two.jpg", "a/three.zip", "b/three.zip"};
        // The b copies are one day old, the newest in each group.
        QTest::newRow("keep newest") << "Keep Newest" << QStringList{"b/one.txt", "b/two.jpg", "b/three.zip"};
        // For one.txt and three.zip the a copy (two days) is the oldest; for two.jpg it is the c
        // copy (three days).
        QTest::newRow("keep oldest") << "Keep Oldest" << QStringList{"a/one.txt", "c/two.jpg", "a/three.zip"};
    }
    void bulkButtonsMarkEveryGroup()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, kept);
        Page page(twoThreeTwo());
        // The b copies are the newest, the c copy the oldest.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QStringList files{"a/one.txt", "b/one.txt",   "a/two.jpg",  "b/two.jpg",
                                "c/two.jpg", "a/three.zip", "b/three.zip"};
        for (const QString &file : files) {
            // b copies are 1 day old, a copies 2 and c copies 3, which gives each group a distinct
            // newest and oldest.
            const int daysOld = file.startsWith(u'b') ? 1 : file.startsWith(u'a') ? 2 : 3;
            // Dates are set before the scan, so the scan reads them.
            QVERIFY(FixtureTree::setModified(page.home.path(file), now.addDays(-daysOld)));
        }
        QVERIFY(page.scan());
        // Select None needs marks to remove, so every duplicate is marked first.
        if (button == "Select None")
            page.service->selectAllDuplicates();

        PillButton *pressed = nullptr;
        for (PillButton *candidate : page.view->bulkButtons()) {
            if (candidate->accessibleName() == button)
                pressed = candidate;
        }
        // The button is found by its accessible name and must be enabled; a null here means the
        // name did not match.
        QVERIFY(pressed && pressed->isEnabled());
        QTest::mouseClick(pressed, Qt::LeftButton);

        if (kept.isEmpty()) {
            // Select All leaves which copy stays open, so only the count is checked: one kept copy
            // per group, 3 in all.
            QCOMPARE(std::count_if(files.begin(), files.end(), [&](const QString &file) { return page.keepOf(file); }),
                     3);
        } else {
            for (const QString &file : files)
                QVERIFY2(page.keepOf(file) == kept.contains(file), qPrintable(file));
        }
        // If every copy is kept, the to-delete stat hides. Otherwise each button marks four
        // copies, and four copies' size is expected.
        if (kept.size() == files.size()) {
            QVERIFY(!page.view->toDeleteStat()->isVisibleTo(page.view.get()));
        } else {
            const qint64 copy = DuReference::size(page.home.path(files.first()));
            QCOMPARE(page.view->toDeleteStat()->value(), QStringLiteral("4 files (%1)").arg(formatBytes(4 * copy)));
        }
    }

    void marksUnderAnotherChipAreCountedAndMoved()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        // Marks a/one.txt for deletion.
        page.toggle("a/one.txt");
        QVERIFY(!page.keepOf("a/one.txt"));
        page.view->setFilter("images");
        // The images chip hides the one.txt group, so the marked copy has no row.
        QCOMPARE(page.rowOf("a/one.txt"), -1);
        // The delete bar and stat still count the hidden mark, and Move to Trash acts on it.
        QVERIFY(page.view->isDeleteBarShown());
        const QString copy = formatBytes(DuReference::size(page.home.path("a/one.txt")));
        QCOMPARE(page.view->deleteBarText(), QStringLiteral("1 files marked for deletion (%1)").arg(copy));
        QCOMPARE(page.view->toDeleteStat()->value(), QStringLiteral("1 files (%1)").arg(copy));

        QTest::mouseClick(page.view->moveToTrashButton(), Qt::LeftButton);
        QVERIFY(page.view->confirmation());
        QCOMPARE(page.view->confirmation()->windowTitle(), "Confirm Deletion");
        QCOMPARE(page.view->confirmation()->text(),
                 QStringLiteral("Move 1 files (%1) to Trash? This can be undone from the Trash.").arg(copy));
        // The history size before the move, so exactly one new entry can be checked.
        const qsizetype history = HistoryService::shared().entries().size();
        QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
        page.confirmButton("Move to Trash")->click();
        // The move finishes asynchronously; waits up to 5 seconds.
        QVERIFY(finished.wait(5000));
        QVERIFY(!FixtureTree::exists(page.home.path("a/one.txt")));
        // Recorded once: one log line, one history entry.
        QTRY_COMPARE(HistoryService::shared().entries().size(), history + 1);
        QCOMPARE(HistoryService::shared().entries().first().paths, QStringList{page.home.path("a/one.txt")});
        QVERIFY(page.log.lines().last().text.contains("Deleted 1 duplicate files"));
        // The one.txt group is left with a single copy and drops out, leaving two groups.
        QCOMPARE(page.service->groups().size(), 2);
        QVERIFY(!page.view->isDeleteBarShown());
        QVERIFY(page.service->markedForDeletion().isEmpty());
        QCOMPARE(page.view->outcomeText(), QStringLiteral("Moved 1 duplicate copy to the Trash (%1)").arg(copy));
    }

    // A group whose every copy is marked keeps them all: the confirmation counts only what will move and says which
    // stay and why, offers no move when nothing can, and the outcome gives the reason.
    void aGroupMarkedWholeStaysAndIsSaid_data()
    {
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message"); // %1: the size of one copy
        QTest::addColumn<QString>("outcome"); // empty: nothing to confirm
        // The shared reason used in both the confirmation and the outcome.
        const QString rule = "every copy of their group is marked, and one copy of each group is always kept";
        // Both copies of one.txt marked: nothing can move, so the dialog offers no move. The empty
        // outcome tells the test to stop after closing it.
        QTest::newRow("every copy of one group")
            << QStringList{"a/one.txt", "b/one.txt"} << "Nothing to Move"
            << "None of the 2 marked files can be moved: " + rule + ". Unmark the copy to keep in each group."
            << "";
        // Adds b/two.jpg, the one copy that can move. The two one.txt copies are reported as
        // staying.
        QTest::newRow("one group whole and a copy of another")
            << QStringList{"a/one.txt", "b/one.txt", "b/two.jpg"} << "Confirm Deletion"
            << "Move 1 files (%1) to Trash? This can be undone from the Trash.\n\n2 other marked files stay where they "
               "are: "
                + rule + "."
            << "Moved 1 duplicate copy to the Trash (%1) \u00b7 2 could not be moved: every copy of their group was "
               "marked, and one copy of each group is always kept";
    }
    void aGroupMarkedWholeStaysAndIsSaid()
    {
        QFETCH(QStringList, marked);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, outcome);
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        for (const QString &relative : std::as_const(marked))
            page.toggle(relative);
        const QString copy = formatBytes(DuReference::size(page.home.path("a/one.txt")));
        // A case moves something exactly when it gives an outcome text.
        const bool moves = !outcome.isEmpty();
        // The delete bar counts every mark and its size (2 or 3 copies) and adds that 2 stay.
        QCOMPARE(page.view->deleteBarText(),
                 QStringLiteral("%1 files marked for deletion (%2) \u00b7 2 stay: every copy of their group is marked")
                     .arg(marked.size())
                     .arg(formatBytes(marked.size() * DuReference::size(page.home.path("a/one.txt")))));
        // The to-delete stat counts only what will move: one copy, or nothing as "0 B".
        QCOMPARE(page.view->toDeleteStat()->value(),
                 QStringLiteral("%1 files (%2)").arg(moves ? 1 : 0).arg(moves ? copy : "0 B"));

        page.view->requestDeletion();
        QVERIFY(page.view->confirmation());
        QCOMPARE(page.view->confirmation()->windowTitle(), title);
        QCOMPARE(page.view->confirmation()->text(), message.arg(copy));
        // A Move to Trash button exists only when something can move.
        QCOMPARE(page.confirmButton("Move to Trash") != nullptr, moves);
        QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
        page.confirmButton(moves ? "Move to Trash" : "OK")->click();
        // With nothing movable, closing the dialog starts no deletion and sends nothing to the
        // trash.
        if (!moves) {
            QTRY_VERIFY(!page.view->confirmation());
            QVERIFY(!page.service->isDeleting());
            QVERIFY(page.trash.requestedPaths().isEmpty());
            return;
        }
        QVERIFY(finished.wait(5000));
        // Only b/two.jpg reaches the trash; both marked one.txt copies stay in place.
        QCOMPARE(page.trash.requestedPaths(), QStringList{page.home.path("b/two.jpg")});
        QVERIFY(FixtureTree::exists(page.home.path("a/one.txt")) && FixtureTree::exists(page.home.path("b/one.txt")));
        QCOMPARE(page.view->outcomeText(), outcome.arg(copy));
    }

    void cancellingTheConfirmationChangesNothing()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        page.toggle("b/two.jpg");
        const qsizetype history = HistoryService::shared().entries().size();
        page.view->requestDeletion();
        QVERIFY(page.view->confirmation());
        page.confirmButton("Cancel")->click();
        QTRY_VERIFY(!page.view->confirmation());
        // Gives any queued work a moment to run before checking that nothing reached the trash or
        // history.
        QTest::qWait(50);
        QVERIFY(page.trash.requestedPaths().isEmpty());
        QCOMPARE(HistoryService::shared().entries().size(), history);
        // Cancelling also keeps the mark itself.
        QVERIFY(!page.keepOf("b/two.jpg"));
    }

    void clicksToggleOnceAndRevealOnlyReveals()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        // Spies tell a full model reset apart from row updates: a reset would lose the scroll
        // position.
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(page.model(), &QAbstractItemModel::dataChanged);
        const int row = page.rowOf("a/two.jpg");
        QVERIFY(row >= 0);

        // A click on the row marks a/two.jpg for deletion.
        page.clickRow("a/two.jpg");
        QVERIFY(!page.keepOf("a/two.jpg"));
        QVERIFY(page.service->markedForDeletion().contains(page.home.path("a/two.jpg")));
        // The accessible text begins with the mark and then the path, e.g. "DELETE, /…/a/two.jpg".
        QVERIFY(page.model()
                    ->index(row)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith("DELETE, " + page.home.path("a/two.jpg")));

        // A click on the badge toggles the mark back to kept.
        page.click("a/two.jpg", DuplicateListView::badgeRect(page.card(row)).center());
        QVERIFY(page.keepOf("a/two.jpg"));
        QVERIFY(!page.service->markedForDeletion().contains(page.home.path("a/two.jpg")));

        // A click on the reveal button reveals the file and leaves the mark alone.
        page.click("a/two.jpg", DuplicateListView::revealRect(page.card(row)).center());
        QVERIFY(page.keepOf("a/two.jpg"));
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{page.home.path("a/two.jpg")}});
        // Marks only: the rows stay, so the scroll does.
        QCOMPARE(reset.size(), 0);
        // At least two dataChanged signals, one per toggle, carry the mark changes instead of a
        // reset.
        QVERIFY(changed.size() >= 2);

        // A row of a group that is gone does nothing.
        page.view->toggleKeep(QUuid::createUuid(), page.model()->fileIdAt(row));
        QVERIFY(page.keepOf("a/two.jpg"));
    }

    void rowPartsCarryHelpTextsAndNames()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        const int row = page.rowOf("a/two.jpg");
        DuplicateListView *list = page.list();
        // Scrolls the row into view so it is laid out and has an accessible node and rects.
        list->scrollTo(page.model()->index(row));
        QAccessibleInterface *item = RowRegions::rowNode(list, row);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QVERIFY(item->text(QAccessible::Name).startsWith("KEEP, " + page.home.path("a/two.jpg")));
        // A file row has two pressable regions, in order: the keep badge and the reveal button.
        QCOMPARE(RowRegions::regionNames(list, row),
                 QStringList({"Click to mark this copy for deletion", "Reveal in File Manager"}));
        const QRect card = page.card(row);
        QCOMPARE(RowRegions::toolTipAt(list, DuplicateListView::keepBadgeRect(card, true).center()),
                 "Click to mark this copy for deletion");
        QCOMPARE(RowRegions::toolTipAt(list, DuplicateListView::revealRect(card).center()), "Reveal in File Manager");
        // Outside both regions the card has no tooltip.
        QCOMPARE(RowRegions::toolTipAt(list, card.center()), QString());

        // Pressed by a screen reader as by a click: the badge toggles, the reveal button reveals.
        RowRegions::press(list, row, 0);
        QVERIFY(!page.keepOf("a/two.jpg"));
        QCOMPARE(RowRegions::regionNames(list, row).constFirst(), "Click to keep this copy");
        QCOMPARE(RowRegions::toolTipAt(list, DuplicateListView::keepBadgeRect(card, false).center()),
                 "Click to keep this copy");
        // Region 1 reveals only; the mark set by region 0 stays.
        RowRegions::press(list, row, 1);
        QVERIFY(!page.keepOf("a/two.jpg"));
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{page.home.path("a/two.jpg")}});

        // The group's header offers its Newest and Oldest commands.
        int header = row;
        while (!page.model()->isHeader(header))
            --header;
        QCOMPARE(RowRegions::regionNames(list, header), QStringList({"Newest", "Oldest"}));
        QSignalSpy marked(page.service.get(), &DuplicateService::groupsChanged);
        // Region 1 of a header is "Oldest": one press changes the marks of the group in a single
        // groupsChanged.
        RowRegions::press(list, header, 1);
        QCOMPARE(marked.size(), 1);
    }

    void theRowMenu()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        const int row = page.rowOf("b/two.jpg");
        // The menu is returned to the caller, who owns it; unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(page.list()->makeContextMenu(row, nullptr));
        QStringList texts;
        // Separators are written as "-" so the menu's layout can be compared as one list.
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts,
                 (QStringList{"Open", "Quick Look", "Reveal in File Manager", "Copy Path", "-", "Mark for Deletion",
                              "Keep Only This (mark others for deletion)"}));

        menu->actions().at(1)->trigger();
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{page.home.path("b/two.jpg")}});
        QCOMPARE(page.viewer.openedPaths(), QStringList{page.home.path("b/two.jpg")});

        const QSet<QString> marked = page.service->markedForDeletion();
        // Index 6 is "Keep Only This": b/two.jpg becomes kept and the other two copies of its
        // group become marked.
        menu->actions().at(6)->trigger();
        QVERIFY(page.keepOf("b/two.jpg"));
        QVERIFY(!page.keepOf("a/two.jpg"));
        QVERIFY(!page.keepOf("c/two.jpg"));
        QCOMPARE(page.service->markedForDeletion(), marked);

        std::unique_ptr<QMenu> again(page.list()->makeContextMenu(page.rowOf("a/two.jpg"), nullptr));
        // a/two.jpg is now marked, so the mark item after the separator offers to keep it instead.
        QCOMPARE(again->actions().at(5)->text(), "Keep This One");
    }

    void keysMoveOverCopies()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        // Selects the first copy, skipping the header at row 0.
        page.view->selectFirst();
        const int first = page.model()->firstFileRow();
        QCOMPARE(first, 1);
        QCOMPARE(page.list()->currentIndex().row(), first);
        // Up from the first copy stays put, since only a header lies above.
        QTest::keyClick(page.list(), Qt::Key_Up);
        QCOMPARE(page.list()->currentIndex().row(), first); // the header above is passed over
        // Down to the last copy of the first group, then over the next header.
        const int copies = int(page.service->groups().first().files.size());
        for (int i = 0; i < copies; ++i)
            QTest::keyClick(page.list(), Qt::Key_Down);
        // Moving Down once per copy in the first group lands past its next header. With 2 copies
        // from row 1: rows 2 and then 4, skipping the header at 3.
        QCOMPARE(page.list()->currentIndex().row(), first + copies + 1);
        QVERIFY(!page.model()->isHeader(page.list()->currentIndex().row()));

        const QString path = page.list()->currentIndex().data(DuplicateListModel::PathRole).toString();
        // Space toggles the current copy's mark and Return opens it through the viewer.
        QTest::keyClick(page.list(), Qt::Key_Space);
        QVERIFY(page.service->markedForDeletion().contains(path));
        QTest::keyClick(page.list(), Qt::Key_Return);
        QCOMPARE(page.viewer.openedPaths(), QStringList{path});
        // End goes to the very last row, a copy of the last group.
        QTest::keyClick(page.list(), Qt::Key_End);
        QCOMPARE(page.list()->currentIndex().row(), page.model()->rowCount() - 1);
    }

    // Alt and a letter open the menus: an "&" in a scan folder's path takes no key.
    void scanFolderNamesTakeNoAltKeys()
    {
        Page page(QList<QStringList>{});
        // A folder whose name holds "&", which a button would read as an Alt shortcut marker.
        const QString folder = page.outside.folder("R&D");
        FakeFolderPicker picker;
        picker.setAnswer(folder);
        page.view->settingsPanel()->addScanDirectory();
        QAbstractButton *row = nullptr;
        for (QAbstractButton *button : page.view->settingsPanel()->findChildren<QAbstractButton *>()) {
            // The row's text shows the path as it is, so it is found by comparing against the
            // folder.
            if (button->text() == folder)
                row = button;
        }
        QVERIFY(row);
        // No shortcut is taken, so Alt+D still reaches the menus.
        QVERIFY(row->shortcut().isEmpty());
    }

    void scanFolders()
    {
        Page page(QList<QStringList>{});
        DuplicateSettingsPanel *panel = page.view->settingsPanel();
        const QString home = page.home.root();
        // The scan paths start as the home folder alone, and no reset is offered.
        QCOMPARE(page.service->scanPaths(), QStringList{home});
        QVERIFY(!panel->isResetShown());

        FakeFolderPicker picker;
        // The picker has no answer yet, so this chooser is cancelled and changes nothing.
        panel->addScanDirectory(); // cancelled
        picker.setAnswer(home);
        // The home folder is already listed, so adding it again changes nothing.
        panel->addScanDirectory(); // already listed
        QCOMPARE(page.service->scanPaths(), QStringList{home});
        QCOMPARE(picker.requests.first().title, "Select a directory to scan for duplicates");
        const QString other = page.outside.folder("other");
        picker.setAnswer(other);
        panel->addScanDirectory();
        QCOMPARE(page.service->scanPaths(), (QStringList{home, other}));
        // Changing a row to a folder another row holds removes the changed row.
        picker.setAnswer(other);
        // Changing the home row to the folder the other row holds drops the home row instead of
        // listing the folder twice.
        panel->changeScanDirectory(home);
        QCOMPARE(picker.requests.last().title, "Choose a different folder to scan");
        // The chooser opens at the folder of the row being changed.
        QCOMPARE(picker.requests.last().startFolder, home);
        QCOMPARE(page.service->scanPaths(), QStringList{other});

        // With no scan folder left, a placeholder shows, Start is disabled and Reset is offered.
        panel->removeScanPath(other);
        QVERIFY(panel->isPlaceholderShown());
        QVERIFY(!panel->startButton()->isEnabled());
        QVERIFY(panel->isResetShown());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QCOMPARE(page.service->scanPaths(), QStringList{home});
        QVERIFY(!panel->isResetShown());

        // A user exclusion: no lock, a remove button, and the reset is offered until it goes again.
        picker.setAnswer(other);
        panel->addIgnoreDirectory();
        QCOMPARE(page.service->ignorePaths().last(), other);
        QVERIFY(!panel->chips().last().builtIn);
        QVERIFY(panel->isResetShown());
        panel->removeIgnorePath(other);
        QVERIFY(!panel->isResetShown());

        // "1 MB" stores at once.
        panel->minSizePicker()->setCurrentIndex(3);
        // 1048576 is 1 << 20, stored under the service's key at once without any further step.
        QCOMPARE(page.service->minFileSize(), 1048576);
        QCOMPARE(page.settings.store().value(QString(DuplicateService::MinFileSizeKey)).toLongLong(), 1048576);
    }

    // The settings' rows made after the page, a folder added and an exclusion, are visited by Tab where they show,
    // each a named control: no stop of a scroll area, which a screen reader hears as a filler.
    void settingsTabStopsReadInOrder()
    {
        Page page(QList<QStringList>{});
        FakeFolderPicker picker;
        DuplicateSettingsPanel *panel = page.view->settingsPanel();
        // Clears the exclusions, so the one added below is the only exclusion row and its place in
        // the tab order is fixed.
        page.service->setIgnorePaths({});
        picker.setAnswer(page.outside.folder("other"));
        panel->addScanDirectory();
        picker.setAnswer(page.outside.folder("skipped"));
        panel->addIgnoreDirectory();
        page.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        QWidget *first = nullptr;
        // The home row's control is the one that is named after the home path and takes Tab focus.
        for (QWidget *widget : panel->findChildren<QWidget *>()) {
            if (widget->accessibleName() == page.home.root() && (widget->focusPolicy() & Qt::TabFocus))
                first = widget;
        }
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        // Round the page once: its window holds nothing else, so Tab comes back to the first.
        QStringList stops;
        QWidget *focused = first;
        do {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
            // A Client role is what a scroll area reports; no Tab stop may be one.
            QVERIFY2(accessible->role() != QAccessible::Client, qPrintable(accessible->text(QAccessible::Name)));
            stops.append(accessible->text(QAccessible::Name));
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        } while (focused && focused != first && panel->isAncestorOf(focused) && stops.size() < 30);
        const QStringList expected{page.home.root(),   "Remove scan path", page.outside.path("other"),
                                   "Remove scan path", "Add Folder",       "Reset to defaults",
                                   "Remove exclusion", "Add Exclusion",    "Min file size",
                                   "Start Scan"};
        QCOMPARE(stops, expected);
    }

    void overriddenChips_data()
    {
        QTest::addColumn<QString>("scanFolder");
        QTest::addColumn<bool>("overridden");
        // A scan folder inside the built-in ~/.local/share exclusion overrides it.
        QTest::newRow("inside") << ".local/share/app" << true;
        // Scanning the excluded folder itself also overrides it.
        QTest::newRow("the folder itself") << ".local/share" << true;
        // ".local/shared" starts with the same letters but is a sibling, so the exclusion stays in
        // force; matching works on whole path parts.
        QTest::newRow("sibling with the same start") << ".local/shared" << false;
        // Scanning the home folder, a parent of the exclusion, does not override it.
        QTest::newRow("home itself") << "" << false;
    }

    void overriddenChips()
    {
        QFETCH(QString, scanFolder);
        QFETCH(bool, overridden);
        Page page(QList<QStringList>{});
        const QString rule = page.home.path(".local/share");
        // An empty row stands for scanning the home root itself.
        page.service->setScanPaths({scanFolder.isEmpty() ? page.home.root() : page.home.path(scanFolder)});
        bool found = false;
        for (const DuplicateSettingsPanel::Chip &chip : page.view->settingsPanel()->chips()) {
            if (chip.entry == rule) {
                found = true;
                QVERIFY(chip.builtIn);
                // The built-in exclusion is shown with the home folder shortened to "~".
                QCOMPARE(chip.text, "~/.local/share");
                QCOMPARE(chip.overridden, overridden);
            }
            // A name rule such as node_modules is built in and never overridden by a scan folder.
            if (chip.entry == "node_modules")
                QVERIFY(chip.builtIn && !chip.overridden);
        }
        QVERIFY(found);
    }

    void homeShortening_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside") << "/home/u/x"
                                << "~/x";
        QTest::newRow("home") << "/home/u"
                              << "~";
        // "/home/u2" begins with the text "/home/u" but is another folder, so it is shown in full.
        QTest::newRow("longer name") << "/home/u2/x"
                                     << "/home/u2/x";
        // A bare name rule has no path, so it is shown unchanged.
        QTest::newRow("name rule") << "node_modules"
                                   << "node_modules";
    }

    void homeShortening()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        QCOMPARE(DuplicateSettingsPanel::displayText(entry, "/home/u"), shown);
    }

    void undecodableNamesShowCopyAndMove()
    {
        // A file name holding a byte outside ASCII and an "&", made raw by the fixture, so the
        // name may not decode as text.
        const QString name = FixtureTree::rawName("caf\xe9 & co.txt");
        Page page(QList<QStringList>{{"a/" + name, "b/" + name}});
        QVERIFY(page.scan());
        const int row = page.rowOf("b/" + name);
        QVERIFY(row >= 0);
        // The row's accessible text still holds the full path.
        QVERIFY(page.model()->index(row).data(Qt::AccessibleTextRole).toString().contains(page.home.path("b/" + name)));
        std::unique_ptr<QMenu> menu(page.list()->makeContextMenu(row, nullptr));
        // Index 3 is "Copy Path": the clipboard gets the path as the fixture spells it.
        menu->actions().at(3)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), page.home.path("b/" + name));
        // Index 5 marks this copy for deletion.
        menu->actions().at(5)->trigger();
        QVERIFY(!page.keepOf("b/" + name));

        QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
        page.view->requestDeletion();
        page.confirmButton("Move to Trash")->click();
        QVERIFY(finished.wait(5000));
        QVERIFY(!FixtureTree::exists(page.home.path("b/" + name)));
        QVERIFY(FixtureTree::exists(page.home.path("a/" + name)));
        // The group left with one copy drops out; as it was the only group, the empty state shows.
        QVERIFY(page.service->groups().isEmpty());
        QVERIFY(page.view->isEmptyStateShown());
    }

    void comingBackResetsThePageButKeepsMarks()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        page.toggle("a/two.jpg");
        page.view->setFilter("images");
        // Hides the settings, so the new view can be checked for showing them again.
        page.view->toggleSettings();
        // A new view over the same service, as when the page is opened again. Filter and panel
        // state start fresh, while marks held by the service remain.
        page.view = std::make_unique<DuplicateFinderView>(*page.service);
        page.view->show();
        QCOMPARE(page.view->filter(), "all");
        QVERIFY(page.view->showSettings());
        QVERIFY(page.view->isSettingsShown());
        QVERIFY(!page.keepOf("a/two.jpg"));
        QVERIFY(page.view->isDeleteBarShown());
    }
};

QUILLMERE_TEST(DuplicateFinderViewTest)
#include "tst_DuplicateFinderView.moc"
