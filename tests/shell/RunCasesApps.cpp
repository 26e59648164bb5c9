// The App Manager's removals for the table of every run kind: an uninstall from the sheet, one whose AppImage
// the Trash refuses so that the same run goes on under the administrator prompt, a bulk uninstall, the removal
// of the ticked ghost groups, and of one ghost's files.

#include "PoolJobs.h"
#include "FakeAdminRunner.h"
#include "FakeRunningApplications.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "RunCase.h"

#include "apps/AppManagerListView.h"
#include "apps/AppManagerView.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "foundation/PillButton.h"
#include "platform/JobPools.h"
#include "shell/MainWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// The five removals this file drives; each kind picks its fixture files in the constructor and its
// way of starting in start.
enum class Removal { Uninstall, AdminRetry, Bulk, GhostGroups, GhostFiles };

using Tab = AppManagerController::Tab;

// The shared app service: every check reads it, and each case points it at its fixture home for
// the case's lifetime.
AppService &service()
{
    return AppService::shared();
}

// The page the window shows, or null when that page is not the App Manager.
AppManagerView *shown(const MainWindow &window)
{
    return qobject_cast<AppManagerView *>(RunCase::shownPage(window));
}

// Finds a PillButton by object name; a null parent gives null, so a detail widget that is not
// built yet ends in the callers' null checks.
PillButton *button(QWidget *within, const char *name)
{
    return within ? within->findChild<PillButton *>(QLatin1String(name)) : nullptr;
}

// The page's visible label that says a removal runs.
QString removingText(AppManagerView *page)
{
    // The first visible label that starts with Removing; an empty string when none is shown, which
    // checkShowsRun reports as a mismatch.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().startsWith(QLatin1String("Removing")))
            return label->text();
    }
    return {};
}

// Presses the alert's button of that text, when an alert is open.
void confirmAlert(AppManagerView *page, const QString &text)
{
    // With no open alert this does nothing, so callers may confirm whether or not the page asked.
    if (!page->alert())
        return;
    for (QAbstractButton *each : page->alert()->buttons()) {
        if (each->text() == text)
            each->click();
    }
}

class AppRemovalCase : public RunCase
{
public:
    // The service's locations are saved before the body points it elsewhere, so the destructor can
    // put them back.
    explicit AppRemovalCase(Removal removal)
        : m_removal(removal)
        , m_saved(service().locations())
    {
        m_trash.setTrashFolder(m_tree.folder(QStringLiteral("trash")));
        // The Applications folder exists for every kind, even the ghost ones that hold no app.
        m_tree.folder(QStringLiteral("home/Applications"));
        switch (removal) {
        case Removal::Uninstall:
        case Removal::AdminRetry:
            addAppImage(QStringLiteral("Sketch-2.1-x86_64.AppImage"), QStringLiteral("Sketch"));
            break;
        case Removal::Bulk:
            addAppImage(QStringLiteral("Sketch-2.1-x86_64.AppImage"), QStringLiteral("Sketch"));
            addAppImage(QStringLiteral("Tally-1.0.AppImage"), QStringLiteral("Tally"));
            break;
        case Removal::GhostGroups:
            // Two folders for alpha in different places and one for beta: prepare expects two
            // ghosts, so alpha's folders make one group.
            m_tree.file(QStringLiteral("home/.cache/com.gone.alpha/data"), 300);
            m_tree.file(QStringLiteral("home/.var/app/com.gone.alpha/data"), 300);
            m_tree.file(QStringLiteral("home/.cache/com.gone.beta/data"), 300);
            // One file stays: the outcome is a failure, which must wait for the user's return.
            m_trash.setFailingPaths({m_tree.path(QStringLiteral("home/.var/app/com.gone.alpha"))});
            break;
        case Removal::GhostFiles:
            // Two folders of one app id, and prepare expects exactly one ghost.
            m_tree.file(QStringLiteral("home/.cache/com.gone.gamma/data"), 300);
            m_tree.file(QStringLiteral("home/.local/state/com.gone.gamma/data"), 300);
            break;
        }
        // From here on the service looks only under the fixture's home.
        service().setLocations(AppLocations::underHome(m_tree.path(QStringLiteral("home"))));
    }

