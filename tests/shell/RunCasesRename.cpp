// Bulk Rename's runs for the table of every run kind: renaming a folder's files, and undoing that.

#include "FakeFolderPicker.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "RunCase.h"
#include "ScopedEnvironment.h"

#include "foundation/PillButton.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FileName.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"
#include "rename/RenameFolderButton.h"
#include "rename/RenameRuleCard.h"
#include "rename/RenameRunButton.h"
#include "rename/RenameService.h"
#include "shell/MainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Number of fixture files the constructor makes. Each name holds one "p", so the preview's changed
// count, the result lines and the Undo button's count all expect this number.
constexpr int RenamedCount = 5;

// One case class serves both runs. With m_undo false, the run under test is the rename itself.
// With it true, prepare already performs a rename and the run under test is undoing it.
class RenameCase : public RunCase
{
public:
    // Creates photos/p0.txt to p4.txt of 10 bytes each and sets HOME to the fixture root. It also
    // makes the fake picker answer the photos folder, which the folder button click in prepare
    // then lists.
    explicit RenameCase(bool undo)
        : m_undo(undo)
    {
        for (int i = 0; i < RenamedCount; ++i)
            m_tree.file(QStringLiteral("photos/p%1.txt").arg(i), 10);
        m_environment.set("HOME", FileName::encode(m_tree.root()));
        m_picker.setAnswer(m_tree.path(QStringLiteral("photos")));
    }

    SidebarItem page() const override { return SidebarItem::BulkRename; }
    bool isRunning() const override { return RenameService::shared().isRunning(); }

    // Brings the page to just before the run. It returns an empty string on success, otherwise a
    // sentence naming the step that failed. PageListing::settled is checked after each action that
    // changes the model: after choosing the folder, then after typing the rule.
    QString prepare(MainWindow &window) override
    {
        BulkRenameView *view = shown(window);
        view->folderButton()->click();
        if (!PageListing::settled(*view->model()))
            return QStringLiteral("the folder was never listed");
        // Only the first rule card is filled, and its fields are told apart by their placeholder
        // text. Find "p" and replace with "q" turns p0.txt into q0.txt, so all five names change.
        for (QLineEdit *field : view->cards().constFirst()->findChildren<QLineEdit *>()) {
            if (field->placeholderText() == QStringLiteral("Find..."))
                field->setText(QStringLiteral("p"));
            else if (field->placeholderText() == QStringLiteral("Replace with..."))
                field->setText(QStringLiteral("q"));
        }
        if (!PageListing::settled(*view->model()))
            return QStringLiteral("the preview never came");
        if (view->model()->changedCount() != RenamedCount)
            return QStringLiteral("the preview changes %1 names").arg(view->model()->changedCount());
        if (!m_undo)
            return {};
        // The spy exists before startRename, so the job's end cannot be missed. The wait lasts at
        // most 5000 ms, and the renamed q0.txt must also exist on disk.
        QSignalSpy finished(view->model(), &BulkRenameModel::jobFinished);
        startRename(view);
        if (!finished.wait(5000) || !m_tree.exists(m_tree.path(QStringLiteral("photos/q0.txt"))))
            return QStringLiteral("the rename to undo did not end");
        if (!view->resultAlert())
            return QStringLiteral("the rename's result is not shown");
        // Dismisses the result alert so that start finds the page with no message open over it.
        view->resultAlert()->button(QMessageBox::Ok)->click();
        return {};
    }

    QString start(MainWindow &window) override
    {
        BulkRenameView *view = shown(window);
        if (m_undo)
            view->undoButton()->click();
        else
            startRename(view);
        return {};
    }

    // Checks made while the run is in progress. The Rename button spins and is not available, and
    // the folder name still shows. The listing is emptied in favour of the empty state, whose text
    // starts with the phrase for this kind of run. Undo is not both visible and available.
    QString checkShowsRun(MainWindow &window) override
    {
        BulkRenameView *view = shown(window);
        if (!view->renameButton()->isSpinning() || view->renameButton()->isAvailable())
            return QStringLiteral("the Rename button does not show the run");
        if (view->folderButton()->shownName() != QStringLiteral("photos"))
            return QStringLiteral("the page shows the folder ") + view->folderButton()->shownName();
        if (!view->model()->sourceFiles().isEmpty() || !view->isShowingEmptyState())
            return QStringLiteral("the page lists names the run is changing");
        const QString doing = m_undo ? QStringLiteral("Renaming files back…") : QStringLiteral("Renaming files…");
        if (!view->emptyStateText()->text().startsWith(doing))
            return QStringLiteral("the page says: ") + view->emptyStateText()->text();
        if (view->undoButton()->isVisible() && view->undoButton()->isAvailable())
            return QStringLiteral("Undo is offered during the run");
        return {};
    }

