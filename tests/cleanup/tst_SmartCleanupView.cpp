/*
 * Tests of the Smart Cleanup page that drive a `SmartCleanupPage` fixture and check both what the
 * view shows and what its `CleanupViewModel` records. The fixture supplies a fake home with a file
 * tree, a size probe, a trash, an opener and a viewer. The model scans the home into categories
 * and the view builds one card per category from that list. Clicks and keys on cards change the
 * model's selection. A clean runs in the model, and its outcome then takes over the view's footer.
 * Several tests rebuild the view against the same model to show that scans, cleans and outcomes
 * belong to the model rather than to any one view.
 */
#include "AccessibleEvents.h"
#include "KeyboardPlace.h"
#include "PageWindow.h"
#include "RowRegions.h"
#include "RunGate.h"
#include "SmartCleanupPage.h"
#include "TestRegistry.h"

#include "cleanup/CleanupCategoryCard.h"
#include "cleanup/CleanupCheckBox.h"
#include "cleanup/CleanupFileListModel.h"
#include "cleanup/CleanupFileListView.h"
#include "cleanup/CleanupTexts.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "foundation/DiskService.h"
#include "foundation/FormatBytes.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PillButton.h"
#include "foundation/StatLabel.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/SidebarButton.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cerrno>

// Each private slot is one QtTest case, run in declaration order. A slot ending in `_data`
// supplies the rows for the slot of the same name without that suffix.
class SmartCleanupViewTest : public QObject
{
    Q_OBJECT

private:
    using Page = SmartCleanupPage;

private Q_SLOTS:
    // Pinning US English makes the compared strings come out as "1,050", "6.0 MB" and "3 min ago"
    // whatever the machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Showing a page starts a scan, but a second view on a model that already holds a non-empty
    // scan starts none. A rescan asked for during a scan is ignored, and cancelling keeps the
    // previous list.
    void appearingScansUnlessFresh()
    {
        Page page;
        QVERIFY(page.show());
        QCOMPARE(page.view->content(), SmartCleanupView::Content::Categories);
        // The default fixture yields three categories whose reclaimable sizes add up to 6.0 MB.
        QCOMPARE(page.view->cards().size(), 3);
        QCOMPARE(page.view->categoriesStat()->value(), "3");
        QCOMPARE(page.view->reclaimableStat()->value(), "6.0 MB");
        // Nothing is ticked yet, so both the selected figure and the footer stay hidden.
        QVERIFY(!page.view->selectedStat()->isVisibleTo(page.view.get()));
        QVERIFY(!page.view->isFooterShown());

        // Within the lifetime of a non-empty scan a new page starts none.
        QSignalSpy scanning(&page.model, &CleanupViewModel::scanningChanged);
        SmartCleanupView again(page.model);
        again.show();
        QVERIFY(scanning.isEmpty());

        // Ctrl+R while a scan runs does nothing; otherwise it rescans.
        page.home.sizes.setBlocking(page.home.path(".cache/yarn"));
        page.view->rescan();
        QVERIFY(page.model.isScanning());
        QCOMPARE(scanning.size(), 1);
        page.view->rescan();
        // Still one signal: the repeated `rescan()` did not restart the scan that was running.
        QCOMPARE(scanning.size(), 1);
        QVERIFY(page.view->cancelButton()->isVisibleTo(page.view.get()));
        QTest::mouseClick(page.view->cancelButton(), Qt::LeftButton);
        // Cancelling finishes asynchronously, so the test polls the model with the event loop
        // running, for up to ten seconds.
        QVERIFY(QTest::qWaitFor([&] { return !page.model.isScanning(); }, 10000));
        QCOMPARE(page.view->cards().size(), 3); // a stopped scan keeps the old list
    }

    // Empty folders are counted as folders, not bytes, and they add nothing to any byte total.
    void emptyFoldersCountFoldersNotBytes()
    {
        Page page;
        // Both folders are created before `show()` so the first scan sees them; the deep one shows
        // that the search has no depth limit.
        page.home.tree.folder("Documents/empty one");
        page.home.tree.folder("Desktop/a/b/c/d/e/f/g/h/deep empty"); // any depth
        QVERIFY(page.show());
        CleanupCategoryCard *card = page.card("empty-folders");
        QVERIFY(card);
        QCOMPARE(card->countText(), "2 folders");
        // The card's count says "2 folders" while its size stays "0 B".
        QCOMPARE(card->sizeText(), "0 B");
        QCOMPARE(page.card("npm-cache")->countText(), "3 files");
        // Totals add only what a clean frees.
        QCOMPARE(page.view->reclaimableStat()->value(), "6.0 MB");
        // The category is marked reviewed before it is toggled. Once ticked, it still leaves the
        // selected byte total at 0.
        page.model.setReviewed("empty-folders", true);
        page.model.toggleCategory("empty-folders");
        QCOMPARE(page.model.totalSelectedBytes(), 0);
    }

    // No `Page` fixture here: a bare `CleanupHome` with nothing in it. The view therefore goes
    // from `Scanning` to `Empty`.
    void anEmptyHomeShowsTheEmptyStateAndScansAgain()
    {
        CleanupHome home;
        CleanupViewModel model;
        SmartCleanupView view(model);
        view.show();
        QCOMPARE(view.content(), SmartCleanupView::Content::Scanning);
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        QCOMPARE(view.content(), SmartCleanupView::Content::Empty);
        // With nothing listed, Select All is hidden.
        QVERIFY(!view.selectAllButton()->isVisibleTo(&view));
        // Unlike the non-empty case at the top, an empty result does not stop a new view from
        // scanning again.
        SmartCleanupView next(model);
        next.show();
        QVERIFY(model.isScanning());
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
    }

