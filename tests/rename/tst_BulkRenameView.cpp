/*
 * Drives the bulk rename page as a user would and checks what it shows, what it announces and what
 * ends up on disk. Each test gets a new FixtureTree of files, a FakeFolderPicker that answers the
 * folder dialog, a RenameService and a shown BulkRenameView. It then chooses a folder, fills rule
 * cards and checks the preview list, the buttons, focus and the files. Listing, runs and undos
 * finish off the GUI thread, so tests wait on PageListing::settled after a folder is chosen and on
 * the model's jobFinished through finished() after a run or undo. A few tests build their own page
 * inside a PageWindow, which gives a sidebar outside the page.
 */
#include "AccessibleEvents.h"
#include "DrawnText.h"
#include "FakeFileViewer.h"
#include "FakeFolderPicker.h"
#include "FixtureTree.h"
#include "KeyboardPlace.h"
#include "OddNames.h"
#include "PageListing.h"
#include "PageWindow.h"
#include "RunGate.h"
#include "TestRegistry.h"

#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "foundation/ToggleSwitch.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/JobPools.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"
#include "rename/RenameFolderButton.h"
#include "rename/RenameNumberField.h"
#include "rename/RenamePreviewDelegate.h"
#include "rename/RenamePreviewList.h"
#include "rename/RenamePreviewListModel.h"
#include "rename/RenameRuleCard.h"
#include "rename/RenameRunButton.h"
#include "rename/RenameService.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Type = RenameRule::RuleType;

// Finds a card's text input by its placeholder and returns the first match, or null when none
// matches. Callers use the result unchecked, so the placeholder must match exactly.
QLineEdit *field(RenameRuleCard *card, const QString &placeholder)
{
    for (QLineEdit *edit : card->findChildren<QLineEdit *>()) {
        if (edit->placeholderText() == placeholder)
            return edit;
    }
    return nullptr;
}

// The item a person reads as text (a doubled "&" shows as one).
QAction *menuItem(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        // A literal "&" in action text is stored as "&&" so it is not taken as a shortcut marker.
        // Folding every "&&" back to "&" lets callers pass "Find & Replace" for the stored "Find
        // && Replace".
        if (QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text)
            return action;
    }
    // Null when no item reads as the text; callers that trigger the result need it to exist.
    return nullptr;
}

// Waits for the run or undo under way to finish and the folder to be listed again.
bool finished(BulkRenameView &view)
{
    // With no job under way there is no signal to wait for, and the spy below would wait the full
    // five seconds and report failure.
    if (!view.model()->isRenaming())
        return true;
    QSignalSpy spy(view.model(), &BulkRenameModel::jobFinished);
    // False if jobFinished does not come within 5000 ms, which callers turn into a failed QVERIFY.
    return spy.wait(5000);
}

} // namespace

// Each test slot gets its own tree, picker, service and page from init and loses them in cleanup.
class BulkRenameViewTest : public QObject
{
    Q_OBJECT

private:
    // Temporary files and folders the page lists and renames. It is destroyed last, after
    // everything that could still touch them.
    std::unique_ptr<FixtureTree> m_tree;
    // Answers each folder request with the path last given to setAnswer and records the request.
    // An empty answer acts as a cancelled dialog.
    std::unique_ptr<FakeFolderPicker> m_picker;
    // Outlives any single page within a test. The tests that drop the page mid-run rely on it to
    // keep the run going and keep its undo record.
    std::unique_ptr<RenameService> m_service;
    // The page under test. Some tests reset it early to leave the page while a run is going.
    std::unique_ptr<BulkRenameView> m_view;

    // A shown page over a folder of a few files, the folder chosen through the panel.
    BulkRenameView &pageWithFolder(const QStringList &names = {"IMG_1.jpg", "IMG_2.jpg", "notes.txt"})
    {
        // Each file's content is its own name, so every file is non-empty.
        for (const QString &name : names)
            m_tree->file("photos/" + name, name.toUtf8());
        // The answer must be set before the click, since the click is what asks the picker.
        m_picker->setAnswer(m_tree->path("photos"));
        m_view->folderButton()->click();
        // Listed on a worker.
        PageListing::settled(*m_view->model());
        return *m_view;
    }

    // Always edits the first card, which a fresh page has as its Find & Replace rule. Setting the
    // text, rather than typing it, still reaches the model, as the changed counts checked after
    // these calls show. Passing an empty find clears the rule so it matches nothing.
    void typeFind(const QString &find, const QString &replace = QString())
    {
        RenameRuleCard *card = m_view->cards().constFirst();
        field(card, "Find...")->setText(find);
        field(card, "Replace with...")->setText(replace);
    }