    ~AppRemovalCase() override
    {
        // The lists the removal reads again afterwards come in before the locations change back.
        PoolJobs::waitForAll();
        QCoreApplication::processEvents();
        service().clearResult();
        service().setLocations(m_saved);
    }

    SidebarItem page() const override { return SidebarItem::AppManager; }
    bool isRunning() const override { return service().isRemoving(); }

    QString prepare(MainWindow &window) override
    {
        // The inventory loads asynchronously; the wait polls isLoading for up to ten seconds.
        service().loadInstalledApps();
        if (!QTest::qWaitFor([] { return !service().isLoading(); }, 10000))
            return QStringLiteral("the inventory did not end");
        // Expected app count: two for the bulk removal, none for a ghost removal, one otherwise.
        const qsizetype apps = m_removal == Removal::Bulk ? 2 : isGhostRemoval() ? 0 : 1;
        if (service().apps().size() != apps)
            return QStringLiteral("the inventory holds %1 apps").arg(service().apps().size());
        // Each app's settings go with it.
        for (const RealInstalledApp &app : service().apps()) {
            // Only unselected files are toggled, so each associated file ends selected and the
            // settings folders are part of the removal.
            for (const AssociatedFile &file : app.associatedFiles) {
                if (!file.selected)
                    service().toggleAssociatedFile(app.id, file.id);
            }
        }
        // Only the bulk case changes the apps' ticks, and it does so before start presses the bulk
        // button.
        if (m_removal == Removal::Bulk)
            service().toggleAllApps(false);
        if (!isGhostRemoval())
            return {};
        service().scanGhosts();
        if (!QTest::qWaitFor([] { return !service().isScanningGhosts(); }, 10000))
            return QStringLiteral("the ghost scan did not end");
        if (service().ghosts().size() != (m_removal == Removal::GhostGroups ? 2 : 1))
            return QStringLiteral("the scan found %1 ghosts").arg(service().ghosts().size());
        // The ghost's name is inferred by the service, so it is read here for the banner check of
        // the single-ghost removal.
        m_ghostName = service().ghosts().first().inferredName;
        // Ghost removals are started and checked on the Ghosts tab.
        shown(window)->selectTab(Tab::Ghosts);
        return {};
    }

    QString start(MainWindow &window) override
    {
        AppManagerView *page = shown(window);
        switch (m_removal) {
        case Removal::Uninstall:
        case Removal::AdminRetry:
            // The app's path is known only after the inventory, so the Trash is told to refuse it
            // here; checkShowsOutcome then expects exactly one administrator call.
            if (m_removal == Removal::AdminRetry)
                m_trash.setFailingPaths({service().apps().first().path});
            page->selectFirst();
            // A missing button opens no sheet, and the check after it reports that.
            if (PillButton *uninstall = button(page->detailWidget(), "uninstallApp"))
                uninstall->click();
            if (!page->sheet())
                return QStringLiteral("the uninstall sheet did not open");
            page->sheet()->uninstallButton()->click();
            break;
        case Removal::Bulk:
            // The bulk removal and the group removal ask in an alert, answered by its button text.
            button(page, "uninstallSelected")->click();
            confirmAlert(page, QStringLiteral("Uninstall"));
            break;
        case Removal::GhostGroups:
            button(page, "removeGhosts")->click();
            confirmAlert(page, QStringLiteral("Move to Trash"));
            break;
        case Removal::GhostFiles:
            // The single ghost's files go from its detail button, with no alert to confirm.
            page->selectFirst();
            if (PillButton *remove = button(page->detailWidget(), "removeGhostFiles"))
                remove->click();
            break;
        }
        return {};
    }