    // A category that needs review cannot be ticked until the user reviews it. Files picked one by
    // one inside it survive the review being turned on and off.
    void reviewLocksAnUnsafeRow()
    {
        Page page;
        QVERIFY(page.show());
        CleanupCategoryCard *trash = page.card("trash");
        QCOMPARE(trash->badgeText(), "REVIEW REQUIRED");
        QCOMPARE(page.card("npm-cache")->badgeText(), "SAFE TO DELETE");
        // Trash is the review-required card here. Its box is disabled, so the click below leaves
        // the category unticked.
        QVERIFY(!trash->checkBox()->isEnabled());
        QCOMPARE(trash->checkBox()->accessibleName(), "Trash");
        QTest::mouseClick(trash->checkBox(), Qt::LeftButton);
        QVERIFY(!page.model.category("trash")->checked);

        // `expand()` opens the file preview and reports whether it opened.
        QVERIFY(page.expand("trash"));
        // The review toggle appears only on review-required cards, not on the npm cache card.
        QVERIFY(trash->reviewToggle()->isVisibleTo(trash));
        QVERIFY(!page.card("npm-cache")->reviewToggle()->isVisibleTo(page.card("npm-cache")));
        // Picking two rows chooses single files without ticking the category; the caption counts
        // the picked files.
        page.clickRow("trash", 0);
        page.clickRow("trash", 1);
        QVERIFY(!page.model.category("trash")->checked);
        QCOMPARE(trash->selectionCaption(), "Only 2 selected files will be deleted");
        // Turning review on enables the box and ticks the category; turning it off unticks it
        // again. The two per-file picks stay through both.
        trash->reviewToggle()->setChecked(true);
        QVERIFY(trash->checkBox()->isEnabled());
        QVERIFY(page.model.category("trash")->checked);
        trash->reviewToggle()->setChecked(false);
        QVERIFY(!page.model.category("trash")->checked);
        QCOMPARE(page.model.selectedFilePaths().value("trash").size(), 2);
    }

    // A cache folder that leads into the user's own files says where it leads, and nothing ticks it.
    void aRowLeadingIntoTheUsersFilesSaysSoAndCannotBeTicked()
    {
        // A real file is placed in Documents so the link target holds user files. The link from
        // the browser cache folder into Documents is set up next, and the test goes on only if
        // `link()` returns a non-empty result.
        Page page;
        page.home.tree.file("Documents/report.pdf", 5000);
        QVERIFY(!page.home.tree.link(".cache/google-chrome", page.home.path("Documents")).isEmpty());
        QVERIFY(page.show());
        CleanupCategoryCard *browser = page.card("browser-cache");
        QVERIFY(browser);
        // The warning names both ends of the link as home-relative `~` paths.
        QCOMPARE(browser->elsewhereText(),
                 "~/.cache/google-chrome leads to ~/Documents, which holds your own files: "
                 "nothing there is cleaned");
        // Cards with no such link have an empty warning text.
        QCOMPARE(page.card("npm-cache")->elsewhereText(), QString());
        QVERIFY(!browser->checkBox()->isEnabled());
        // Neither a direct toggle nor Select All ticks the linked browser cache. Select All still
        // ticks npm cache, so it skips only the blocked row.
        page.model.toggleCategory("browser-cache");
        page.model.selectAll();
        QVERIFY(!page.model.category("browser-cache")->checked);
        QVERIFY(page.model.category("npm-cache")->checked);
    }

    // `Page(n)` gives the npm cache category n files. Here 120 files are listed, while the preview
    // shows only the first 50.
    void checkingChoosesEveryListedFileWhileFiftyShow()
    {
        Page page(120);
        DiskService::setSizeProbe(nullptr); // the rows measured for real
        QVERIFY(page.show());
        QVERIFY(page.expand("npm-cache"));
        CleanupCategoryCard *card = page.card("npm-cache");
        // The preview model holds 50 rows even though 120 files exist.
        QCOMPARE(card->fileModel()->rowCount(), 50);
        // Ticking the box chooses all 120 files, not only the 50 rows on screen.
        QTest::mouseClick(card->checkBox(), Qt::LeftButton);
        QCOMPARE(page.model.selectedFilePaths().value("npm-cache").size(), 120);
        // Every figure is the blocks the files hold, the row's among them.
        const QString held = formatBytes(page.cacheBytes(120));
        QCOMPARE(card->sizeText(), held);
        QCOMPARE(card->selectedFilesText(), QStringLiteral("120 selected \u00b7 ") + held);
        QCOMPARE(card->selectionCaption(), "Only 120 selected files will be deleted");
        QCOMPARE(page.view->selectedStat()->value(), held);
        QVERIFY(page.view->isFooterShown());
        // The footer joins the category count and the bytes to clean with a middle dot.
        QCOMPARE(page.view->footerText(), QStringLiteral("1 categories selected \u00b7 %1 to clean").arg(held));
        QCOMPARE(page.view->cleanButtonText(), "Clean " + held);
    }