    // Used after a run or undo before sending keys or checking focus: key clicks only reach
    // widgets of the active window.
    void closeAlerts()
    {
        // With no alert up, only the reactivation below happens.
        if (QMessageBox *alert = m_view->resultAlert())
            alert->button(QMessageBox::Ok)->click();
        // The alert took the activation; the page gets it back as it would when the alert closes.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

private Q_SLOTS:
    // The page is shown and waited on until exposed and active, because focus, Tab order and key
    // clicks need an active window.
    void init()
    {
        m_tree = std::make_unique<FixtureTree>();
        m_picker = std::make_unique<FakeFolderPicker>();
        m_service = std::make_unique<RenameService>();
        m_view = std::make_unique<BulkRenameView>(*m_service);
        m_view->resize(1100, 700);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }
    void cleanup()
    {
        // The page goes first and the pool is drained next, so work still queued on it finishes
        // before the service and the temporary files go away.
        m_view.reset();
        // Fails the cleanup if the pool still has work after 5000 ms.
        QVERIFY(JobPools::blocking().waitForDone(5000));
        m_service.reset();
        m_picker.reset();
        m_tree.reset();
    }

    // A page with no folder: one empty Find & Replace card, nothing to rename and the empty state
    // showing.
    void freshPage()
    {
        BulkRenameView &view = *m_view;
        QCOMPARE(view.folderButton()->shownName(), QStringLiteral("Choose Folder..."));
        QCOMPARE(view.cards().size(), 1);
        QCOMPARE(view.cards().constFirst()->titleText(), QStringLiteral("1. Find & Replace"));
        // The click opens the menu, so its actions can be checked; it is closed again before
        // anything else is clicked.
        view.addRuleButton()->click();
        // The menu offers no second Find & Replace while the first card is still empty;
        // rulesAndTheirCards shows it comes back once that card has text.
        QVERIFY(!menuItem(view.addRuleMenu(), "Find & Replace")->isEnabled());
        // Shown and spoken with its "&", not as a shortcut letter.
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(view.addRuleMenu());
        // child(0) is the menu's first action. Its accessible name has one "&" while the action
        // text below keeps "&&".
        QCOMPARE(menu->child(0)->text(QAccessible::Name), QStringLiteral("Find & Replace"));
        QCOMPARE(view.addRuleMenu()->actions().constFirst()->text(), QStringLiteral("Find && Replace"));
        QVERIFY(menuItem(view.addRuleMenu(), "Date Prefix")->isEnabled());
        view.addRuleMenu()->close();
        QVERIFY(!view.renameButton()->isAvailable());
        // With no folder there are no files, so the count in the label is zero.
        QCOMPARE(view.renameButton()->text(), QStringLiteral("Rename 0 Files"));
        QVERIFY(!view.undoButton()->isVisible());
        QVERIFY(!view.resultLine()->isVisible());
        QVERIFY(view.isShowingEmptyState());
        // The count label and Select All stay hidden while there are no rows.
        QVERIFY(!view.countLabel()->isVisible());
        QVERIFY(!view.selectAllButton()->isVisible());
        // Rules alone do not enable Rename without a folder.
        typeFind("IMG");
        QVERIFY(!view.renameButton()->isAvailable());
    }

    void choosingAFolder()
    {
        // The folder name mixes a tag, an ampersand and a "%1", so the checks below would catch it
        // being shown as rich text, read as a shortcut or filled as an argument. The single file
        // x.txt gives a count of one.
        m_tree->file("<i>&a %1/x.txt");
        // An empty answer is a cancelled dialog.
        m_picker->setAnswer(QString());
        m_view->folderButton()->click();
        QVERIFY(PageListing::settled(*m_view->model()));
        // One request, made with this title and accept label.
        QCOMPARE(m_picker->requests.size(), 1);
        QCOMPARE(m_picker->requests.constFirst().title, QStringLiteral("Choose a folder containing files to rename"));
        QCOMPARE(m_picker->requests.constFirst().acceptLabel, QStringLiteral("Select"));
        QVERIFY(!m_view->model()->sourceFolder()); // cancelled: nothing changes

        m_picker->setAnswer(m_tree->path("<i>&a %1"));
        m_view->folderButton()->click();
        QVERIFY(PageListing::settled(*m_view->model()));
        QCOMPARE(m_view->folderButton()->shownName(), QStringLiteral("<i>&a %1"));
        QCOMPARE(m_view->folderButton()->countText(), QStringLiteral("1 files"));
        QVERIFY(!m_view->isShowingEmptyState());
        // x to y changes the one file, so Rename is available and its click asks for confirmation.
        typeFind("x", "y");
        m_view->renameButton()->click();
        QVERIFY(m_view->confirmation());
        auto *message = m_view->confirmation()->findChild<QLabel *>("qt_msgbox_informativelabel");
        QVERIFY(message);
        // Plain text, so the "<i>" in the path shows as written and the path can be found in the
        // text.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QVERIFY(message->text().contains(m_tree->path("<i>&a %1")));
        // Cancelling clears the pending confirmation and starts no run.
        m_view->confirmation()->button(QMessageBox::Cancel)->click();
        QVERIFY(!m_view->model()->showConfirm());
        QVERIFY(!m_view->model()->isRenaming());
        // Clears the rule so the next folder starts at zero changed.
        typeFind(QString());

        // Adds "photos" to the same tree and chooses it, replacing the folder chosen above.
        BulkRenameView &view = pageWithFolder();
        QCOMPARE(view.folderButton()->shownName(), QStringLiteral("photos"));
        QCOMPARE(view.folderButton()->countText(), QStringLiteral("3 files"));
        // Faint inside the button too.
        QStringList countColors;
        // Finds the count among the button's labels by its text; exactly one label must carry it,
        // in the faint text color.
        for (QLabel *label : view.folderButton()->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("3 files"))
                countColors.append(label->palette().color(label->foregroundRole()).name());
        }
        QCOMPARE(countColors, QStringList{Theme::textFaint().name()});
        QCOMPARE(view.previewList()->model()->rowCount(), 3);
        // Zero changed while the find field is empty.
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(0 of 3 changed)"));
        QVERIFY(!view.renameButton()->isAvailable());
        typeFind("IMG", "Photo");
        // IMG to Photo changes IMG_1.jpg and IMG_2.jpg but not notes.txt, giving 2 of 3.
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(2 of 3 changed)"));
        QVERIFY(view.renameButton()->isAvailable());
        QCOMPARE(view.renameButton()->text(), QStringLiteral("Rename 2 Files"));
    }