    QString checkShowsRun(MainWindow &window) override
    {
        AppManagerView *page = shown(window);
        if (!page->controller().isBusy())
            return QStringLiteral("the page does not know of the run");
        // Ghost removals must keep the Ghosts tab, the others the Installed tab.
        const Tab tab = isGhostRemoval() ? Tab::Ghosts : Tab::Installed;
        if (page->controller().activeTab() != tab)
            return QStringLiteral("the page does not show the list the run works on");
        // The bulk run shows its count while the first of two apps goes; single removals show no
        // count.
        const QString expected = m_removal == Removal::Bulk ? QStringLiteral("Removing 1 of 2...")
                                                             : QStringLiteral("Removing...");
        if (removingText(page) != expected)
            return QStringLiteral("the list's bar says \"%1\"").arg(removingText(page));
        if (page->refreshButton()->isEnabled())
            return QStringLiteral("Refresh is offered during the run");
        // Page buttons fail the check only when both visible and enabled, since each belongs to
        // one tab and is hidden on the other.
        for (const char *name : {"uninstallSelected", "removeGhosts"}) {
            PillButton *start = button(page, name);
            if (start && start->isVisible() && start->isEnabled())
                return QStringLiteral("%1 is offered during the run").arg(QLatin1String(name));
        }
        // Selecting builds the detail widget; its buttons fail the check when enabled, shown or
        // not.
        page->selectFirst();
        for (const char *name : {"uninstallApp", "removeGhostFiles"}) {
            PillButton *start = button(page->detailWidget(), name);
            if (start && start->isEnabled())
                return QStringLiteral("%1 is offered during the run").arg(QLatin1String(name));
        }
        return {};
    }

    // Tries every way the page offers to begin a removal on both tabs: keyboard tick and Return,
    // detail and page buttons, direct controller calls, any alert's confirm, the uninstall sheet
    // and Ctrl+R. The tab shown before is restored at the end.
    void tryStartAgain(MainWindow &window) override
    {
        AppManagerView *page = shown(window);
        AppManagerController &controller = page->controller();
        const Tab tab = controller.activeTab();
        for (const Tab each : {Tab::Installed, Tab::Ghosts}) {
            page->selectTab(each);
            // Events are handled after each tab change and selection so the list and detail widget
            // are current before the keys and lookups below.
            QCoreApplication::processEvents();
            page->selectFirst();
            QCoreApplication::processEvents();
            AppManagerListView *list = each == Tab::Installed ? page->installedList() : page->ghostList();
            // Ticks and opens by keyboard, then every start the page has.
            QTest::keyClick(list, Qt::Key_Space);
            QTest::keyClick(list, Qt::Key_Return);
            for (const char *name : {"uninstallApp", "removeGhostFiles"}) {
                if (PillButton *start = button(page->detailWidget(), name))
                    start->click();
            }
            for (const char *name : {"uninstallSelected", "removeGhosts"}) {
                if (PillButton *start = button(page, name))
                    start->click();
            }
            controller.requestBulkUninstall();
            controller.requestGhostRemoval(1, 1);
            confirmAlert(page, QStringLiteral("Uninstall"));
            confirmAlert(page, QStringLiteral("Move to Trash"));
            controller.uninstallSelectedApps();
            controller.removeSelectedGhosts();
            controller.openUninstallSheet();
            QCoreApplication::processEvents();
            if (UninstallSheet *sheet = page->sheet()) {
                sheet->uninstallButton()->click();
                // The sheet is closed after its button is pressed, so it does not stay open into
                // the next tab.
                sheet->reject();
            }
            QTest::keyClick(list, Qt::Key_Space);
            QTest::keyClick(page, Qt::Key_R, Qt::ControlModifier);
        }
        // The banner's retry is pressed too, when a banner shows.
        if (page->banner()->isVisible())
            page->banner()->retryButton()->click();
        page->selectTab(tab);
    }

