#pragma once

// The File Browser page: the favourites sidebar, the main column (toolbar, path-error banner, filter
// bar, list or grid, status bar) and the preview panel, over one FileBrowserModel that holds the
// page's whole state. It presents the New Folder and Rename prompts and the error alert, the item and
// background context menus, and binds the page's own keys: Ctrl+F, Ctrl+I, Ctrl+L, Ctrl+Shift+N,
// Ctrl+Backspace, and Alt+Left, Alt+Right and Alt+Up for Back, Forward and Up. Ctrl+N and Ctrl+R belong to the menu,
// which reaches the page by the "Quillmere.newFolder" notification and through rescan(). Tab visits the toolbar, the
// filter bar, the listing, the favourites and the preview panel in that order. Built afresh each time the page is
// selected; lists its folder each time it comes on screen. GUI thread.

#include "browser/NamePrompt.h"
#include "foundation/FileItem.h"
#include "foundation/PageCommands.h"

#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class BookmarksSidebar;
class BrowserStatusBar;
class FileBrowserModel;
class FileBrowserToolbar;
class FileGridView;
class FileItemView;
class FileListModel;
class FileListView;
class FilterBar;
class PathErrorBanner;
class PreviewPanel;
class QShortcut;
class QStackedWidget;

class FileBrowserView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    explicit FileBrowserView(QWidget *parent = nullptr);
    ~FileBrowserView() override;

    // Ctrl+R through the menu's one action: reloads the folder shown.
    void rescan() override;
    // Selects the first row as a click on it does.
    void selectFirst() override;
    bool isBusy() const override;

    FileBrowserModel *model() const { return m_model; }
    FileListModel *listModel() const { return m_listModel; }
    BookmarksSidebar *sidebar() const { return m_sidebar; }
    FileBrowserToolbar *toolbar() const { return m_toolbar; }
    PathErrorBanner *pathErrorBanner() const { return m_banner; }
    FilterBar *filterBar() const { return m_filterBar; }
    FileListView *listView() const { return m_listView; }
    FileGridView *gridView() const { return m_gridView; }
    // The list or the grid, whichever the view mode shows.
    FileItemView *currentView() const;
    PreviewPanel *previewPanel() const { return m_preview; }
    BrowserStatusBar *statusBar() const { return m_statusBar; }

    // The menus, built afresh for each right click; the caller owns them.
    QMenu *itemContextMenu(const FileItem &item, QWidget *parent);
    QMenu *backgroundMenu(QWidget *parent);
    // The context menu on screen now, if any.
    QMenu *shownMenu() const { return m_shownMenu; }
    NamePrompt *newFolderPrompt() const { return m_newFolderPrompt; }
    NamePrompt *renamePrompt() const { return m_renamePrompt; }
    QMessageBox *errorAlert() const { return m_alert; }

    // Puts path on the clipboard, replacing whatever it held.
    static void copyPath(const FileItem &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildMainColumn();
    void addShortcut(const QKeySequence &keys, std::function<void()> action);
    void popUp(QMenu *menu, const QPoint &globalPos);
    void syncPanels();
    void syncPrompts();
    void syncAlert();
    void finishKeyboardOpen();

    FileBrowserModel *m_model;
    FileListModel *m_listModel;
    BookmarksSidebar *m_sidebar;
    QWidget *m_sidebarLine;
    FileBrowserToolbar *m_toolbar = nullptr;
    PathErrorBanner *m_banner = nullptr;
    FilterBar *m_filterBar = nullptr;
    QStackedWidget *m_listing = nullptr;
    FileListView *m_listView = nullptr;
    FileGridView *m_gridView = nullptr;
    BrowserStatusBar *m_statusBar = nullptr;
    QWidget *m_previewLine;
    PreviewPanel *m_preview;
    QPointer<QMenu> m_shownMenu;
    QPointer<NamePrompt> m_newFolderPrompt;
    QPointer<NamePrompt> m_renamePrompt;
    QPointer<QMessageBox> m_alert;
    bool m_appeared = false;
    // A folder opened from the keys, until its listing has come: then the listing takes the keys and is heard.
    QString m_openedFromKeys;
};