    void renameThenUndo()
    {
        BulkRenameView &view = pageWithFolder();
        typeFind("IMG", "Photo");
        view.renameButton()->click();
        QMessageBox *confirm = view.confirmation();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("Rename 2 files?"));
        QCOMPARE(confirm->informativeText(),
                 QStringLiteral("This will rename files in:\n%1\n\nYou can undo with "
                                "Ctrl+Z right after.")
                     .arg(m_tree->path("photos")));
        // The confirmation's Rename button is found by its text, as it is not one of the standard
        // buttons.
        QPushButton *rename = nullptr;
        for (QAbstractButton *button : confirm->buttons()) {
            if (button->text() == "Rename")
                rename = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(rename);
        // Records accessibility events from here on, so only announcements made by this run and
        // its undo are checked.
        const AccessibleEvents heard;
        rename->click();
        // Checked straight after the click, before the event loop runs: the run is already under
        // way, its button spins and is unavailable.
        QVERIFY(view.model()->isRenaming());
        QVERIFY(view.renameButton()->isSpinning());
        QVERIFY(!view.renameButton()->isAvailable());

        QVERIFY(finished(view));
        // The result shows twice, as an alert and as the line on the page.
        QVERIFY(view.resultAlert());
        QCOMPARE(view.resultAlert()->informativeText(), QStringLiteral("✓ Renamed 2 files successfully"));
        QVERIFY(view.resultLine()->isVisible());
        QCOMPARE(view.resultLine()->text(), QStringLiteral("✓ Renamed 2 files successfully"));
        QCOMPARE(view.resultLine()->palette().color(QPalette::WindowText), Theme::green());
        // Heard with what it says as it shows, never empty.
        QCOMPARE(heard.announcedIn(&view), QStringList{QStringLiteral("✓ Renamed 2 files successfully")});
        QVERIFY(view.undoButton()->isVisible());
        QCOMPARE(view.undoButton()->text(), QStringLiteral("Undo Last Rename (2)"));
        QCOMPARE(view.undoButton()->toolTip(), QStringLiteral("Undo the last rename operation (Ctrl+Z)"));
        QCOMPARE(view.folderButton()->countText(), QStringLiteral("3 files"));

        // Answering the alert hides the result line and clears the model's result.
        view.resultAlert()->button(QMessageBox::Ok)->click();
        QVERIFY(!view.resultLine()->isVisible());
        QVERIFY(!view.model()->renameResult());

        view.undoButton()->click();
        QVERIFY(finished(view));
        QCOMPARE(view.resultLine()->text(), QStringLiteral("↩ Undid 2 renames"));
        QCOMPARE(heard.announcedIn(&view),
                 (QStringList{QStringLiteral("✓ Renamed 2 files successfully"), QStringLiteral("↩ Undid 2 renames")}));
        QVERIFY(!view.undoButton()->isVisible());
        // The undo put the original name back on disk.
        QVERIFY(FixtureTree::exists(m_tree->path("photos/IMG_1.jpg")));
    }