    // Tries every way to start another run while one is going: a click, a click with confirmations
    // switched on (answered if one is open), Space on the focused button, the Undo button, Ctrl+Z
    // and a rescan.
    void tryStartAgain(MainWindow &window) override
    {
        BulkRenameView *view = shown(window);
        view->renameButton()->click();
        view->model()->setShowConfirm(true);
        if (QMessageBox *confirmation = view->confirmation())
            confirmRename(confirmation);
        view->renameButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view->renameButton(), Qt::Key_Space);
        view->undoButton()->click();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        view->rescan();
    }

    QString checkShowsOutcome(MainWindow &window) override
    {
        BulkRenameView *view = shown(window);
        // A hidden result line gives an empty string, which then fails the text comparisons below.
        const QString result = view->resultLine()->isVisible() ? view->resultLine()->text() : QString();
        // After an undo, p4.txt is back on disk, the result line reports five undone renames and
        // the Undo button is hidden.
        if (m_undo) {
            if (!m_tree.exists(m_tree.path(QStringLiteral("photos/p4.txt"))))
                return QStringLiteral("the undo did not rename the files back");
            if (result != QStringLiteral("↩ Undid 5 renames"))
                return QStringLiteral("the undo's result is not shown: ") + result;
            return view->undoButton()->isVisible() ? QStringLiteral("Undo is still offered") : QString();
        }
        // After a rename, q4.txt exists and the result line and alert are shown. The listing has
        // been refreshed to the new names, and Undo is offered with the count in its text.
        if (!m_tree.exists(m_tree.path(QStringLiteral("photos/q4.txt"))))
            return QStringLiteral("the run did not rename every file");
        if (result != QStringLiteral("✓ Renamed 5 files successfully") || !view->resultAlert())
            return QStringLiteral("the run's result is not shown: ") + result;
        if (view->model()->sourceFiles().value(0) != QStringLiteral("q0.txt"))
            return QStringLiteral("the page does not list the new names");
        if (!view->undoButton()->isVisible() || !view->undoButton()->isAvailable()
            || view->undoButton()->text() != QStringLiteral("Undo Last Rename (%1)").arg(RenamedCount))
            return QStringLiteral("the undo is not offered");
        return {};
    }

private:
    // The cast yields null when the shown page is not a BulkRenameView.
    static BulkRenameView *shown(const MainWindow &window) { return qobject_cast<BulkRenameView *>(shownPage(window)); }

    // As a user starts a rename: the button, then "Rename" in its confirmation.
    static void startRename(BulkRenameView *view)
    {
        view->renameButton()->click();
        if (QMessageBox *confirmation = view->confirmation())
            confirmRename(confirmation);
    }

    // Clicks the first button whose text is exactly "Rename"; with none, nothing is clicked.
    static void confirmRename(QMessageBox *confirmation)
    {
        for (QAbstractButton *button : confirmation->buttons()) {
            if (button->text() == QStringLiteral("Rename")) {
                button->click();
                return;
            }
        }
    }

    bool m_undo;
    // The fixture files, the HOME setting and the picker's answer all live as long as the case.
    FixtureTree m_tree;
    ScopedEnvironment m_environment;
    FakeFolderPicker m_picker;
};

// Fixes the flag with a constructor that takes no arguments; RenameUndoCase below does the same
// with true.
class RenameRunCase : public RenameCase
{
public:
    RenameRunCase()
        : RenameCase(false)
    {
    }
};

class RenameUndoCase : public RenameCase
{
public:
    RenameUndoCase()
        : RenameCase(true)
    {
    }
};

} // namespace

QUILLMERE_RUN_CASE(rename, "rename", RenameRunCase)
QUILLMERE_RUN_CASE(renameUndo, "rename undo", RenameUndoCase)
