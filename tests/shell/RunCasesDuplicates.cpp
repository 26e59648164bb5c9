// The Duplicate Finder's run for the table of every run kind: moving the marked copies of a scan to the Trash. A
// rescan asked for meanwhile waits for it and runs once it has ended.

#include "DuReference.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "RunCase.h"
#include "ScopedEnvironment.h"

#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateService.h"
#include "duplicates/DuplicateSettingsPanel.h"
#include "foundation/PillButton.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FileName.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

namespace {

// Three groups, each holding two identical copies. Every group's bytes are its own letter ('a' +
// g), so no two groups match each other.
constexpr int GroupCount = 3;
// With three groups, at least 3 * 2000 = 6000 bytes must be counted as moved.
constexpr int CopySize = 2000;

class DuplicateDeletionCase : public RunCase
{
public:
    // Lays out dups/a/N.txt and dups/b/N.txt for N from 0 to 2, points HOME at the tree and aims
    // the FakeTrash at its trash folder.
    DuplicateDeletionCase()
    {
        for (int g = 0; g < GroupCount; ++g) {
            for (const char *copy : {"a", "b"})
                m_tree.file(QStringLiteral("dups/%1/%2.txt").arg(QLatin1String(copy)).arg(g),
                            QByteArray(CopySize, char('a' + g)));
        }
        m_environment.set("HOME", FileName::encode(m_tree.root()));
        m_trash.setTrashFolder(m_tree.path("trash"));
    }
    // prepare narrows the shared service's scan and ignore paths; this puts back the home path and
    // the default ignore list for later cases.
    ~DuplicateDeletionCase() override
    {
        service().setScanPaths({DuplicateService::homePath()});
        service().setIgnorePaths(DuplicateService::defaultIgnorePaths());
    }

    SidebarItem page() const override { return SidebarItem::Duplicates; }
    bool isRunning() const override { return service().isDeleting(); }

    // Waits up to 20 s for any earlier scan, then limits the scan to dups with no ignored paths
    // and a 1-byte minimum, and rescans. It expects exactly GroupCount groups before marking.
    QString prepare(MainWindow &window) override
    {
        if (!QTest::qWaitFor([] { return !service().isScanning(); }, 20000))
            return QStringLiteral("an earlier scan did not end");
        service().setScanPaths({m_tree.path("dups")});
        service().setIgnorePaths({});
        service().setMinFileSize(1);
        shown(window)->rescan();
        if (!QTest::qWaitFor([] { return !service().isScanning(); }, 20000))
            return QStringLiteral("the scan did not end");
        if (service().groups().size() != GroupCount)
            return QStringLiteral("the scan found %1 groups").arg(service().groups().size());
        // "Select All Duplicates": the second copy of every group.
        shown(window)->bulkButtons().constFirst()->click();
        // One marked copy per group: 3.
        return shown(window)->markedFileCount() == GroupCount ? QString() : QStringLiteral("the copies are not marked");
    }

    // Move to Trash must open a confirmation, and only the confirmation's button of the same name
    // starts the deletion.
    QString start(MainWindow &window) override
    {
        DuplicateFinderView *view = shown(window);
        view->moveToTrashButton()->click();
        if (!view->confirmation())
            return QStringLiteral("Move to Trash asks nothing");
        QAbstractButton *move = confirmButton(view);
        if (!move)
            return QStringLiteral("the confirmation offers no Move to Trash");
        move->click();
        return {};
    }

    // Mid-run, the delete bar shows its text, Move to Trash is unavailable, no second confirmation
    // is open, and no bulk button can change the marks.
    QString checkShowsRun(MainWindow &window) override
    {
        DuplicateFinderView *view = shown(window);
        if (!view->isDeleteBarShown() || !view->deleteBarText().startsWith(QStringLiteral("Moving to Trash\u2026")))
            return QStringLiteral("the bar says ") + view->deleteBarText();
        if (view->moveToTrashButton()->isAvailable())
            return QStringLiteral("Move to Trash is offered");
        if (view->confirmation())
            return QStringLiteral("a second deletion is being confirmed");
        for (PillButton *button : view->bulkButtons()) {
            if (button->isEnabled())
                return QStringLiteral("the marks can be changed");
        }
        // The copies being moved stay listed, also while a scan waits for the run.
        if (!view->isResultsShown() || view->isEmptyStateShown() || service().groups().size() != GroupCount)
            return QStringLiteral("the page does not list the groups");
        // A scan may be requested during the run, but if the service reports one scanning it must
        // also report it waiting.
        if (service().isScanning() && !service().isScanWaiting())
            return QStringLiteral("a scan runs over the deletion");
        return {};
    }

    // Fires every route to a second deletion and then asks for rescans in two ways. Nothing is
    // returned; the outcome check shows whether the held scan ran afterwards.
    void tryStartAgain(MainWindow &window) override
    {
        DuplicateFinderView *view = shown(window);
        view->moveToTrashButton()->click();
        view->requestDeletion();
        view->moveToTrashButton()->setFocus();
        QTest::keyClick(view->moveToTrashButton(), Qt::Key_Space);
        // Were a confirmation open, its button would be the second start.
        if (view->confirmation()) {
            if (QAbstractButton *move = confirmButton(view))
                move->click();
        }
        // A rescan, by Ctrl+R and by the settings panel, waits for the deletion.
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        view->settingsPanel()->startButton()->click();
    }

    QString checkShowsOutcome(MainWindow &window) override
    {
        DuplicateFinderView *view = shown(window);
        // The held rescan must finish before the outcome and the group list are read.
        if (!QTest::qWaitFor([] { return !service().isScanning(); }, 20000))
            return QStringLiteral("the scan after the run did not end");
        // What moved is what du counts of the trashed copies, not their file sizes.
        const qint64 moved = DuReference::total(m_trash.trashedPaths());
        // moved must reach 6000 bytes, and the shown text must equal what outcomeText builds for 3
        // files and that byte total.
        if (moved < GroupCount * CopySize
            || view->outcomeText() != DuplicateFinderView::outcomeText(GroupCount, moved, 0))
            return QStringLiteral("the outcome reads: ") + view->outcomeText();
        // Exactly one copy per group, 3 in all, reached the Trash.
        if (m_trash.trashedPaths().size() != GroupCount)
            return QStringLiteral("%1 copies went to the Trash").arg(m_trash.trashedPaths().size());
        // The scan asked for during the run ran after it: no group is left.
        if (!service().groups().isEmpty() || !view->isEmptyStateShown())
            return QStringLiteral("the groups are not scanned again");
        return {};
    }

private:
    // Every case drives this one shared instance, which is why prepare waits for an earlier scan
    // and the destructor restores the paths.
    static DuplicateService &service() { return DuplicateService::shared(); }
    static DuplicateFinderView *shown(const MainWindow &window)
    {
        return qobject_cast<DuplicateFinderView *>(shownPage(window));
    }
    // Needs the exact text "Move to Trash"; null when absent. Callers must first check that
    // confirmation() is non-null.
    static QAbstractButton *confirmButton(const DuplicateFinderView *view)
    {
        for (QAbstractButton *button : view->confirmation()->buttons()) {
            if (button->text() == QStringLiteral("Move to Trash"))
                return button;
        }
        return nullptr;
    }

    // Declared first, so the environment and the Trash are destroyed before the tree they point
    // into.
    FixtureTree m_tree;
    ScopedEnvironment m_environment;
    FakeTrash m_trash;
};

} // namespace

// Registers the kind under the name the table shows.
QUILLMERE_RUN_CASE(duplicateDeletion, "duplicate deletion", DuplicateDeletionCase)