    // A rename run from the keyboard: once its result is answered, the keyboard is on the run's own control, its
    // undo, whatever the Rename button (with nothing left to rename) has become; never on past the page.
    void aRunLeavesTheKeyboardOnItsUndo()
    {
        BulkRenameView &view = pageWithFolder();
        typeFind("IMG", "Photo");
        // Waited for, since the button's availability follows the typed rule.
        QTRY_VERIFY(view.renameButton()->isAvailable());
        view.renameButton()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), view.renameButton());
        // Space presses the focused button, as a keyboard user would.
        QTest::keyClick(view.renameButton(), Qt::Key_Space);
        // The confirmation must be the active window before its button is clicked.
        QTRY_VERIFY(view.confirmation() && QApplication::activeWindow() == view.confirmation());
        for (QAbstractButton *button : view.confirmation()->buttons()) {
            if (button->text() == u"Rename")
                button->click();
        }
        QVERIFY(finished(view));
        QTRY_VERIFY(view.resultAlert() && QApplication::activeWindow() == view.resultAlert());
        // Return in the alert's window answers it with its default button.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&view));
        QTRY_COMPARE(QApplication::focusWidget(), view.undoButton());
        // The undo button is heard by its name with the count of renames it would reverse.
        QCOMPARE(view.undoButton()->accessibleName(), QStringLiteral("Undo Last Rename (2)"));

        // Undone from the keyboard: the keyboard stays on Undo while the undo runs (unavailable, not handed on), then
        // goes to a control of the page before the undo hides; heard on named controls alone.
        const AccessibleEvents heard;
        QTest::keyClick(view.undoButton(), Qt::Key_Space);
        // The undo can end before this check, so focus and availability are only checked while the
        // model still reports a job.
        if (view.model()->isRenaming()) {
            QCOMPARE(QApplication::focusWidget(), view.undoButton());
            QVERIFY(!view.undoButton()->isAvailable());
        }
        QVERIFY(finished(view));
        QTRY_VERIFY(view.resultAlert() && QApplication::activeWindow() == view.resultAlert());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&view));
        // Any control inside the page will do, as long as focus has not gone past it.
        QTRY_VERIFY(QApplication::focusWidget() && view.isAncestorOf(QApplication::focusWidget()));
        const QStringList told = heard.heardIn(QAccessible::Focus, view.window());
        // The failure message lists what was heard, joined by "|". An empty entry means a control
        // took focus with no name.
        QVERIFY2(!told.isEmpty() && !told.contains(QString()), qPrintable(told.join(u'|')));
    }

    // The keyboard in the preview list as the list goes (the folder listed again and found empty, another folder
    // chosen that is empty): it goes to the folder's button, the way on, heard by its name; never to the empty
    // state, heard without one, nor to Select None, which hides with the list and hands it on to the sidebar.
    void thePreviewGoingEmptyLeavesTheKeyboardOnTheFolderButton_data()
    {
        // Both ways the preview can go empty: the same folder found empty on rescan, or an empty
        // folder chosen.
        QTest::addColumn<bool>("anotherFolder");
        QTest::newRow("the folder listed again, empty") << false;
        QTest::newRow("another folder chosen, empty") << true;
    }
    void thePreviewGoingEmptyLeavesTheKeyboardOnTheFolderButton()
    {
        QFETCH(bool, anotherFolder);
        const QStringList files{"photos/IMG_1.jpg", "photos/notes.txt"};
        for (const QString &file : files)
            m_tree->file(file, 1);
        m_tree->folder("empty");
        // Built inside a PageWindow so a sidebar exists outside the page; the test checks that
        // focus never lands there.
        auto *view = new BulkRenameView(*m_service);
        PageWindow window(view);
        m_picker->setAnswer(m_tree->path("photos"));
        view->chooseFolder();
        QVERIFY(PageListing::settled(*view->model()));
        // Puts the first row current, with focus on the preview list, as the QTRY below confirms.
        view->selectFirst();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->previewList()));

        const AccessibleEvents heard;
        // As the page's keys for another folder and for listing it again do.
        if (anotherFolder) {
            m_picker->setAnswer(m_tree->path("empty"));
            view->chooseFolder();
        } else {
            // The files are deleted behind the page's back, so the rescan finds the folder empty.
            for (const QString &file : files)
                QVERIFY(QFile::remove(m_tree->path(file)));
            view->rescan();
        }
        // Waits for both the empty state and the end of listing before checking where focus went.
        QTRY_VERIFY(view->isShowingEmptyState() && !view->isBusy());
        // An empty string means focus sits in an acceptable place; otherwise the text says what is
        // wrong.
        const QString problem = KeyboardPlace::problem(view, heard.heardIn(QAccessible::Focus, view->window()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The sidebar heard no focus event at all, not even in passing.
        QCOMPARE(heard.count(QAccessible::Focus, window.sidebar()), 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->folderButton()));
    }

    void failuresShowInRed()
    {
        // Files "a" and "b" get the prefix "new_"; the first card, left empty, changes nothing.
        BulkRenameView &view = pageWithFolder({"a", "b"});
        // addRule returns the new rule's id; the rule is copied, changed and written back through
        // setRule.
        RenameRule prefix = *view.model()->rule(view.model()->addRule(Type::AddPrefix));
        prefix.prefix = "new_";
        view.model()->setRule(prefix);
        QVERIFY(view.model()->performRename());
        QVERIFY(finished(view));
        closeAlerts();
        // Deleting new_a before the undo leaves only new_b to restore, so one of the two
        // restorations fails: "Undid 1, 1 could not be restored".
        QVERIFY(QFile::remove(m_tree->path("photos/new_a")));
        QVERIFY(view.model()->undoLastRename());
        QVERIFY(finished(view));
        QCOMPARE(view.resultLine()->text(), QStringLiteral("Undid 1, 1 could not be restored"));
        // A partial failure shows in red, where a full success shows in green.
        QCOMPARE(view.resultLine()->palette().color(QPalette::WindowText), Theme::red());
    }

    // A rule that makes a name no file can have is warned of in the preview, on the page and on the row, and the run
    // then says why its rename failed.
    void aNameTooLongIsWarnedOfThenSaid()
    {
        BulkRenameView &view = pageWithFolder({"a.txt", "b.txt"});
        // isVisibleTo is checked against the page, so the result does not hang on whether the
        // window itself is shown.
        QVERIFY(!view.refusedNamesText()->isVisibleTo(&view));
        // "a.txt" becomes 502 "n"s plus ".txt", 506 bytes, over the 255 byte limit. "b.txt" has no
        // "a" and stays as it is.
        typeFind("a", QString(502, u'n'));
        QVERIFY(view.refusedNamesText()->isVisibleTo(&view));
        QCOMPARE(view.refusedNamesText()->text(),
                 QStringLiteral("1 new name can't be used. A name is longer than 255 bytes."));
        // Row 0 is a.txt, the refused one; row 1 is b.txt and is not refused.
        const QModelIndex row = view.previewList()->model()->index(0, 0);
        QVERIFY(row.data(RenamePreviewListModel::RefusedRole).toBool());
        QVERIFY2(
            row.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(": A name is longer than 255 bytes.")),
            qPrintable(row.data(Qt::AccessibleTextRole).toString()));
        QVERIFY(!view.previewList()->model()->index(1, 0).data(RenamePreviewListModel::RefusedRole).toBool());

        // The run still starts; the refused name comes back as the one error, with the reason, and
        // nothing is renamed.
        QVERIFY(view.model()->performRename());
        QVERIFY(finished(view));
        closeAlerts();
        QCOMPARE(view.resultLine()->text(), QStringLiteral("Renamed 0, 1 errors. A name is longer than 255 bytes."));
        // A short replacement hides the warning again.
        typeFind("a", "c");
        QVERIFY(!view.refusedNamesText()->isVisibleTo(&view));
    }

    // A run in which every rename fails leaves no Undo button, even when the run before had left one.
    void aRunThatRenamesNothingLeavesNoUndo()
    {
        BulkRenameView &view = pageWithFolder({"a", "b"});
        // a to c renames the one matching file, leaving c and b and an Undo button.
        typeFind("a", "c");
        QVERIFY(view.model()->performRename());
        QVERIFY(finished(view));
        closeAlerts();
        QVERIFY(view.undoButton()->isVisible());

        // c to b runs into the existing b, so the only rename fails.
        typeFind("c", "b");
        QVERIFY(view.model()->performRename());
        QVERIFY(finished(view));
        QCOMPARE(view.resultLine()->text(),
                 QStringLiteral("Renamed 0, 1 errors. An item with the same name is already there."));
        closeAlerts();
        // The failed run drops the earlier undo too, so Ctrl+Z below starts nothing and c stays on
        // disk.
        QVERIFY(!view.undoButton()->isVisible());
        view.previewList()->setFocus();
        QTest::keyClick(view.previewList(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!view.model()->isRenaming());
        QVERIFY(FixtureTree::exists(m_tree->path("photos/c")));
    }

    void ctrlZUndoesOnlyWhenTheUndoButtonCould()
    {
        BulkRenameView &view = pageWithFolder({"a"});
        typeFind("a", "b");
        QVERIFY(view.model()->performRename());
        QVERIFY(finished(view));
        closeAlerts();

        // A focused text input keeps Ctrl+Z for its own typing.
        QLineEdit *find = field(view.cards().constFirst(), "Find...");
        // Text typed into the field gives its own undo history something to take back.
        find->setFocus();
        find->selectAll();
        QTest::keyClicks(find, "xyz");
        QTest::keyClick(find, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!view.model()->isRenaming());
        // The rename record still holds its one pair, so the line edit took the Ctrl+Z and the
        // page did not.
        QCOMPARE(view.model()->lastRenamePairs().size(), 1);
        QVERIFY(find->text() != "xyz");

        view.previewList()->setFocus();
        // With focus on the list, the same keys start the undo of the rename.
        QTest::keyClick(view.previewList(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(view.model()->isRenaming());
        // Meanwhile a second Ctrl+Z does nothing.
        QTest::keyClick(view.previewList(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(finished(view));
        QCOMPARE(view.resultLine()->text(), QStringLiteral("↩ Undid 1 renames"));
        closeAlerts();
        // After the undo there is no record left, so a further Ctrl+Z starts nothing.
        QTest::keyClick(view.previewList(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!view.model()->isRenaming());
    }

    void ctrlZUndoesWhereverTheFocusIsInTheWindow()
    {
        m_tree->file("photos/a", QByteArray("a"));
        m_picker->setAnswer(m_tree->path("photos"));
        // A service of its own, declared before the window, so the window and its page are
        // destroyed before it.
        RenameService service;
        auto *view = new BulkRenameView(service);
        PageWindow window(view);
        QVERIFY(window.activate());
        QWidget *sidebar = window.sidebar();
        view->folderButton()->click();
        QVERIFY(PageListing::settled(*view->model()));
        RenameRuleCard *card = view->cards().constFirst();
        field(card, "Find...")->setText("a");
        field(card, "Replace with...")->setText("b");
        QVERIFY(view->model()->performRename());
        QVERIFY(finished(*view));
        if (QMessageBox *alert = view->resultAlert())
            alert->button(QMessageBox::Ok)->click();
        QVERIFY(window.activate());
        QVERIFY(FixtureTree::exists(m_tree->path("photos/b")));

        // The sidebar sits outside the page, yet Ctrl+Z there still undoes the page's rename.
        sidebar->setFocus();
        QTest::keyClick(sidebar, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(view->model()->isRenaming());
        QVERIFY(finished(*view));
        QVERIFY(FixtureTree::exists(m_tree->path("photos/a")));
    }

    void rulesAndTheirCards()
    {
        BulkRenameView &view = *m_view;
        BulkRenameModel *model = view.model();
        RenameRuleCard *first = view.cards().constFirst();
        QLineEdit *find = field(first, "Find...");
        find->setFocus();
        // Typed key by key, so each character goes through the model while the card stays in
        // place.
        QTest::keyClicks(find, "ab");
        // Typing updates in place: the same card and input, focus and caret kept.
        QCOMPARE(view.cards().constFirst(), first);
        QVERIFY(find->hasFocus());
        QCOMPARE(find->cursorPosition(), 2);
        QCOMPARE(model->rules().constFirst().find, QStringLiteral("ab"));

        view.addRuleButton()->click();
        // With text in the first card, Find & Replace is offered again; the new card is empty,
        // which turns it off.
        QVERIFY(menuItem(view.addRuleMenu(), "Find & Replace")->isEnabled());
        menuItem(view.addRuleMenu(), "Find & Replace")->trigger();
        view.addRuleButton()->click();
        QVERIFY(!menuItem(view.addRuleMenu(), "Find & Replace")->isEnabled());
        menuItem(view.addRuleMenu(), "Change Extension")->trigger();
        field(view.cards().last(), "New extension (e.g. txt)")->setText("txt");
        view.addRuleButton()->click();
        // Change Extension stays off while its card exists, even with the card filled.
        QVERIFY(!menuItem(view.addRuleMenu(), "Change Extension")->isEnabled());
        view.addRuleMenu()->close();

        // Three cards plus seven give ten, numbered 1 to 10, so the last reads "10. Add Prefix".
        for (int i = 0; i < 7; ++i)
            model->addRule(Type::AddPrefix);
        QCOMPARE(view.cards().size(), 10);
        QCOMPARE(view.cards().at(9)->titleText(), QStringLiteral("10. Add Prefix"));

        // Each pass removes whatever card is first until none is left.
        while (!view.cards().isEmpty())
            view.cards().constFirst()->removeButton()->click();
        // The model empties at once; processEvents gives pending deletions a pass before the cards
        // are checked.
        QVERIFY(model->rules().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(view.cards().isEmpty());
    }

    void numberFieldsAndTheSwitch()
    {
        BulkRenameModel *model = m_view->model();
        // A Sequential card is appended, so it is the last card.
        const QUuid id = model->addRule(Type::Sequential);
        RenameRuleCard *card = m_view->cards().last();
        // The card's number fields are told apart by their accessible names.
        auto numberField = [card](const QString &name) {
            for (RenameNumberField *edit : card->findChildren<RenameNumberField *>()) {
                if (edit->accessibleName() == name)
                    return edit;
            }
            return static_cast<RenameNumberField *>(nullptr);
        };
        RenameNumberField *start = numberField("Start");
        RenameNumberField *pad = numberField("Pad");
        QCOMPARE(start->text(), QStringLiteral("1"));
        // Text that is not a number, and empty text, leave the stored value at its previous 1.
        start->setText("abc");
        QCOMPARE(model->rule(id)->startNum, 1);
        start->setText("");
        QCOMPARE(model->rule(id)->startNum, 1);
        // Negative numbers and zero are stored as typed.
        start->setText("-5");
        QCOMPARE(model->rule(id)->startNum, -5);
        start->setText("0");
        QCOMPARE(model->rule(id)->startNum, 0);
        // 99999999999 is beyond a 32-bit int, so it must be kept as 64-bit.
        pad->setText("99999999999");
        QCOMPARE(model->rule(id)->padding, 99999999999LL);
        // The largest qint64 is taken without wrapping.
        start->setText("9223372036854775807");
        QCOMPARE(model->rule(id)->startNum, std::numeric_limits<qint64>::max());

        QCOMPARE(card->outputLineText(),
                 QStringLiteral("Output: original_name + prefix + number.ext (composes with prefix/suffix)"));
        // findChild returns the card's first ToggleSwitch, the one that makes the number replace
        // the whole name.
        ToggleSwitch *whole = card->findChild<ToggleSwitch *>();
        whole->click();
        QVERIFY(model->rule(id)->seqReplaceWhole);
        QCOMPARE(card->outputLineText(),
                 QStringLiteral("Output: prefix + number.ext (overrides any prefix/suffix rules)"));
        whole->setChecked(false); // not a click: still stored
        QVERIFY(!model->rule(id)->seqReplaceWhole);
    }

    void noEffectCardsTurnAmber()
    {
        BulkRenameView &view = pageWithFolder({"IMG_1.jpg"});
        typeFind("IMG", "Photo");
        // A second Find & Replace for IMG: after the first rule has turned IMG into Photo, nothing
        // is left for it to match, so the warning blames the earlier rule.
        view.model()->addRule(Type::FindReplace);
        RenameRuleCard *second = view.cards().at(1);
        field(second, "Find...")->setText("IMG");
        QVERIFY(second->hasNoEffectLook());
        QCOMPARE(second->warningText(), QStringLiteral("No effect — a previous rule already handled these matches"));
        QVERIFY(!view.cards().constFirst()->hasNoEffectLook());
        // "Photo" matches names made by the first rule, so the second one takes effect and loses
        // the warning.
        field(second, "Find...")->setText("Photo");
        QVERIFY(!second->hasNoEffectLook());
        // Nothing to blame on an earlier rule: the warning says no name matches.
        field(second, "Find...")->setText("zzz");
        QCOMPARE(second->warningText(), QStringLiteral("No effect — no file name matches this rule"));
        // The first rule now matches nothing, so it gets the warning with the no-match reason.
        typeFind("zzz", "Photo");
        QVERIFY(view.cards().constFirst()->hasNoEffectLook());
        QCOMPARE(view.cards().constFirst()->warningText(),
                 QStringLiteral("No effect — no file name matches this rule"));
    }

    void previewRowsAndTheirActions()
    {
        BulkRenameView &view = pageWithFolder({"IMG_1.jpg", "IMG_2.jpg", "notes.txt"});
        typeFind("IMG", "Photo");
        RenamePreviewList *list = view.previewList();
        // Reports any break of the item model contract while the rows change below.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        BulkRenameModel *model = view.model();

        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        // Space toggles the current row's check box, excluding IMG_1.jpg and leaving 1 of 3
        // changed.
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(model->isExcluded("IMG_1.jpg"));
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(1 of 3 changed)"));
        // Rows run IMG_1.jpg, IMG_2.jpg, notes.txt, so End lands on notes.txt in row 2.
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Space); // an unchanged row's check box is inert
        QVERIFY(!model->isExcluded("notes.txt"));

        // Yet its menu excludes it.
        QTest::keyClick(list, Qt::Key_Menu);
        QVERIFY(list->rowMenu());
        menuItem(list->rowMenu(), "Exclude from Rename")->trigger();
        QVERIFY(model->isExcluded("notes.txt"));
        QCOMPARE(list->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("notes.txt, unchanged, excluded from rename"));
        QCOMPARE(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("IMG_2.jpg, will be renamed to Photo_2.jpg"));

        // Afterwards IMG_2.jpg is excluded, while notes.txt, excluded above from its menu, no
        // longer is.
        view.selectNoneButton()->click();
        QVERIFY(model->isExcluded("IMG_2.jpg"));
        QVERIFY(!model->isExcluded("notes.txt"));
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(0 of 3 changed)"));
        view.selectAllButton()->click();
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(2 of 3 changed)"));

        // A click acts on the check box alone and leaves the current row and the selection to the keyboard.
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(2 of 3 changed)"));
        QCOMPARE(list->currentIndex().row(), 2);
        QVERIFY(!list->selectionModel()->isSelected(list->model()->index(1, 0)));
        // A click inside checkBoxRect excludes IMG_2.jpg, leaving 1 of 3 changed, and still leaves
        // row 2 current.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RenamePreviewDelegate::checkBoxRect(second).center());
        QCOMPARE(view.countLabel()->text(), QStringLiteral("(1 of 3 changed)"));
        QCOMPARE(list->currentIndex().row(), 2);

        // Seeded first, so a copy that never happened would show up as the old text.
        QGuiApplication::clipboard()->setText("held before");
        list->openRowMenu(1, QPoint());
        menuItem(list->rowMenu(), "Copy Path")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), m_tree->path("photos/IMG_2.jpg"));

        // The fake records the paths it is asked to reveal or open; it is removed again at the end
        // of the test.
        FakeFileViewer viewer;
        FileViewer::setInstance(&viewer);
        list->openRowMenu(0, QPoint());
        menuItem(list->rowMenu(), "Reveal in File Manager")->trigger();
        // One reveal request holding one path, the file's full path.
        QCOMPARE(viewer.revealedPaths(), QList<QStringList>{{m_tree->path("photos/IMG_1.jpg")}});
        // The file is deleted before Open is chosen.
        QVERIFY(QFile::remove(m_tree->path("photos/IMG_1.jpg")));
        list->openRowMenu(0, QPoint());
        menuItem(list->rowMenu(), "Open")->trigger();
        QVERIFY(viewer.openedPaths().isEmpty()); // gone: nothing happens
        FileViewer::setInstance(nullptr);
    }

    void longNamesWrapInTheirRows()
    {
        // 120 x's, a space, two CJK characters, a space and 120 y's: 246 characters, 248 bytes in
        // UTF-8, which is still a usable file name.
        const QString longName = QString(120, u'x') + QStringLiteral(" 写真 ") + QString(120, u'y');
        BulkRenameView &view = pageWithFolder({"a", longName});
        RenamePreviewList *list = view.previewList();
        // Waits until the list has laid out the row.
        QTRY_VERIFY(list->visualRect(list->model()->index(1, 0)).isValid());
        const int shortRow = list->visualRect(list->model()->index(0, 0)).height();
        const int longRow = list->visualRect(list->model()->index(1, 0)).height();
        // The long row must be at least one mono line taller than the short one, that is, wrapped
        // onto another line.
        QVERIFY2(longRow >= shortRow + QFontMetrics(Theme::monoFont11()).height(),
                 qPrintable(QStringLiteral("%1 vs %2").arg(longRow).arg(shortRow)));
    }

    // A name holding a line break reads on one line with a mark, before and after the arrow, in a row of
    // one line; the row still acts on the real name.
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // A plain name alongside the odd one, to compare row heights with.
        BulkRenameView &view = pageWithFolder({OddNames::plainName(), name});
        typeFind("_x", "_y");
        RenamePreviewList *list = view.previewList();
        QAbstractItemModel *model = list->model();
        QCOMPARE(model->rowCount(), 2);
        // The row order is not fixed, so the odd row is found by its text.
        const int odd = model->index(0, 0).data().toString() == name ? 0 : 1;
        QCOMPARE(model->index(odd, 0).data().toString(), name);
        const QString renamed = QString(name).replace(QStringLiteral("_x"), QStringLiteral("_y"));
        QCOMPARE(model->index(odd, 0).data(RenamePreviewListModel::RenamedRole).toString(), renamed);

        const auto *delegate = static_cast<RenamePreviewDelegate *>(list->itemDelegate());
        // Paints a row at its size hint and collects the text runs drawn, so the drawn text can be
        // checked line by line.
        const auto drawn = [&](int row) {
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.rect = QRect(QPoint(0, 0), delegate->sizeHint(option, model->index(row, 0)));
            return DrawnText::runs(*delegate, option, model->index(row, 0));
        };
        const QString shownRenamed = QString(shown).replace(QStringLiteral("_x"), QStringLiteral("_y"));
        const QString problem = OddNames::lineProblem(drawn(odd), drawn(1 - odd), {shown, shownRenamed});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(list->visualRect(model->index(1, 0)).isValid());
        // The odd row is no taller than the plain one: a single line.
        QCOMPARE(list->visualRect(model->index(odd, 0)).height(), list->visualRect(model->index(1 - odd, 0)).height());

        const QString spoken = model->index(odd, 0).data(Qt::AccessibleTextRole).toString();
        // Names without "_x" stay unchanged and are spoken that way, so there is nothing to
        // exclude.
        if (renamed == name) {
            QCOMPARE(spoken, shown + QStringLiteral(", unchanged"));
            return;
        }
        QCOMPARE(spoken, shown + QStringLiteral(", will be renamed to ") + shownRenamed);

        // Excluding it by its row excludes the real name.
        list->setFocus();
        list->setCurrentIndex(model->index(odd, 0));
        // Excluding through the row records the real name, line break and all, not the shown one.
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(view.model()->isExcluded(name));
    }

    // Tab visits the page top to bottom, left column first: a card added later comes before Add Rule, and the
    // scroll area around the cards takes no stop.
    void tabVisitsThePageInReadingOrder()
    {
        BulkRenameView &view = pageWithFolder();
        typeFind("IMG", "Photo");
        view.model()->addRule(Type::AddPrefix);
        // The new card shows on the next pass of the event loop, before any key can reach it.
        QCoreApplication::processEvents();
        // The walk starts on the folder button.
        view.folderButton()->setFocus(Qt::TabFocusReason);
        QStringList stops;
        // Twelve presses go all the way round, so the last stop shows that Tab wraps back to the
        // folder button.
        for (int stop = 0; stop < 12; ++stop) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            stops.append(focus->accessibleName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(
            stops,
            QStringList({"Folder photos, 3 files. Choose another folder", "Remove rule", "Find...", "Replace with...",
                         "Remove rule", "Prefix text...", "Add Rule", "Rename 2 Files", "Select All", "Select None",
                         "Live Preview", "Folder photos, 3 files. Choose another folder"}));
    }

    void everyControlHasAName()
    {
        BulkRenameView &view = pageWithFolder();
        typeFind("IMG", "Photo");
        // One card of every other rule type, plus a finished run so the Undo button is among the
        // controls checked.
        for (Type type : {Type::AddPrefix, Type::AddSuffix, Type::Sequential, Type::DatePrefix, Type::ChangeExtension})
            view.model()->addRule(type);
        QVERIFY(view.model()->performRename());
        QVERIFY(finished(view));
        closeAlerts();
        QVERIFY(view.undoButton()->isVisible());
        // Visible buttons, line edits and item views that can take focus must have an accessible
        // name; a failure names the widget's class.
        for (QWidget *widget : view.findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(&view) || widget->focusPolicy() == Qt::NoFocus)
                continue;
            if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                || qobject_cast<QAbstractItemView *>(widget))
                QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        }
    }

    void leavingThePageMidRunIsSafe()
    {
        QStringList names;
        // 200 files, f0 to f199; the rule turns each leading f into g.
        for (int i = 0; i < 200; ++i)
            names << QStringLiteral("f%1").arg(i);
        BulkRenameView &view = pageWithFolder(names);
        typeFind("f", "g");
        QVERIFY(view.model()->performRename());
        // The page is destroyed right after the run starts.
        m_view.reset();
        QVERIFY(JobPools::blocking().waitForDone(5000));
        // The run goes on without its page; its record waits for the next one.
        QTRY_COMPARE(m_service->lastRenamePairs().size(), 200);
        QCOMPARE(QDir(m_tree->path("photos")).entryList({"g*"}, QDir::Files).size(), 200);
    }

    // Leaving the page and coming back during a run: the page built afresh shows the run and starts nothing,
    // then the folder with its new names, the result and the undo.
    void aPageBuiltDuringARunShowsItThenItsResult()
    {
        BulkRenameView &first = pageWithFolder();
        typeFind("IMG", "Photo");
        // While the gate exists the run is held, as the new page's "0 of 2 done" shows; resetting
        // it below lets the run end.
        auto gate = std::make_unique<RunGate>();
        QVERIFY(first.model()->performRename());
        QTRY_VERIFY(gate->isReached());
        m_view.reset();

        {
            auto *again = new BulkRenameView(*m_service);
            PageWindow window(again);
            QCOMPARE(again->folderButton()->shownName(), QStringLiteral("photos"));
            // The count reads "…" while the run holds the folder.
            QCOMPARE(again->folderButton()->countText(), QStringLiteral("…"));
            QVERIFY(again->renameButton()->isSpinning());
            QVERIFY(!again->renameButton()->isAvailable());
            QVERIFY(again->isShowingEmptyState());
            QCOMPARE(again->emptyStateText()->text(),
                     QStringLiteral("Renaming files… 0 of 2 done. The folder is listed when the run ends."));
            QVERIFY(!again->undoButton()->isVisible());
            QVERIFY(!again->resultLine()->isVisible());
            // Ctrl+Z and a rescan during the run start nothing; the page keeps its run state.
            QTest::keyClick(again, Qt::Key_Z, Qt::ControlModifier);
            again->rescan();
            QVERIFY(again->isShowingEmptyState());

            // The spy is set up before the gate is released, so the end signal cannot come before
            // it is listening.
            QSignalSpy ended(again->model(), &BulkRenameModel::jobFinished);
            gate.reset();
            QVERIFY(ended.wait(5000));
            QVERIFY(!again->isShowingEmptyState());
            // The folder is listed again with the new names; Photo_1.jpg comes first.
            QCOMPARE(again->folderButton()->countText(), QStringLiteral("3 files"));
            QCOMPARE(again->previewList()->model()->index(0, 0).data().toString(), QStringLiteral("Photo_1.jpg"));
            QCOMPARE(again->resultLine()->text(), QStringLiteral("✓ Renamed 2 files successfully"));
            QVERIFY(again->resultAlert());
            QVERIFY(again->undoButton()->isVisible());
            QVERIFY(again->undoButton()->isAvailable());
        }
        // Shown: a page built afresh starts afresh, and still offers the undo.
        auto *last = new BulkRenameView(*m_service);
        PageWindow window(last);
        QVERIFY(!last->resultLine()->isVisible());
        QVERIFY(!last->resultAlert());
        QCOMPARE(last->folderButton()->shownName(), QStringLiteral("Choose Folder..."));
        QCOMPARE(last->undoButton()->text(), QStringLiteral("Undo Last Rename (2)"));
        last->undoButton()->click();
        QVERIFY(finished(*last));
        QVERIFY(FixtureTree::exists(m_tree->path("photos/IMG_1.jpg")));
        QCOMPARE(last->resultLine()->text(), QStringLiteral("↩ Undid 2 renames"));
    }
};

QUILLMERE_TEST(BulkRenameViewTest)
#include "tst_BulkRenameView.moc"
