// The Organizer's runs for the table of every run kind: organizing a folder's files, and undoing that. The
// folder is not the download folder a fresh page shows: a page built later shows the run's folder.

#include "FixtureTree.h"
#include "PageListing.h"
#include "RunCase.h"
#include "ScopedEnvironment.h"

#include "foundation/ElidedLabel.h"
#include "foundation/PillButton.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizerMainButton.h"
#include "organizer/OrganizerResultsHeader.h"
#include "organizer/OrganizerService.h"
#include "platform/FileName.h"
#include "shell/MainWindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Five png files. The undo outcome text is written out as "Undid 5 moves", so it matches only
// while this stays 5.
constexpr int FileCount = 5;

class OrganizeCase : public RunCase
{
public:
    // Writes user-dirs.dirs naming Dl as the download folder and Pics as the pictures folder,
    // fills Inbox and creates Dl. It then points HOME and XDG_CONFIG_HOME into the tree; the
    // checks expect the png files to land in Pics.
    explicit OrganizeCase(bool undo)
        : m_undo(undo)
    {
        m_tree.file(QStringLiteral(".config/user-dirs.dirs"),
                    QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n"));
        for (int i = 0; i < FileCount; ++i)
            m_tree.file(QStringLiteral("Inbox/p%1.png").arg(i), 10);
        m_tree.folder(QStringLiteral("Dl"));
        m_environment.set("HOME", FileName::encode(m_tree.root()));
        m_environment.set("XDG_CONFIG_HOME", FileName::encode(m_tree.path(QStringLiteral(".config"))));
    }

    SidebarItem page() const override { return SidebarItem::Organizer; }
    bool isRunning() const override { return OrganizerService::shared().isRunning(); }

    // Points the model at Inbox and waits for its preview, turns dry run off and expects all five
    // files selected. For the undo kind it then runs a real organize first, so there is something
    // to undo.
    QString prepare(MainWindow &window) override
    {
        FileOrganizerView *view = shown(window);
        view->model()->setSourceDirectory(inbox());
        if (!PageListing::settled(*view->model()))
            return QStringLiteral("the preview never came");
        view->model()->setDryRun(false);
        if (view->model()->selectedCount() != FileCount)
            return QStringLiteral("the preview holds %1 files").arg(view->model()->selectedCount());
        if (!m_undo)
            return {};
        // The spy records only from its construction, so it is made before the click to catch a
        // jobFinished emitted during it.
        QSignalSpy finished(view->model(), &FileOrganizerModel::jobFinished);
        view->mainButton()->click();
        // Pics/p0.png is the first file's target, so its presence shows the organize moved files
        // and did not just finish.
        if (!finished.wait(5000) || !m_tree.exists(m_tree.path(QStringLiteral("Pics/p0.png"))))
            return QStringLiteral("the organize to undo did not end");
        return {};
    }

    // The undo kind starts with Undo, the organize kind with the main button.
    QString start(MainWindow &window) override
    {
        FileOrganizerView *view = shown(window);
        if (m_undo)
            view->undoButton()->click();
        else
            view->mainButton()->click();
        return {};
    }

    // The page must keep showing Inbox, spin the main button, offer no preview files and say which
    // kind of run is going.
    QString checkShowsRun(MainWindow &window) override
    {
        FileOrganizerView *view = shown(window);
        if (view->sourcePath()->text() != inbox())
            return QStringLiteral("the page shows the folder ") + view->sourcePath()->text();
        if (!view->mainButton()->isShowingSpinner())
            return QStringLiteral("the main button does not show the run");
        if (view->model()->previewCount() != 0)
            return QStringLiteral("the page offers the files the run is moving");
        if (!view->emptyStateText()->text().contains(m_undo ? QStringLiteral("Moving organized files back")
                                                            : QStringLiteral("Organizing files")))
            return QStringLiteral("the page says: ") + view->emptyStateText()->text();
        // Undo counts as offered only when it is both visible and enabled.
        if (m_undo && !view->undoButton()->isHidden() && view->undoButton()->isEnabled())
            return QStringLiteral("Undo is offered during the undo");
        return {};
    }

    // Fires every route to a second run: the main button with dry run off, a rescan, Undo and
    // Ctrl+Z. It returns nothing; the outcome check shows whether any took effect.
    void tryStartAgain(MainWindow &window) override
    {
        FileOrganizerView *view = shown(window);
        view->model()->setDryRun(false);
        view->mainButton()->click();
        view->rescan();
        view->undoButton()->click();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    }

    // After either kind the page must still show Inbox. The undo kind expects the files back and
    // Undo gone; the organize kind expects the files in Pics and Undo offered with their count.
    QString checkShowsOutcome(MainWindow &window) override
    {
        FileOrganizerView *view = shown(window);
        if (view->sourcePath()->text() != inbox())
            return QStringLiteral("the page shows the folder ") + view->sourcePath()->text();
        if (m_undo) {
            if (!m_tree.exists(m_tree.path(QStringLiteral("Inbox/p0.png"))))
                return QStringLiteral("the undo did not move the files back");
            if (view->undoResult()->isHidden() || view->undoResult()->text() != QStringLiteral("Undid 5 moves"))
                return QStringLiteral("the undo's outcome is not shown: ") + view->undoResult()->text();
            return view->undoButton()->isHidden() ? QString() : QStringLiteral("Undo is still offered");
        }
        // p4 is the last of the five files, so finding it in Pics stands for the whole run.
        if (!m_tree.exists(m_tree.path(QStringLiteral("Pics/p4.png"))))
            return QStringLiteral("the run did not organize every file");
        if (view->resultsHeader()->movedLabel()->text() != QStringLiteral("%1 moved").arg(FileCount))
            return QStringLiteral("the header says ") + view->resultsHeader()->movedLabel()->text();
        if (view->undoButton()->isHidden() || !view->undoButton()->isEnabled()
            || view->undoButton()->text() != QStringLiteral("Undo Last Organize (%1)").arg(FileCount))
            return QStringLiteral("the undo is not offered");
        return {};
    }

private:
    static FileOrganizerView *shown(const MainWindow &window)
    {
        return qobject_cast<FileOrganizerView *>(shownPage(window));
    }

    QString inbox() const { return m_tree.path(QStringLiteral("Inbox")); }

    bool m_undo;
    // Declared before m_environment, so the environment is restored before the tree is destroyed.
    FixtureTree m_tree;
    ScopedEnvironment m_environment;
};

class OrganizeRunCase : public OrganizeCase
{
public:
    OrganizeRunCase()
        : OrganizeCase(false)
    {
    }
};

class OrganizeUndoCase : public OrganizeCase
{
public:
    OrganizeUndoCase()
        : OrganizeCase(true)
    {
    }
};

} // namespace

// Registers each kind under the name the table shows.
QUILLMERE_RUN_CASE(organize, "organize", OrganizeRunCase)
QUILLMERE_RUN_CASE(organizeUndo, "organize undo", OrganizeUndoCase)
