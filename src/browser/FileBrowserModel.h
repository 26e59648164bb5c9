#pragma once

// The File Browser's page state and its operations, without any widget: the folder shown and its history (kept by
// BrowserHistory), sorting and the name filter (ListingOrder), bookmarks (BrowserBookmarks), the New Folder / Rename
// prompts (BrowserPrompts) and the error alert (their file operations in FileItemActions), the path editor
// (BrowserPathEditor), and folder sizes measured lazily (FolderSizeProbes).
// Moves to the Trash run under BrowserTrashService, which keeps a batch and a failed batch's alert when the page goes;
// the model reads them from there. Lives on the GUI thread and belongs to one page; it answers "Quillmere.newFolder"
// while it exists. Leaving a listing (or destroying the model) ends that listing's running probes and nothing else.
// The display order is rebuilt only when sort, filter, listing or (while sorting by size) a folder size changes.
// A folder is listed on a worker (FolderListing) and its rows come a part at a time; the order of a large listing is
// made on a worker too, the rows keeping their last order meanwhile, so no folder holds up the window.

#include "browser/BrowserBookmarks.h"
#include "browser/BrowserHistory.h"
#include "browser/BrowserPathEditor.h"
#include "browser/BrowserPrompts.h"
#include "browser/BrowserTrashService.h"
#include "browser/BuiltinBookmark.h"
#include "browser/FileItemActions.h"
#include "browser/FolderSizeProbes.h"
#include "browser/ListingOrder.h"
#include "foundation/FileItem.h"
#include "foundation/FolderListing.h"
#include "foundation/ListedItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class FileBrowserModel : public QObject
{
    Q_OBJECT

public:
    // A listing up to this many items is ordered at once, on the GUI thread; a larger one on a worker.
    static constexpr qsizetype OrderAtOnceLimit = 5000;
    // The names of a listing indexed as its parts come; a larger listing's index comes with its end.
    static constexpr qsizetype IndexAtOnceLimit = 20000;
    enum class ViewMode { List, Grid };
    Q_ENUM(ViewMode)
    using SortKey = ListingOrder::SortKey;

    // The texts "Name", "Size" and "Modified"; a key is made only from exactly one of them.
    static QString sortKeyName(SortKey key) { return ListingOrder::sortKeyName(key); }
    static QList<SortKey> sortKeys() { return ListingOrder::sortKeys(); }

    struct PathComponent
    {
        QString name;
        QString path;
        bool operator==(const PathComponent &other) const = default;
    };

    static constexpr QLatin1StringView ShowHiddenSetting{"settings.showHiddenFilesDefault"};
    static constexpr QLatin1StringView BookmarksSetting = BrowserBookmarks::Setting;

    // Starts at the home folder with an empty history; nothing is listed until onAppearLoad().
    explicit FileBrowserModel(QObject *parent = nullptr);
    ~FileBrowserModel() override;

    // --- Navigation ---
    QString currentPath() const { return m_currentPath; }
    // The listing of currentPath in the file system's order, as far as it has come (each item made whole: a copy).
    QList<FileItem> items() const;
    qsizetype itemCount() const { return m_items.size(); }
    // The folder is being listed: its rows are still coming (or, for the same folder listed again, the last listing's
    // rows stay until the first of the new ones come).
    bool isListing() const { return m_listing.isRunning(); }
    // A large listing's order is being made on a worker.
    bool isOrdering() const { return m_orderJob != 0; }
    // The folder shown could not be read: it has no rows, and is not empty for that.
    bool isUnreadable() const { return m_unreadable; }
    QStringList history() const { return m_history.paths(); }
    int historyIndex() const { return m_history.index(); }
    bool canGoBack() const { return m_history.canGoBack(); }
    bool canGoForward() const { return m_history.canGoForward(); }

    void navigate(const QString &path, bool addToHistory);
    void refresh();
    void goBack();
    void goForward();
    void goUp();
    // Each time the page comes on screen: bookmarks from the settings, then the current folder, then the alert of a
    // Trash batch that failed while no page showed it.
    void onAppearLoad();
    QList<PathComponent> pathComponents() const;
    // The folder holding path; "/" for "/" itself.
    static QString parentPath(const QString &path);

    // --- Sorting and filtering ---
    SortKey sortBy() const { return m_order.sortBy(); }
    bool sortAscending() const { return m_order.ascending(); }
    void setSortBy(SortKey key);
    void setSortAscending(bool ascending);
    // A click on a column header: a new column starts ascending for Name, descending otherwise; the
    // same column flips direction.
    void sortByColumn(SortKey key);

    QString filterText() const { return m_order.filterText(); }
    void setFilterText(const QString &text);

    // For a file its size; for a folder its measured size, else 0.
    qint64 sortSize(const FileItem &item) const { return m_order.sortSize(item); }
    // A stable sort of list under the current order: folders first, then by the sort column;
    // equal keys keep their order ascending and reverse it descending.
    QList<FileItem> sortedItems(const QList<FileItem> &list) const { return m_order.sorted(list); }
    // The listing sorted and narrowed by the filter (a copy; views use rowCount()/itemAt()).
    QList<FileItem> filteredItems() const;
    // The same order, by row, without copying.
    qsizetype rowCount() const { return m_order.rowCount(); }
    FileItem itemAt(qsizetype row) const { return itemOfListingIndex(m_order.listingIndex(row)); }
    // The row's name alone, without making its whole item.
    const QString &nameAt(qsizetype row) const { return m_items.at(m_order.listingIndex(row)).name; }
    // Selects every shown item (Ctrl+A).
    void selectAllShown();
    // The listing index of every row.
    const std::vector<qsizetype> &displayOrder() const { return m_order.rows(); }
    // -1 when the item is not shown.
    qsizetype rowOfListingIndex(qsizetype index) const { return m_order.rowOfListingIndex(index); }
    qsizetype rowOfPath(const QString &path) const { return rowOfListingIndex(indexOfPath(path)); }
    // The listing index of path, -1 when it is not listed.
    qsizetype indexOfPath(const QString &path) const;

    // --- Selection ---
    QSet<QString> selected() const { return m_selected; }
    std::optional<QString> lastSelected() const { return m_lastSelected; }
    void setSelected(const QSet<QString> &paths);
    void setLastSelected(const std::optional<QString> &path);
    std::optional<FileItem> selectedItem() const;
    qint64 selectedTotalSize() const;
    // One click on a shown item. Ctrl toggles it and makes it the anchor; Shift (without Ctrl) adds
    // every shown item from the anchor to it; a plain click, or Shift without a shown anchor, selects
    // it alone and makes it the anchor.
    void handleClick(const FileItem &item, Qt::KeyboardModifiers modifiers);
    // A folder opens here with history; a file in its default application, silently when none takes it.
    void openItem(const FileItem &item);

    // --- View flags that survive navigation ---
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    bool showPreview() const { return m_showPreview; }
    void setShowPreview(bool show);
    bool showSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool show);
    // Bound to "settings.showHiddenFilesDefault": the setter stores it, and every change of the
    // setting (here or in Settings) reloads the listing.
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool show);

    // --- Bookmarks ---
    static QList<BuiltinBookmark> builtinBookmarks() { return BrowserBookmarks::builtin(); }
    QStringList bookmarks() const { return m_bookmarks.paths(); }
    void loadBookmarks();
    void saveBookmarks() { m_bookmarks.save(); }
    bool isBookmarked(const QString &path) const { return m_bookmarks.contains(path); }
    void addCurrentBookmark();
    void removeBookmark(const QString &path);
    // Opens a file-manager window on path; the answer is ignored.
    static void revealFolder(const QString &path) { BrowserBookmarks::reveal(path); }
    // A user bookmark's shown name: its last path component ("/" for the root).
    static QString bookmarkName(const QString &path) { return BrowserBookmarks::name(path); }

    // --- New folder, rename, trash and the error alert ---
    bool showNewFolder() const { return m_prompts.showNewFolder(); }
    QString newFolderName() const { return m_prompts.newFolderName(); }
    void setNewFolderName(const QString &name);
    void showNewFolderPrompt();
    // Cancel empties the name; any button closes the prompt.
    void cancelNewFolder();
    void createFolder();

    bool showRename() const { return m_prompts.showRename(); }
    QString renameFrom() const { return m_prompts.renameFrom(); }
    QString renameTo() const { return m_prompts.renameTo(); }
    void setRenameTo(const QString &name);
    void beginRename(const FileItem &item);
    // Cancel keeps renameFrom and renameTo.
    void cancelRename();
    // An empty name, or the one the item already has, closes the prompt and changes nothing.
    void performRename();

    // The selection, in the order shown, on a worker; one batch at a time, for every page. Reloads when done
    // (while this folder is shown) and alerts with the failures.
    void trashSelected();
    // A batch runs, started by this page or an earlier one.
    bool isTrashing() const;
    // The running batch's items tried so far, and how many it holds.
    int trashDoneCount() const;
    int trashTotalCount() const;
    // The item alone, whatever is selected: reloads on success, alerts on failure. Nothing while a batch runs.
    void trashItem(const FileItem &item);
    // What the last batch of this folder moved ("Moved “a.txt” to the Trash", "Moved 3 items to the Trash"); empty
    // once another folder is shown, or when it moved nothing.
    QString trashLine() const { return m_trashLine; }
    // The file manager with the item selected; the answer is ignored.
    static void revealInFinder(const FileItem &item);

    std::optional<QString> alertMessage() const { return m_alertMessage; }
    std::optional<QString> alertTitle() const { return m_alertTitle; }
    // The title shown: alertTitle, else "Error".
    QString shownAlertTitle() const;
    void showAlert(const QString &message);
    // Dismissing a Trash batch's alert tells the service the user has seen it.
    void dismissAlert();

    // --- Path editor ---
    bool editingPath() const { return m_pathEditor.isEditing(); }
    QString pathInput() const { return m_pathEditor.input(); }
    std::optional<QString> pathError() const { return m_pathEditor.error(); }
    void setPathInput(const QString &text); // an edit by the user: clears pathError
    void beginPathEditing();
    void togglePathEditing();
    void submitPath();
    void cancelPathEditing();
    void closePathEditor();
    void clearPathError();
    void dismissPathError();
    // What submitPath looks up for a typed text: trimmed, "~" expanded, a file URL turned into its
    // path, one pair of enclosing quotes removed.
    static QString convertPathInput(const QString &text, const QString &home)
    {
        return BrowserPathEditor::convertPathInput(text, home);
    }

    // --- Lazy folder sizes ---
    QHash<QString, qint64> folderSizes() const { return m_folderSizes; }
    QSet<QString> calculatingSizes() const { return m_calculatingSizes; }
    std::optional<qint64> folderSize(const QString &path) const;
    bool isCalculatingSize(const QString &path) const { return m_calculatingSizes.contains(path); }
    // Called for every row or cell that comes on screen.
    void ensureFolderSize(const FileItem &item);
    void calculateFolderSize(const QString &path);
    // The size column: the size for files and measured folders, "…" while measuring, else "—".
    QString sizeText(const FileItem &item) const;

    static QString homePath();