    QString checkShowsOutcome(MainWindow &window) override
    {
        AppManagerView *page = shown(window);
        ResultBanner *banner = page->banner();
        if (!banner->isVisible())
            return QStringLiteral("the page shows no outcome");
        switch (m_removal) {
        case Removal::Uninstall:
        case Removal::AdminRetry:
            // The refused path must have gone through the administrator prompt exactly once.
            if (m_removal == Removal::AdminRetry && m_admin.calls().size() != 1)
                return QStringLiteral("the administrator was asked %1 times").arg(m_admin.calls().size());
            // Both the app file and its settings folder must be gone.
            if (FixtureTree::exists(m_tree.path(QStringLiteral("home/Applications/Sketch-2.1-x86_64.AppImage")))
                || FixtureTree::exists(m_tree.path(QStringLiteral("home/.config/Sketch"))))
                return QStringLiteral("the app or its files stayed");
            return banner->titleText() == QLatin1String("Sketch cleaned")
                ? QString()
                : QStringLiteral("the banner says ") + banner->titleText();
        case Removal::Bulk:
            // Both apps must be out of the inventory and Tally's settings folder gone.
            if (!service().apps().isEmpty() || FixtureTree::exists(m_tree.path(QStringLiteral("home/.config/Tally"))))
                return QStringLiteral("an app or its files stayed");
            return banner->titleText() == QLatin1String("2 apps cleaned")
                ? QString()
                : QStringLiteral("the banner says ") + banner->titleText();
        case Removal::GhostGroups:
            // Beta's folder goes and alpha stays as the one ghost, since one of its folders is
            // refused; the banner reports the failure for both groups with one file left.
            if (service().ghosts().size() != 1
                || FixtureTree::exists(m_tree.path(QStringLiteral("home/.cache/com.gone.beta"))))
                return QStringLiteral("the removal did not take what it could");
            return banner->titleText() == QLatin1String("Failed: 2 ghost groups")
                    && banner->detailText() == QLatin1String("1 file(s) couldn't be moved to Trash. Permission denied.")
                ? QString()
                : QStringLiteral("the banner says %1: %2").arg(banner->titleText(), banner->detailText());
        case Removal::GhostFiles:
            // The banner names the ghost by the name read in prepare.
            return banner->titleText() == m_ghostName + QStringLiteral(" cleaned")
                ? QString()
                : QStringLiteral("the banner says ") + banner->titleText();
        }
        return {};
    }

private:
    // Ghost removals work on the Ghosts tab and expect no apps in the inventory.
    bool isGhostRemoval() const { return m_removal == Removal::GhostGroups || m_removal == Removal::GhostFiles; }

    // An AppImage in ~/Applications with a settings folder named after it.
    void addAppImage(const QString &fileName, const QString &name)
    {
        // A 4096-byte app file and a 100-byte settings file in a folder named after the app, whose
        // removal checkShowsOutcome tests by path.
        m_tree.file(QStringLiteral("home/Applications/") + fileName, 4096);
        m_tree.file(QStringLiteral("home/.config/") + name + QStringLiteral("/settings.ini"), 100);
    }

    Removal m_removal;
    FixtureTree m_tree;
    // The fakes live as long as the case; the administrator runner's recorded calls are counted in
    // checkShowsOutcome.
    FakeTrash m_trash;
    FakeAdminRunner m_admin;
    FakeRunningApplications m_running;
    AppLocations m_saved;
    // Set in prepare, for ghost removals only.
    QString m_ghostName;
};

// One default-constructible class per removal kind, for the registrations below.
template<Removal Kind>
class Case : public AppRemovalCase
{
public:
    Case() : AppRemovalCase(Kind) { }
};

} // namespace

QUILLMERE_RUN_CASE(uninstall, "uninstall", Case<Removal::Uninstall>)
QUILLMERE_RUN_CASE(uninstallAdminRetry, "uninstall admin retry", Case<Removal::AdminRetry>)
QUILLMERE_RUN_CASE(bulkUninstall, "bulk uninstall", Case<Removal::Bulk>)
QUILLMERE_RUN_CASE(ghostGroups, "ghost groups", Case<Removal::GhostGroups>)
QUILLMERE_RUN_CASE(ghostFiles, "ghost files", Case<Removal::GhostFiles>)
