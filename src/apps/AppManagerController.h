#pragma once

// The App Manager page's state without any widget: the selection, the uninstall sheet's working copy of
// files, the confirmations and their texts, and the requests for the removals. Owned by the page on the
// GUI thread. The removals themselves run in the service, one at a time, whatever page started them: their
// running state, progress and the result the banner shows are the service's, so a page built afresh while
// one runs shows it and refuses a second start, and a result stays until a page has shown it; this object
// only closes its sheet and drops its shown record when one ends.

#include "apps/AppService.h"
#include "apps/UninstallResult.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

class AppManagerController : public QObject
{
    Q_OBJECT

public:
    enum class Tab { Installed, Ghosts };
    enum class SortOption { Name, Size, LastUsed };
    struct PendingGhostRemove
    {
        qint64 count = 0;
        qint64 size = 0;
    };

    static constexpr int SuccessClearMs = AppService::SuccessClearMs;
    static constexpr int FailureClearMs = AppService::FailureClearMs;

    explicit AppManagerController(AppService &service = AppService::shared(), QObject *parent = nullptr);

    AppService &service() const { return *m_service; }

    // Page state.
    std::optional<RealInstalledApp> selectedApp() const { return m_selectedApp; }
    std::optional<GhostApp> selectedGhost() const { return m_selectedGhost; }
    QString searchText() const { return m_searchText; }
    SortOption sortBy() const { return m_sortBy; }
    Tab activeTab() const { return m_activeTab; }
    bool showConfirmation() const { return m_showConfirmation; }
    QList<AssociatedFile> associatedFiles() const { return m_associatedFiles; }
    std::optional<UninstallResult> uninstallResult() const { return m_service->removalResult(); }
    // The page has shown the result it holds now: its delay starts.
    void resultShown();
    // The banner has the focus or the pointer (true) or neither: the result's delay stands still meanwhile.
    void holdResult(bool held) { m_service->holdResult(this, held); }
    // True while an uninstall's first attempt or a bulk uninstall runs.
    bool isUninstalling() const;
    // True while any removal job runs: the page's list actions and Refresh are disabled and every start is
    // refused.
    bool isBusy() const { return m_service->isRemoving(); }
    bool bulkUninstall() const { return m_bulkUninstall; }
    bool confirmGhostRemove() const { return m_confirmGhostRemove; }
    PendingGhostRemove pendingGhostRemove() const { return m_pendingGhostRemove; }

    void setSearchText(const QString &text);
    void setSortBy(SortOption option);
    void setActiveTab(Tab tab);
    // Starts the inventory the first time it is needed and takes up the Dashboard's ghosts-tab request; opens on
    // the Ghost Files tab while a ghost removal runs.
    void pageAppeared();
    // By id; an id no longer listed clears the selection.
    void selectApp(const QUuid &appId);
    void selectGhost(const QUuid &ghostId);

    // The uninstall sheet for the shown app: its files copied, then ticked or unticked by id.
    void openUninstallSheet();
    void toggleSheetFile(const QUuid &fileId);
    void closeUninstallSheet();

    // The sheet's Uninstall for the shown app with the sheet's ticked files.
    void uninstall();
    // Moves the bundle (or uninstalls the system Flatpak app) with administrator rights; removed and freed
    // are what an earlier attempt moved.
    void retryWithAdminPrivileges(const RealInstalledApp &app, qint64 removed, qint64 freed);
    // The banner's "Retry with password": the retry for the result's app with nothing carried over.
    void retryFromResult();
    void revealFailedPath() const;
    void clearUninstallResult();
    // A failure of something other than a removal (a file that could not be written), shown as the banner's
    // failure form for FailureClearMs.
    void reportFailure(const QString &name, const QString &error);

    // The ghost pane's Remove: the ticked files of the ghost with that id.
    void removeSelectedGhostFiles(const QUuid &ghostId);

    void requestBulkUninstall();
    void dismissBulkUninstall();
    QString bulkUninstallTitle() const;
    QString bulkUninstallMessage() const;
    // The uninstall sheet's note and the detail pane's caption for the app.
    static QString sheetNote(const RealInstalledApp &app);
    // The bulk panel's footnote for the checked apps.
    static QString bulkFootnote(const QList<RealInstalledApp> &apps);
    static QString uninstallCaption(const RealInstalledApp &app);
    // The further Flatpak installation an app is in, by its name: "Flatpak installation “sdcard”".
    static QString installationText(const RealInstalledApp &app);
    // The line over data left unticked because places that may hold apps could not be read (AppService's
    // ghostsUnreadablePlaces and appsUnreadablePlaces): "Nothing is ticked: ~/Applications can't be read (its disk
    // isn't mounted)." on the Ghost Files tab, "Its data isn't ticked: ..." for an app; empty without places.
    static QString ghostsUnreadableLine(const QList<AppCatalog::UnreadablePlace> &places, const QString &home);
    static QString appDataUnreadableLine(const QList<AppCatalog::UnreadablePlace> &places, const QString &home);
    // What an empty list says instead of all clear while places cannot be read: "Not every place could be checked:
    // …" for the ghost files, "Some apps may not be listed: …" for the installed apps; empty without such places.
    static QString ghostsUncheckedLine(const QList<AppCatalog::UnreadablePlace> &places, const QString &home);
    static QString appsUnlistedLine(const QList<AppCatalog::UnreadablePlace> &places, const QString &home);
    // Its tool tip and accessible description: what it means, then each place and why.
    static QString unreadableHelp(const QList<AppCatalog::UnreadablePlace> &places, const QString &home);
    void uninstallSelectedApps();

    // The count and size are what the list's Remove button shows for the service's removable groups.
    void requestGhostRemoval(qint64 count, qint64 size);
    void dismissGhostRemoval();
    QString ghostRemovalTitle() const;
    QString ghostRemovalMessage() const;
    void removeSelectedGhosts();

Q_SIGNALS:
    // Any page state above changed.
    void changed();
    // The uninstall sheet or a confirmation opened, closed or changed its own ticks: nothing the page shows behind
    // it changed, so nothing there is built again (which would move the keyboard behind the window on top).
    void confirmationsChanged();

private:
    void syncSelection();
    void removalEnded(AppService::Removal removal, bool removed);

    QPointer<AppService> m_service;
    std::optional<RealInstalledApp> m_selectedApp;
    std::optional<GhostApp> m_selectedGhost;
    QString m_searchText;
    SortOption m_sortBy = SortOption::Size;
    Tab m_activeTab = Tab::Installed;
    bool m_showConfirmation = false;
    QList<AssociatedFile> m_associatedFiles;
    QUuid m_sheetAppId; // the app whose files m_associatedFiles holds
    bool m_bulkUninstall = false;
    bool m_confirmGhostRemove = false;
    PendingGhostRemove m_pendingGhostRemove;
};