    // Show More adds up to 100 rows at a time after the first 50. For 51 files, one click of "Show
    // 1 more" lists them all. For 320 files, 50+100+100+70 = 320, so the labels are 100, 100 and
    // then 70.
    void paging_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("moreLabels");
        QTest::addColumn<QString>("showAll");
        QTest::addColumn<QString>("closing");
        QTest::newRow("51") << 51 << QStringList{"Show 1 more"} << "Show all 51"
                            << "Showing all 51 files, sorted by size.";
        QTest::newRow("320") << 320 << QStringList{"Show 100 more", "Show 100 more", "Show 70 more"} << "Show all 320"
                             << "Showing all 320 files, sorted by size.";
    }

    // Each click follows the next expected label. Once every row is listed, the "shown" text gives
    // way to a closing caption.
    void paging()
    {
        QFETCH(int, files);
        QFETCH(QStringList, moreLabels);
        QFETCH(QString, showAll);
        QFETCH(QString, closing);
        Page page(files);
        QVERIFY(page.show());
        QVERIFY(page.expand("npm-cache"));
        CleanupCategoryCard *card = page.card("npm-cache");
        QCOMPARE(card->shownOfText(), QStringLiteral("50 of %1 shown").arg(files));
        QCOMPARE(card->showAllButton()->text(), showAll);
        for (const QString &label : moreLabels) {
            // The closing caption stays empty as long as more rows remain to be shown.
            QVERIFY(card->closingCaption().isEmpty());
            QCOMPARE(card->showMoreButton()->text(), label);
            QTest::mouseClick(card->showMoreButton(), Qt::LeftButton);
        }
        QCOMPARE(card->fileModel()->rowCount(), files);
        // The list grows to hold every row, `files × RowHeight`, rather than scrolling itself.
        QCOMPARE(card->fileList()->height(), files * CleanupFileListView::RowHeight);
        QVERIFY(card->shownOfText().isEmpty());
        QCOMPARE(card->closingCaption(), closing);
    }

    void pagingTexts()
    {
        // At 10,000 files the closing caption reports the preview cap and points to Reveal in File
        // Manager. At 50 it is empty, and the shown-of text groups thousands.
        QCOMPARE(CleanupTexts::closingCaption(10000),
                 "Showing first 10,000 files (preview cap). Use Reveal in File Manager to see the rest.");
        QCOMPARE(CleanupTexts::closingCaption(50), QString());
        QCOMPARE(CleanupTexts::shownOfText(1050, 2000), "1,050 of 2,000 shown");
    }

    // With bytes to free, the caption names the size: 2048 bytes gives "2.0 KB". With zero bytes
    // it counts the categories as items instead, singular for one and plural for three.
    void cleanButtonCaption_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("categories");
        QTest::addColumn<QString>("caption");
        QTest::newRow("bytes") << qint64(2048) << 2 << "Clean 2.0 KB";
        QTest::newRow("zero, one") << qint64(0) << 1 << "Clean 1 item";
        QTest::newRow("zero, three") << qint64(0) << 3 << "Clean 3 items";
    }

    void cleanButtonCaption()
    {
        QFETCH(qint64, total);
        QFETCH(int, categories);
        QFETCH(QString, caption);
        QCOMPARE(CleanupTexts::cleanButtonCaption(total, categories), caption);
    }

    // The message ends with the permanent-deletion warning whenever Trash is among the ticked
    // categories. Otherwise it ends with the note that files go to the Trash.
    void confirmationMessage_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("ending");
        const QString warning =
            QStringLiteral("\u26a0\ufe0f Trash items will be permanently deleted and cannot be recovered.");
        const QString note = QStringLiteral("Files will be moved to Trash. You can restore them if needed.");
        QTest::newRow("trash only") << QStringList{"trash"} << warning;
        QTest::newRow("trash and cache") << QStringList{"npm-cache", "trash"} << warning;
        QTest::newRow("cache only") << QStringList{"npm-cache"} << note;
    }

    void confirmationMessage()
    {
        QFETCH(QStringList, checked);
        QFETCH(QString, ending);
        Page page;
        QVERIFY(page.show());
        // Trash is marked reviewed first so that toggling it can tick it.
        page.model.setReviewed("trash", true);
        for (const QString &id : checked)
            page.model.toggleCategory(id);
        // The message is built only once every ticked category's preview has loaded.
        QVERIFY(QTest::qWaitFor([&] { return page.model.previewFiles().size() == checked.size(); }, 5000));
        const QString message = page.view->confirmationMessage();
        // The expected layout is a "Cleaning:" header, one bullet per category, then a blank line
        // before the Total line and a blank line before the ending.
        QVERIFY2(message.endsWith(QLatin1String("\n\n") + ending), qPrintable(message));
        QVERIFY(message.startsWith(QStringLiteral("Cleaning:\n  \u2022 ")));
        QCOMPARE(message.count(u'\u2022'), checked.size());
        QVERIFY(message.contains(QLatin1String("\n\nTotal: ") + formatBytes(page.model.totalSelectedBytes())));
    }

    // The Clean button opens a confirmation first. Cancelling it touches nothing, and confirming
    // runs the clean with the button busy.
    void cleanAsksFirstAndCancelChangesNothing()
    {
        Page page;
        QVERIFY(page.show());
        page.model.toggleCategory("npm-cache");
        QVERIFY(QTest::qWaitFor([&] { return page.model.previewFiles().contains("npm-cache"); }, 5000));
        QTest::mouseClick(page.view->cleanButton(), Qt::LeftButton);
        QMessageBox *box = page.view->confirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), page.view->confirmationMessage());
        // While the box is open, the model's `showConfirmClean` flag is set.
        QVERIFY(page.model.showConfirmClean());
        QList<QAbstractButton *> buttons = box->buttons();
        QCOMPARE(buttons.size(), 2);
        // This starting value is replaced by the button whose text is "Cancel".
        QAbstractButton *cancel = box->button(QMessageBox::NoButton);
        for (QAbstractButton *button : buttons) {
            if (button->text() == "Cancel")
                cancel = button;
        }
        QVERIFY(cancel);
        cancel->click();
        // The box closes asynchronously, so the test waits for the view to drop it.
        QVERIFY(QTest::qWaitFor([&] { return !page.view->confirmation(); }, 2000));
        QVERIFY(!page.model.showConfirmClean());
        QVERIFY(!page.model.isCleaning());
        // The fake trash received no requests at all after the cancel.
        QVERIFY(page.home.trash.requestedPaths().isEmpty());

        QTest::mouseClick(page.view->cleanButton(), Qt::LeftButton);
        box = page.view->confirmation();
        QSignalSpy finished(&page.model, &CleanupViewModel::cleanFinished);
        for (QAbstractButton *button : box->buttons()) {
            // The confirming button carries the same caption as the Clean button, "Clean" plus the
            // selected total.
            if (button->text() == "Clean " + formatBytes(page.model.totalSelectedBytes()))
                button->click();
        }
        // During the run the button is unavailable, shows a spinner and reads "Cleaning…".
        QVERIFY(page.model.isCleaning());
        QVERIFY(!page.view->cleanButton()->isAvailable());
        QVERIFY(page.view->cleanButton()->isSpinning());
        QVERIFY(page.view->cleanButtonText().startsWith(QStringLiteral("Cleaning\u2026")));
        QVERIFY(finished.wait(10000));
        // All three npm cache files reached the trash. The clean then starts a scan of its own,
        // which the next line waits out.
        QCOMPARE(page.home.trash.trashedPaths().size(), 3);
        QVERIFY(QTest::qWaitFor([&] { return !page.model.isScanning(); }, 10000));
    }

    // When the run ends, its outcome replaces the Clean button in the footer, is announced, and
    // takes the keyboard. Choosing files again brings the button back.
    void theRunsOutcomeTakesTheCleanButtonsPlace()
    {
        Page page;
        QVERIFY(page.show());
        const QString locked = page.home.path(".cache/yarn/f00001");
        // One file is made to fail. The moved figure is the three files' size minus that file's
        // allocated blocks.
        page.home.trash.setFailingPaths({locked});
        page.model.toggleCategory("npm-cache");
        QVERIFY(QTest::qWaitFor([&] { return page.model.previewFiles().contains("npm-cache"); }, 5000));
        const qint64 moved = page.cacheBytes(3) - FileStatus::of(locked).allocated;
        // Focus is put on the Clean button before the run, so the test can check that the run does
        // not move it away.
        page.view->cleanButton()->setFocus(Qt::TabFocusReason);
        QSignalSpy finished(&page.model, &CleanupViewModel::cleanFinished);
        // The recorder is built just before the clean so it captures only the events the run
        // causes.
        const AccessibleEvents heard;
        page.model.clean();
        // Unavailable while the run goes, the button keeps the keyboard, heard busy, never handing it to the next
        // control or to the footer around it.
        QVERIFY(!page.view->cleanButton()->isAvailable());
        QCOMPARE(page.view->focusWidget(), page.view->cleanButton());
        QVERIFY(QAccessible::queryAccessibleInterface(page.view->cleanButton())->state().busy);
        QVERIFY(finished.wait(10000));
        QVERIFY(QTest::qWaitFor([&] { return !page.model.isScanning(); }, 10000));

        QVERIFY(page.view->isFooterShown());
        QVERIFY(page.view->isCleanResultShown());
        // The outcome gives the cleaned size, the count removed, and the count that failed with
        // its single cause.
        QCOMPARE(page.view->cleanResultText(),
                 QStringLiteral("Cleaned %1 \u00b7 2 items removed \u00b7 1 could not be removed. Permission denied.")
                     .arg(formatBytes(moved)));
        // Heard as it appears.
        QCOMPARE(heard.announcedIn(page.view->window()), QStringList{page.view->cleanResultText()});
        // With the outcome shown, focus sits on the Dismiss button, and no focus event was heard
        // with an empty name.
        QCOMPARE(page.view->focusWidget(), page.view->dismissResultButton());
        QCOMPARE(page.view->dismissResultButton()->accessibleName(), "Dismiss");
        QVERIFY(!heard.heardIn(QAccessible::Focus, page.view->window()).contains(QString()));

        // Choosing again brings the Clean button back; dismissed, the outcome is gone and the focus stays on the list.
        page.model.toggleCategory("npm-cache");
        QVERIFY(!page.view->isCleanResultShown());
        QVERIFY(page.view->cleanButton()->isVisibleTo(page.view.get()));
        page.model.toggleCategory("npm-cache");
        QVERIFY(page.view->isCleanResultShown());
        page.view->dismissResultButton()->setFocus(Qt::TabFocusReason);
        // Dismissing with Space hides the footer and puts the keyboard on the npm cache box rather
        // than letting it drop.
        QTest::keyClick(page.view->dismissResultButton(), Qt::Key_Space);
        QVERIFY(!page.view->isFooterShown());
        QCOMPARE(page.view->focusWidget(), page.card("npm-cache")->checkBox());
    }

    // The clean belongs to the model: a page built while it runs shows it with its progress and starts no second
    // one, a rescan asked for meanwhile waits with the list shown, and the outcome stays until a page has shown it.
    void aCleanOutlivesItsPage()
    {
        // The first steps tick npm cache, wait until all three of its files are chosen, then
        // confirm a clean.
        Page page;
        QVERIFY(page.show());
        page.model.toggleCategory("npm-cache");
        QVERIFY(QTest::qWaitFor([&] { return page.model.selectedFilePaths().value("npm-cache").size() == 3; }, 5000));
        const qint64 moved = page.cacheBytes(3);
        RunGate gate(1); // after the first file
        page.view->requestClean();
        for (QAbstractButton *button : page.view->confirmation()->buttons()) {
            if (button->text().startsWith("Clean "))
                button->click();
        }
        // The gate holds the run after its first file, so the view below is destroyed with the
        // clean only partly done.
        QVERIFY(gate.waitUntilReached());
        page.view.reset();
        // Nothing ticked any more: the page shows the run, not the choice.
        page.model.deselectAll();

        // A new view on the same model picks up the running clean. The footer text arrives
        // asynchronously, hence `QTRY_COMPARE`.
        page.view = std::make_unique<SmartCleanupView>(page.model);
        page.view->resize(1100, 700);
        page.view->show();
        QTRY_COMPARE(page.view->footerText(), QStringLiteral("Cleaning up \u00b7 1 of 3 items done"));
        QVERIFY(page.view->isFooterShown());
        // One of three items done shows as 33%.
        QCOMPARE(page.view->cleanButtonText(), QStringLiteral("Cleaning\u2026 33%"));
        QVERIFY(!page.view->cleanButton()->isAvailable());
        // While the run goes, neither `requestClean()` nor Space on the button opens a second
        // confirmation, even after Select All.
        page.view->requestClean();
        QVERIFY(!page.view->confirmation());
        page.model.selectAll();
        QTest::keyClick(page.view->cleanButton(), Qt::Key_Space);
        QVERIFY(!page.view->confirmation());

        // A rescan asked for now waits for the clean to end. The three cards stay on screen and
        // Cancel is offered.
        page.view->rescan();
        QVERIFY(page.model.isScanWaiting());
        QCOMPARE(page.view->content(), SmartCleanupView::Content::Categories);
        QVERIFY(page.view->cancelButton()->isVisibleTo(page.view.get()));
        QCOMPARE(page.view->cards().size(), 3);

        // It ends while no page shows it.
        QSignalSpy finished(&page.model, &CleanupViewModel::cleanFinished);
        // The view is destroyed before the gate opens, so the run and the waiting scan both finish
        // with no view shown.
        page.view.reset();
        gate.release();
        QVERIFY(finished.wait(10000));
        QVERIFY(QTest::qWaitFor([&] { return !page.model.isScanning(); }, 10000));
        const QString text = QStringLiteral("Cleaned %1 \u00b7 3 items removed").arg(formatBytes(moved));
        // The first view built afterwards shows the outcome; the second shows none, because
        // showing it once uses it up.
        for (int visit = 0; visit < 2; ++visit) {
            page.view = std::make_unique<SmartCleanupView>(page.model);
            page.view->show();
            QCOMPARE(page.view->cleanResultText(), visit == 0 ? text : QString());
        }
    }

    // Parts are added only when their count is non-zero: removed, "no longer there", then "could
    // not be removed". "1 item" and "1 was" take the singular. A cause sentence is added only when
    // every failure has the same known error. Two ENOSPC failures get the full-disk advice, ENOSPC
    // mixed with EACCES gets none, and error 0 gets none. The cleaned size is fixed at 4096 bytes,
    // shown as "4.0 KB".
    void cleanResultText_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("gone");
        QTest::addColumn<QList<int>>("failures"); // the system error of each item that stayed
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << 0 << QList<int>() << QStringLiteral("Cleaned 4.0 KB \u00b7 1 item removed");
        QTest::newRow("several, some stayed")
            << 1200 << 0 << QList<int>{0, 0, 0}
            << QStringLiteral("Cleaned 4.0 KB \u00b7 1,200 items removed \u00b7 3 could not be removed");
        QTest::newRow("some already gone")
            << 2 << 1500 << QList<int>()
            << QStringLiteral("Cleaned 4.0 KB \u00b7 2 items removed \u00b7 1,500 were no longer there");
        QTest::newRow("a full disk")
            << 0 << 0 << QList<int>{ENOSPC, ENOSPC}
            << QStringLiteral("Cleaned 4.0 KB \u00b7 0 items removed \u00b7 2 could not be removed. The disk is full. "
                              "Emptying the Trash frees space.");
        QTest::newRow("two causes")
            << 0 << 1 << QList<int>{ENOSPC, EACCES}
            << QStringLiteral(
                   "Cleaned 4.0 KB \u00b7 0 items removed \u00b7 1 was no longer there \u00b7 2 could not be "
                   "removed");
    }

    void cleanResultText()
    {
        QFETCH(int, removed);
        QFETCH(int, gone);
        QFETCH(QList<int>, failures);
        QFETCH(QString, text);
        // `FailureCauses` collects one system error per item that stayed; the failed count passed
        // below is the length of that list.
        FailureCauses causes;
        for (int error : failures)
            causes.add(error);
        QCOMPARE(CleanupTexts::cleanResultText(4096, removed, int(failures.size()), gone, causes), text);
    }

    // Inside the real `MainWindow`, after a clean through the confirmation, the keyboard stays on
    // the outcome's Dismiss button. After dismissing, it moves to a named control of the page and
    // never to the sidebar.
    void focusStaysWithTheRunInTheWindow()
    {
        CleanupHome home;
        // Onboarding is marked completed before the window is built.
        home.settings.store().setBool("onboarding.completed", true);
        home.tree.file(".cache/yarn/a", 10);
        home.tree.file(".cache/yarn/b", 20);
        home.sizes.setSize(home.path(".cache/yarn"), 8192);
        // The window's Cleanup page uses the shared model, which outlives this block and is tidied
        // up after it.
        CleanupViewModel &model = CleanupViewModel::shared();
        {
            MainWindow window;
            window.selectPage(SidebarItem::Cleanup);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            auto *page = qobject_cast<SmartCleanupView *>(window.contentView()->mainContent()->pageView());
            QVERIFY(page);
            // The shared model may hold an earlier home's list: this home's own scan.
            QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
            // This rescan makes the shared model's list come from this test's home.
            page->rescan();
            QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
            QVERIFY(page->card("npm-cache"));
            model.toggleCategory("npm-cache");
            QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value("npm-cache").size() == 2; }, 5000));

            page->cleanButton()->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), page->cleanButton());
            const AccessibleEvents heard;
            QTest::keyClick(page->cleanButton(), Qt::Key_Space);
            QMessageBox *box = page->confirmation();
            QVERIFY(box);
            // The confirmation becomes the active window before it is answered.
            QVERIFY(QTest::qWaitForWindowActive(box));
            QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
            QAbstractButton *clean = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().startsWith("Clean "))
                    clean = button;
            }
            QVERIFY(clean);
            clean->click();
            QVERIFY(finished.wait(10000));
            QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
            // The window manager hands the activation back to the window once the sheet has gone.
            QVERIFY(QTest::qWaitFor([&] { return !page->confirmation(); }, 5000));
            // The window is reactivated explicitly so the focus checks below run against it.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));

            QWidget *focus = QApplication::focusWidget();
            // On failure, the message names the class that holds focus, or says there is none.
            QVERIFY2(focus && !qobject_cast<SidebarButton *>(focus),
                     focus ? focus->metaObject()->className() : "no focus");
            QCOMPARE(focus, page->dismissResultButton());
            // Once there, the keyboard is heard nowhere else: the page's refreshes as the run ends leave it alone.
            const QStringList told = heard.heardIn(QAccessible::Focus, &window);
            const QString dismiss = page->dismissResultButton()->accessibleName();
            QVERIFY(told.contains(dismiss));
            // From the first focus event on Dismiss onward, every focus event heard names Dismiss
            // again, so no later refresh moved the keyboard elsewhere.
            QCOMPARE(told.mid(told.indexOf(dismiss)), QStringList(told.size() - told.indexOf(dismiss), dismiss));

            // Dismissed, the keyboard goes straight to a named control of the page, heard there alone, never on to the
            // sidebar.
            const qsizetype before = told.size();
            QTest::keyClick(page->dismissResultButton(), Qt::Key_Space);
            QTRY_VERIFY(!page->isCleanResultShown());
            QWidget *place = QApplication::focusWidget();
            QVERIFY2(place && page->isAncestorOf(place), place ? place->metaObject()->className() : "no focus");
            QVERIFY(place->isVisible() && !place->accessibleName().isEmpty());
            // Every focus event after dismissing was heard on the single control that ends up
            // focused.
            QCOMPARE(heard.heardIn(QAccessible::Focus, &window).size() - before,
                     heard.count(QAccessible::Focus, place));
        }
        // The shared model's outcome is cleared, and blocking jobs are given time to finish, so
        // later tests start without leftovers from this one.
        model.dismissCleanResult();
        JobPools::blocking().waitForDone(5000);
    }

    // The keyboard on a category as the list goes (a rescan finds nothing, a clean leaves nothing): it goes to the
    // scan's Rescan, heard by its name, never to the empty state, heard without one, nor past the page to the sidebar
    // (a preview a rescan closes with the keyboard in it hands it to its toggle first).
    void theListGoingEmptyLeavesTheKeyboardOnRescan_data()
    {
        QTest::addColumn<bool>("byClean");
        QTest::addColumn<bool>("onRow");
        QTest::newRow("a rescan finds nothing, the keyboard on a category's box") << false << false;
        QTest::newRow("a rescan finds nothing, the keyboard on a previewed file") << false << true;
        QTest::newRow("a clean leaves nothing, the keyboard on a category's box") << true << false;
    }
    void theListGoingEmptyLeavesTheKeyboardOnRescan()
    {
        QFETCH(bool, byClean);
        QFETCH(bool, onRow);
        CleanupHome home;
        // The Trash is emptied for good; a cache would go to the Trash and be listed there.
        const QString id = byClean ? QStringLiteral("trash") : QStringLiteral("npm-cache");
        // The two files are created either under the Trash or under the yarn cache, each 10 bytes.
        const QStringList files = byClean ? QStringList{".local/share/Trash/files/a", ".local/share/Trash/files/b"}
                                          : QStringList{".cache/yarn/a", ".cache/yarn/b"};
        for (const QString &file : files)
            home.tree.file(file, 10);
        home.sizes.setSize(home.path(".cache/yarn"), 8192);
        CleanupViewModel model;
        // The view sits in a `PageWindow` that also has a sidebar, so any focus escaping to the
        // sidebar can be counted.
        auto *view = new SmartCleanupView(model);
        PageWindow window(view);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isScanning(), 10000);
        CleanupCategoryCard *card = view->card(id);
        QVERIFY(card);
        // For the clean path, Trash must be reviewed and both of its files chosen before the run.
        if (byClean) {
            model.setReviewed(id, true);
            model.toggleCategory(id);
            QTRY_COMPARE(model.selectedFilePaths().value(id).size(), 2);
        }
        if (onRow) {
            // Opening the preview and focusing the file list puts the keyboard inside a preview
            // that the empty list will close.
            QTest::mouseClick(card->previewButton(), Qt::LeftButton);
            QTRY_VERIFY(model.previewFiles().contains(id));
            card->fileList()->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->fileList()));
        } else {
            card->checkBox()->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->checkBox()));
        }

        const AccessibleEvents heard;
        if (byClean) {
            QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
            model.clean();
            QVERIFY(finished.wait(10000));
        } else {
            // The files are deleted from disk so that the rescan finds nothing.
            for (const QString &file : files)
                QVERIFY(QFile::remove(home.path(file)));
            // As its key does.
            view->rescan();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model.isScanning(), 10000);
        QCOMPARE(view->content(), SmartCleanupView::Content::Empty);
        // `KeyboardPlace::problem` checks the heard focus events against the view and returns an
        // empty string when the keyboard ended in an acceptable place.
        const QString problem = KeyboardPlace::problem(view, heard.heardIn(QAccessible::Focus, view->window()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(heard.count(QAccessible::Focus, window.sidebar()), 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->rescanButton()));
    }

    void leavingThePageClosesAnOpenConfirmation()
    {
        // Destroying the view while its confirmation is open clears the model's confirm flag and
        // starts no clean.
        Page page;
        QVERIFY(page.show());
        page.model.toggleCategory("npm-cache");
        page.view->requestClean();
        QVERIFY(page.view->confirmation());
        QVERIFY(page.model.showConfirmClean());
        page.view.reset();
        QVERIFY(!page.model.showConfirmClean());
        QVERIFY(!page.model.isCleaning());
    }

    // A ticked category whose files no longer match counts as 0 B, and its Clean caption falls
    // back to counting items.
    void oldDownloadsWithoutChosenFilesCountsNothing()
    {
        Page page;
        QVERIFY(page.show());
        // The old download was opened and saved since the scan: the row lists nothing now.
        CleanupHome::setModified(page.home.path("Downloads/old.iso"), page.now);
        page.model.setReviewed("old-downloads", true);
        QTest::mouseClick(page.card("old-downloads")->checkBox(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page.model.previewFiles().contains("old-downloads"); }, 5000));
        QVERIFY(page.model.category("old-downloads")->checked);
        QVERIFY(page.model.selectedFilePaths().value("old-downloads").isEmpty());
        QCOMPARE(page.view->selectedStat()->value(), "0 B");
        QCOMPARE(page.view->footerText(), QStringLiteral("1 categories selected \u00b7 0 B to clean"));
        // Zero bytes with one ticked category gives "Clean 1 item", the zero-byte branch of the
        // caption.
        QCOMPARE(page.view->cleanButtonText(), "Clean 1 item");
        QVERIFY(page.view->confirmationMessage().contains("Total: 0 B"));
        QVERIFY(page.expand("old-downloads"));
        // The preview reports that no files match, and no "Only N selected" caption appears.
        QCOMPARE(page.card("old-downloads")->previewStateText(), "No matching files found.");
        QCOMPARE(page.card("old-downloads")->selectionCaption(), QString());

        // Any other checked category without chosen files is meant whole.
        page.model.toggleCategory("npm-cache");
        QVERIFY(QTest::qWaitFor([&] { return page.model.previewFiles().contains("npm-cache"); }, 5000));
        QVERIFY(page.expand("npm-cache"));
        // Choosing no files unticks the category. Select All then ticks it whole, and the caption
        // says so.
        QTest::mouseClick(page.card("npm-cache")->selectNoFilesButton(), Qt::LeftButton);
        QVERIFY(!page.model.category("npm-cache")->checked);
        page.model.selectAll();
        QCOMPARE(page.card("npm-cache")->selectionCaption(), "Full category will be deleted");
    }

    // A click on the header toggles the preview. The preview, reveal and check controls each do
    // only their own job: reveal and tick never expand, and the preview button collapses.
    void headerClicksToggleThePreviewButtonsOnlyTheirAction()
    {
        Page page;
        QVERIFY(page.show());
        CleanupCategoryCard *card = page.card("npm-cache");
        QCOMPARE(card->previewButton()->accessibleName(), "Expand file preview, npm / yarn Cache");
        QCOMPARE(card->revealButton()->accessibleName(), "Reveal in File Manager, npm / yarn Cache");
        QCOMPARE(card->revealButton()->toolTip(), "Reveal in File Manager");
        // The click lands at the middle of the header's width, 10 px from its top.
        QTest::mouseClick(card->header(), Qt::LeftButton, {}, QPoint(card->header()->width() / 2, 10));
        QVERIFY(page.model.isExpanded("npm-cache"));
        QCOMPARE(card->previewButton()->accessibleName(), "Collapse file preview, npm / yarn Cache");
        QTest::mouseClick(card->previewButton(), Qt::LeftButton);
        QVERIFY(!page.model.isExpanded("npm-cache"));
        QTest::mouseClick(card->revealButton(), Qt::LeftButton);
        QVERIFY(!page.model.isExpanded("npm-cache"));
        // Reveal opened the category's folder as a local file URL.
        QCOMPARE(page.opener.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(page.home.path(".cache/yarn"))});
        QTest::mouseClick(card->checkBox(), Qt::LeftButton);
        QVERIFY(!page.model.isExpanded("npm-cache"));
        QVERIFY(page.model.category("npm-cache")->checked);
    }

    // Rows tick on a click, reveal without changing the choice, name their regions in tooltips,
    // and offer a context menu.
    void rowsToggleRevealAndOfferTheirMenu()
    {
        Page page;
        QVERIFY(page.show());
        QVERIFY(page.expand("trash"));
        CleanupCategoryCard *card = page.card("trash");
        const QString first = card->fileModel()->pathAt(0);
        // A row's accessible text gives its name, full path, size on disk and whether it is
        // selected.
        QCOMPARE(card->fileModel()->index(0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("t1, %1, %2, not selected").arg(first, formatBytes(FileStatus::of(first).allocated)));
        page.clickRow("trash", 0);
        QCOMPARE(page.model.selectedFilePaths().value("trash"), QSet<QString>{first});
        // This click reveals the row's path and leaves the one chosen file unchanged.
        page.clickRow("trash", 0, true);
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{first}});
        QCOMPARE(page.model.selectedFilePaths().value("trash").size(), 1);

        // The reveal button names itself; the rest of the row tells the path.
        CleanupFileListView *list = card->fileList();
        const QRect rect = list->visualRect(list->model()->index(0, 0));
        // The reveal region's tooltip names the action; anywhere else on the row, the tooltip is
        // the file's path.
        QCOMPARE(RowRegions::toolTipAt(list, CleanupFileListView::revealRect(rect).center()), "Reveal in File Manager");
        QCOMPARE(RowRegions::toolTipAt(list, rect.center()), first);
        QCOMPARE(RowRegions::regionNames(list, 0), QStringList{"Reveal in File Manager"});
        // Pressing the row's first region reveals it again and still does not change the choice.
        RowRegions::press(list, 0, 0);
        QCOMPARE(page.viewer.revealedPaths().size(), 2);
        QCOMPARE(page.model.selectedFilePaths().value("trash").size(), 1);

        // The menu is built without a parent, so the `unique_ptr` deletes it.
        std::unique_ptr<QMenu> chosen(card->fileList()->makeContextMenu(0, nullptr));
        QStringList texts;
        for (QAction *action : chosen->actions())
            texts.append(action->text());
        // The empty entry is the separator before the exclude action.
        QCOMPARE(texts, QStringList({"Open", "Reveal in File Manager", "Copy Path", "", "Exclude from Cleanup"}));
        chosen->actions().first()->trigger();
        QCOMPARE(page.viewer.openedPaths(), QStringList{first});
        std::unique_ptr<QMenu> other(card->fileList()->makeContextMenu(1, nullptr));
        // The second row offers "Include in Cleanup" where the first offers "Exclude", and its `&`
        // is shown as written.
        QCOMPARE(other->actions().last()->text(), "Include in Cleanup");
        QCOMPARE(card->fileModel()->index(1).data().toString(), "t0 & co");
    }

    // Down then Space chooses row 1, End then Return opens the last of 30 rows, and Page Up lands
    // strictly between the first and last rows.
    void rowsAnswerTheKeyboard()
    {
        Page page(30);
        QVERIFY(page.show());
        QVERIFY(page.expand("npm-cache"));
        CleanupFileListView *list = page.card("npm-cache")->fileList();
        CleanupFileListModel *model = page.card("npm-cache")->fileModel();
        const AccessibleEvents heard;
        list->setFocus();
        list->setCurrentIndex(model->index(0));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(page.model.selectedFilePaths().value("npm-cache"), QSet<QString>{model->pathAt(1)});
        // Heard on the row the keyboard is on, which now says it is selected.
        const QStringList renamed = heard.heardIn(QAccessible::NameChanged, page.view.get()).filter(", selected");
        QCOMPARE(renamed, QStringList{model->index(1).data(Qt::AccessibleTextRole).toString()});
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(page.viewer.openedPaths(), QStringList{model->pathAt(29)});
        QTest::keyClick(list, Qt::Key_PageUp);
        QVERIFY(list->currentIndex().row() < 29);
        QVERIFY(list->currentIndex().row() > 0);
    }

    // Select None unticks every category but keeps single-file choices. A rescan resets the cards
    // and holds Clean unavailable until the scan ends or is cancelled.
    void selectNoneKeepsChoicesAndARescanResetsTheCards()
    {
        Page page;
        QVERIFY(page.show());
        page.model.setReviewed("trash", true);
        QVERIFY(page.expand("trash"));
        page.clickRow("trash", 0);
        QTest::mouseClick(page.view->selectAllButton(), Qt::LeftButton);
        // Select All ticks npm cache and the reviewed Trash, listed by display name in this order.
        QCOMPARE(page.model.selectedCategoryNames(), QStringList({"npm / yarn Cache", "Trash"}));
        QTest::mouseClick(page.view->selectNoneButton(), Qt::LeftButton);
        QCOMPARE(page.model.selectedCategoryCount(), 0);
        QCOMPARE(page.card("trash")->selectionCaption(), "Only 1 selected files will be deleted");

        page.model.toggleCategory("npm-cache");
        // Blocking the probe keeps the rescan running while the reset cards are inspected.
        page.home.sizes.setBlocking(page.home.path(".cache/yarn"));
        page.view->rescan();
        QCOMPARE(page.view->cards().size(), 3);
        // The rescan closed Trash's preview and cleared its review.
        QVERIFY(!page.card("trash")->preview()->isVisibleTo(page.card("trash")));
        QVERIFY(!page.model.isReviewed("trash"));
        QVERIFY(!page.view->cleanButton()->isAvailable());
        page.model.cancelScan();
        QVERIFY(QTest::qWaitFor([&] { return !page.model.isScanning(); }, 10000));
        QVERIFY(page.view->cleanButton()->isAvailable());
    }

    // What the keys do is heard: a category's tick on its box, what Select All and Select None leave chosen, and the
    // end of a scan the user asked for with what it found; the scan a clean starts by itself is not.
    void keysAreHeard()
    {
        Page page;
        QVERIFY(page.show());
        page.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        // The first scan's end was heard as the page showed; the keys come in turns of the event loop of their own.
        QCoreApplication::processEvents();
        const AccessibleEvents heard;
        CleanupCheckBox *box = page.card("npm-cache")->checkBox();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        // Space on the box is heard as a check-state change named after the category.
        QCOMPARE(heard.checkedIn(page.view.get()), QStringList{"checked npm / yarn Cache"});
        page.view->selectNoneButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.view->selectNoneButton(), Qt::Key_Space);
        // Letting the event loop turn delivers Select None's announcement before the rescan
        // begins.
        QCoreApplication::processEvents();
        page.view->rescan();
        QVERIFY(QTest::qWaitFor([&] { return !page.model.isScanning(); }, 10000));
        QCOMPARE(heard.announcedIn(page.view.get()),
                 (QStringList{CleanupTexts::footerText(0, 0),
                              QStringLiteral("Scan finished: 3 categories, %1 reclaimable")
                                  .arg(page.view->reclaimableStat()->value())}));
    }

    // A card built for an id the model does not list is disabled. Revealing does nothing and
    // clicking its box chooses nothing.
    void aCardWhoseCategoryLeftDoesNothing()
    {
        Page page;
        QVERIFY(page.show());
        CleanupCategoryCard stale(page.model, "gone");
        QVERIFY(!stale.isEnabled());
        stale.revealCategoryFolder();
        QTest::mouseClick(stale.checkBox(), Qt::LeftButton);
        QVERIFY(page.opener.openedUrls().isEmpty());
        QCOMPARE(page.model.selectedCategoryCount(), 0);
    }

    // Every visible control that takes focus has an accessible name, or, for a button, its text.
    // Scroll areas and scroll bars are skipped.
    void everyControlHasAName()
    {
        Page page(60);
        QVERIFY(page.show());
        QVERIFY(page.expand("trash"));
        QVERIFY(page.expand("npm-cache"));
        const QList<QWidget *> controls = page.view->findChildren<QWidget *>();
        int named = 0;
        for (QWidget *control : controls) {
            if (!control->isVisibleTo(page.view.get()) || control->focusPolicy() == Qt::NoFocus)
                continue;
            if (qobject_cast<QScrollArea *>(control) || control->inherits("QScrollBar"))
                continue;
            auto *button = qobject_cast<QAbstractButton *>(control);
            const QString name =
                control->accessibleName().isEmpty() && button ? button->text() : control->accessibleName();
            QVERIFY2(!name.isEmpty(), control->metaObject()->className());
            ++named;
        }
        // More than ten named controls shows that the loop really reached both expanded previews.
        QVERIFY(named > 10);
        QCOMPARE(page.card("npm-cache")->fileList()->accessibleName(), "npm / yarn Cache files");
    }

    // The "last scanned" pill is updated by a tick clock that runs only while the view is shown.
    // Moving the fixture's time 180 s ahead turns "just now" into "3 min ago".
    void thePillAgesOnlyWhileShown()
    {
        Page page;
        QVERIFY(page.show());
        QVERIFY(page.view->isTickClockRunning());
        QCOMPARE(page.view->lastScannedPill()->text(), QStringLiteral("Cached \u00b7 just now"));
        page.now = page.now.addSecs(180);
        page.view->tick();
        QCOMPARE(page.view->lastScannedPill()->text(), QStringLiteral("Cached \u00b7 3 min ago"));
        // Hiding the view stops the clock.
        page.view->hide();
        QVERIFY(!page.view->isTickClockRunning());
    }
};

QUILLMERE_TEST(SmartCleanupViewTest)
#include "tst_SmartCleanupView.moc"