Q_SIGNALS:
    // items replaced: sizes, selection and display order start afresh.
    void listingChanged();
    // Rows first..last (in display order) came with a part of a large listing, after every row shown before.
    void rowsAppended(qsizetype first, qsizetype last);
    // isListing or isOrdering changed.
    void listingStateChanged();
    // The listing of currentPath has come whole (an unreadable folder gives none).
    void listingFinished();
    // currentPath, history or historyIndex.
    void navigationChanged();
    // The same rows in a new order (sort, or a folder size while sorting by size).
    void orderChanged();
    // Rows shown may have come or gone (the filter).
    void rowsChanged();
    void sortChanged();
    void filterTextChanged();
    void selectionChanged();
    // One folder's size entry or its measuring state.
    void folderSizeChanged(const QString &path);
    // One listed item was read again (its size, date or kind), in the same place of the listing.
    void itemChanged(const QString &path);
    void viewFlagsChanged(); // viewMode, showPreview, showSidebar
    void showHiddenChanged();
    void bookmarksChanged();
    void promptsChanged(); // New Folder and Rename prompts
    void alertChanged();
    void pathEditorChanged(); // editingPath, pathInput, pathError
    void trashingChanged();
    void trashProgressChanged();
    // A batch of this folder ended having moved something (trashLine, even when it reads as before).
    void trashMoved();

private:
    void storeFolderSize(const QString &path, qint64 size, quint64 listing);
    void startTrash(const QStringList &paths, BrowserTrashService::Kind kind);
    void finishTrash(const BrowserTrashService::Outcome &outcome);
    void showTrashFailure(const BrowserTrashService::Outcome &outcome);
    // Reads a listed item again: what is at its path now, keeping the listing and the selection.
    void relistItem(const QString &path);
    void invalidateOrder(bool rowsChange = false);
    FileItem itemOfListingIndex(qsizetype index) const;
    QString pathOf(const QString &name) const;
    void clearItems();
    void addPart(quint64 listing, const QList<ListedItem> &part);
    void finishListing(quint64 listing, bool readable, const QHash<QString, qsizetype> &names);
    void requestOrder(bool rowsChange);
    void onSettingChanged(const QString &key);

    QString m_currentPath;
    // The folder the items were listed from: currentPath once its first part has come.
    QString m_listedFolder;
    QList<ListedItem> m_items;
    // Names to their place in the listing: the first IndexAtOnceLimit as they come, every one once the listing has
    // come whole (hashed on the worker); a name past m_indexed is looked for in the listing itself.
    QHash<QString, qsizetype> m_indexByName;
    qsizetype m_indexed = 0;
    bool m_unreadable = false;
    FolderListing m_listing;
    // The first part of the running listing replaces the items.
    bool m_replaceOnPart = false;
    // The running order job's number, 0 for none; another change while it runs asks for one more.
    quint64 m_orderJob = 0;
    quint64 m_orderJobs = 0;
    bool m_orderAgain = false;
    bool m_orderAgainChangesRows = false;
    BrowserHistory m_history;
    QSet<QString> m_selected;
    std::optional<QString> m_lastSelected;
    ViewMode m_viewMode = ViewMode::List;
    bool m_showHidden = false;
    bool m_showPreview = true;
    bool m_showSidebar = true;
    BrowserPathEditor m_pathEditor;
    QHash<QString, qint64> m_folderSizes;
    QSet<QString> m_calculatingSizes;
    BrowserBookmarks m_bookmarks;
    BrowserPrompts m_prompts;
    std::optional<QString> m_alertMessage;
    std::optional<QString> m_alertTitle;
    // The Trash batch whose failure the alert shows.
    std::optional<quint64> m_alertBatch;
    QString m_trashLine;

    // Over m_items and m_folderSizes, declared above it.
    ListingOrder m_order{m_items, m_listedFolder, m_folderSizes};

    FolderSizeProbes m_sizeProbes;
};
