/*
 * Holds the state behind the File Browser: the current folder and its history, the listed entries,
 * the sorted and filtered order of rows, the selection, lazily measured folder sizes, prompts, the
 * alert and the path editor. FolderListing delivers a folder in parts through addPart and
 * finishListing. Any callback whose listing id is not the current one is ignored. Listings of up
 * to OrderAtOnceLimit items are ordered in place; larger ones are ordered by one background job at
 * a time, and a result is adopted only if its job id is still awaited. The selection holds full
 * paths, which indexOfPath maps back to listing indexes. Trash batches run in BrowserTrashService,
 * and finishTrash handles their outcome.
 */
#include "FileBrowserModel.h"

#include "foundation/DisplayName.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/RunTracker.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsStore.h"

#include <QDir>

#include <algorithm>

FileBrowserModel::FileBrowserModel(QObject *parent)
    : QObject(parent)
    , m_currentPath(homePath())
{
    connect(&m_sizeProbes, &FolderSizeProbes::measured, this, &FileBrowserModel::storeFolderSize);
    connect(&m_listing, &FolderListing::partListed, this, &FileBrowserModel::addPart);
    connect(&m_listing, &FolderListing::finished, this, &FileBrowserModel::finishListing);
    SettingsStore &settings = SettingsStore::instance();
    // Read once here; later changes arrive through onSettingChanged.
    m_showHidden = settings.boolValue(ShowHiddenSetting);
    connect(&settings, &SettingsStore::changed, this, &FileBrowserModel::onSettingChanged);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this,
            [this](const QString &name, const QVariant &) {
                if (name == NotificationNames::NewFolder)
                    showNewFolderPrompt();
            });
    BrowserTrashService &trash = BrowserTrashService::shared();
    connect(&trash, &BrowserTrashService::runningChanged, this, &FileBrowserModel::trashingChanged);
    connect(&trash, &BrowserTrashService::progressChanged, this, &FileBrowserModel::trashProgressChanged);
    connect(&trash, &BrowserTrashService::finished, this, &FileBrowserModel::finishTrash);
}

FileBrowserModel::~FileBrowserModel()
{
    // A listing of a million entries is let go of on a worker.
    m_listing.stop();
    JobPools::release(std::exchange(m_items, {}));
    JobPools::release(std::exchange(m_indexByName, {}));
}

QString FileBrowserModel::homePath()
{
    return LocalFiles::homePath();
}

// --- Navigation ---

void FileBrowserModel::navigate(const QString &path, bool addToHistory)
{
    // Navigating drops the selection, the folder sizes and any measuring in progress, then starts
    // a new listing. m_replaceOnPart makes the first part or the finish of that listing replace
    // the old rows.
    m_currentPath = path;
    // Remembered so selectionChanged is emitted only if there was a selection to clear.
    const bool hadSelection = !m_selected.isEmpty() || m_lastSelected;
    m_selected.clear();
    m_lastSelected.reset();
    m_folderSizes.clear();
    m_calculatingSizes.clear();
    // A new probe listing id: sizes measured for the old folder are stored later only if the new
    // listing shows that folder too.
    m_sizeProbes.startListing();
    if (addToHistory)
        m_history.visit(path);

    m_listing.start(path, m_showHidden);
    m_replaceOnPart = true;
    // Another folder's rows go at once: nothing may act on them under this folder's name. The same folder's rows stay
    // until its new ones come, so a refresh does not blink.
    if (path != m_listedFolder) {
        m_trashLine.clear();
        clearItems();
        Q_EMIT listingChanged();
    } else if (m_orderJob != 0) {
        // A refresh of the same folder abandons the running order job: its result no longer
        // matches m_orderJob and is dropped when it arrives.
        m_orderJob = 0;
        m_orderAgain = false;
    }
    Q_EMIT navigationChanged();
    Q_EMIT listingStateChanged();
    if (hadSelection)
        Q_EMIT selectionChanged();
}

void FileBrowserModel::clearItems()
{
    // From here on pathOf and indexOfPath resolve names against the new folder. m_indexed 0 means
    // no name is indexed yet.
    m_listedFolder = m_currentPath;
    JobPools::release(std::exchange(m_items, {}));
    JobPools::release(std::exchange(m_indexByName, {}));
    m_indexed = 0;
    m_unreadable = false;
    m_orderJob = 0;
    m_orderAgain = false;
    m_order.invalidate();
}

void FileBrowserModel::addPart(quint64 listing, const QList<ListedItem> &part)
{
    // A part from a listing that has since been replaced is dropped, so rows of a folder left
    // behind never land.
    if (listing != m_listing.current())
        return;
    // Only the first callback of a listing clears the rows it replaces.
    const bool replace = std::exchange(m_replaceOnPart, false);
    if (replace)
        clearItems();
    const qsizetype first = m_items.size();
    m_items.append(part);
    // The name index grows part by part only while it covers every earlier row, and only up to
    // IndexAtOnceLimit rows. Rows past it are found by the scan in indexOfPath until finishListing
    // brings the full hash.
    if (m_indexed == first) {
        for (qsizetype i = first; i < std::min(m_items.size(), IndexAtOnceLimit); ++i)
            m_indexByName.insert(m_items.at(i).name, i);
        m_indexed = std::min(m_items.size(), IndexAtOnceLimit);
    }
    // The first part of a listing, or a listing still small enough to order at once, has its order
    // invalidated. The first part announces a whole new listing, and a later one announces a rows
    // change.
    if (replace || m_items.size() <= OrderAtOnceLimit) {
        m_order.invalidate();
        if (replace)
            Q_EMIT listingChanged();
        else
            Q_EMIT rowsChanged();
        return;
    }
    // A large listing: the new rows come last, as listed, until the order made of the whole listing comes.
    const qsizetype shownBefore = m_order.rowCount();
    m_order.appendUnordered(first, m_items.size() - 1);
    // Only rows added to the shown order are reported: with 5000 rows shown and 300 more shown
    // now, rowsAppended(5000, 5299).
    if (m_order.rowCount() > shownBefore)
        Q_EMIT rowsAppended(shownBefore, m_order.rowCount() - 1);
}

void FileBrowserModel::finishListing(quint64 listing, bool readable, const QHash<QString, qsizetype> &names)
{
    if (listing != m_listing.current())
        return;
    // A listing that finished without sending any part, for example an empty or unreadable folder,
    // still clears the old rows here. This is the only place the readable flag is recorded.
    if (std::exchange(m_replaceOnPart, false)) {
        clearItems();
        m_unreadable = !readable;
        Q_EMIT listingChanged();
    } else if (m_items.size() > OrderAtOnceLimit) {
        // A large listing is now complete, so it is ordered as a whole, replacing the rows
        // appended unordered.
        requestOrder(false);
    }
    // The full names hash is adopted only when it has one entry per item; the partial index it
    // replaces is passed to JobPools::release.
    if (m_indexed < m_items.size() && names.size() == m_items.size()) {
        JobPools::release(std::exchange(m_indexByName, names));
        m_indexed = m_items.size();
    }
    Q_EMIT listingStateChanged();
    Q_EMIT listingFinished();
}

QList<FileItem> FileBrowserModel::items() const
{
    // Every listed entry in listing order, unfiltered; filteredItems follows the shown order.
    QList<FileItem> items;
    items.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        items.append(itemOfListingIndex(i));
    return items;
}

QList<FileItem> FileBrowserModel::filteredItems() const
{
    QList<FileItem> shown;
    shown.reserve(rowCount());
    for (qsizetype index : m_order.rows())
        shown.append(itemOfListingIndex(index));
    return shown;
}

FileItem FileBrowserModel::itemOfListingIndex(qsizetype index) const
{
    const ListedItem &item = m_items.at(index);
    return item.item(pathOf(item.name));
}

QString FileBrowserModel::pathOf(const QString &name) const
{
    // Avoids a double slash under the root: "/" with "etc" gives "/etc", while "/home" with "me"
    // gives "/home/me".
    return m_listedFolder.endsWith(u'/') ? m_listedFolder + name : m_listedFolder + u'/' + name;
}

qsizetype FileBrowserModel::indexOfPath(const QString &path) const
{
    // prefix is the folder's length plus its separator. Only direct children match: for folder
    // "/home", "/home/me/a" fails the slash check on its name, and "/homeX" fails because its
    // character at prefix - 1 is not '/'.
    const qsizetype prefix = m_listedFolder.endsWith(u'/') ? m_listedFolder.size() : m_listedFolder.size() + 1;
    if (path.size() <= prefix || !path.startsWith(m_listedFolder) || path.at(prefix - 1) != u'/')
        return -1;
    const QStringView name = QStringView(path).mid(prefix);
    if (name.contains(u'/'))
        return -1;
    if (const auto found = m_indexByName.constFind(name.toString()); found != m_indexByName.constEnd())
        return *found;
    // Not indexed yet: a large listing still coming.
    for (qsizetype i = m_indexed; i < m_items.size(); ++i) {
        if (m_items.at(i).name == name)
            return i;
    }
    return -1;
}

void FileBrowserModel::refresh()
{
    navigate(m_currentPath, false);
}

void FileBrowserModel::goBack()
{
    if (const std::optional<QString> path = m_history.back())
        navigate(*path, false);
}

void FileBrowserModel::goForward()
{
    if (const std::optional<QString> path = m_history.forward())
        navigate(*path, false);
}

void FileBrowserModel::goUp()
{
    navigate(parentPath(m_currentPath), true);
}

void FileBrowserModel::onAppearLoad()
{
    loadBookmarks();
    navigate(m_currentPath, true);
    if (const auto &failed = BrowserTrashService::shared().unseenFailure().value())
        showTrashFailure(*failed);
}

QList<FileBrowserModel::PathComponent> FileBrowserModel::pathComponents() const
{
    QList<PathComponent> components;
    QString path;
    // Each component carries its cumulative path: "/a/b" gives ("a", "/a") and ("b", "/a/b"). The
    // root gives no components.
    for (const QString &name : m_currentPath.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + name;
        components.append(PathComponent{name, path});
    }
    return components;
}

QString FileBrowserModel::parentPath(const QString &path)
{
    // With trailing slashes trimmed first, "/a/b/" becomes "/a/b", whose last slash at index 2
    // gives "/a"; "/a" has its slash at index 0 and gives "/".
    const QString trimmed = BrowserPathEditor::withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    // Up from the root stays at the root.
    if (slash <= 0)
        return QStringLiteral("/");
    return BrowserPathEditor::withoutTrailingSlashes(trimmed.left(slash));
}

// --- Sorting and filtering ---

void FileBrowserModel::setSortBy(SortKey key)
{
    if (m_order.sortBy() == key)
        return;
    m_order.setSortBy(key);
    Q_EMIT sortChanged();
    invalidateOrder();
}

void FileBrowserModel::setSortAscending(bool ascending)
{
    if (m_order.ascending() == ascending)
        return;
    m_order.setAscending(ascending);
    Q_EMIT sortChanged();
    invalidateOrder();
}

void FileBrowserModel::sortByColumn(SortKey key)
{
    // A new column starts ascending only for Name and descending for the others; choosing the same
    // column again flips the direction. This setter emits even when called the same way twice.
    if (m_order.sortBy() != key) {
        m_order.setSortBy(key);
        m_order.setAscending(key == SortKey::Name);
    } else {
        m_order.setAscending(!m_order.ascending());
    }
    Q_EMIT sortChanged();
    invalidateOrder();
}

void FileBrowserModel::setFilterText(const QString &text)
{
    if (m_order.filterText() == text)
        return;
    m_order.setFilterText(text);
    Q_EMIT filterTextChanged();
    // True because filtering changes which rows exist, while sorting only moves them.
    invalidateOrder(true);
}

void FileBrowserModel::invalidateOrder(bool rowsChange)
{
    // Above OrderAtOnceLimit the order is computed in a job; below it the order is invalidated in
    // place.
    if (m_items.size() > OrderAtOnceLimit) {
        requestOrder(rowsChange);
        return;
    }
    m_order.invalidate();
    if (rowsChange)
        Q_EMIT rowsChanged();
    else
        Q_EMIT orderChanged();
}

void FileBrowserModel::requestOrder(bool rowsChange)
{
    // One order job at a time: a change while it runs is made once it has come.
    if (m_orderJob != 0) {
        m_orderAgain = true;
        m_orderAgainChangesRows = m_orderAgainChangesRows || rowsChange;
        return;
    }
    // Each job gets a new id, and m_orderJob names the one awaited; navigate and clearItems zero
    // it so a late result is dropped. The snapshot is taken now, and the item count goes along
    // with the result to adopt.
    const quint64 job = ++m_orderJobs;
    m_orderJob = job;
    const qsizetype listed = m_items.size();
    const QPointer<FileBrowserModel> self = MainThread::guard(this);
    JobPools::blocking().start([self, job, listed, rowsChange, snapshot = m_order.snapshot()] {
        std::vector<qsizetype> order = ListingOrder::computeOrder(snapshot);
        MainThread::post(self, [job, listed, rowsChange, order = std::move(order)](FileBrowserModel *model) mutable {
            if (job != model->m_orderJob)
                return;
            model->m_orderJob = 0;
            model->m_order.adopt(std::move(order), listed);
            if (rowsChange)
                Q_EMIT model->rowsChanged();
            else
                Q_EMIT model->orderChanged();
            // Requests that came while this job ran are merged into one new job; it changes rows
            // if any of them did.
            if (std::exchange(model->m_orderAgain, false))
                model->requestOrder(std::exchange(model->m_orderAgainChangesRows, false));
            Q_EMIT model->listingStateChanged();
        });
    });
    // Emitted when a job starts and again when its result is adopted, so views can follow ordering
    // in progress.
    Q_EMIT listingStateChanged();
}

// --- Selection ---

void FileBrowserModel::setSelected(const QSet<QString> &paths)
{
    if (m_selected == paths)
        return;
    m_selected = paths;
    Q_EMIT selectionChanged();
}

void FileBrowserModel::selectAllShown()
{
    QSet<QString> all;
    all.reserve(rowCount());
    // Only rows in the shown order, which are the filtered ones, as full paths.
    for (qsizetype index : m_order.rows())
        all.insert(pathOf(m_items.at(index).name));
    setSelected(all);
}

void FileBrowserModel::setLastSelected(const std::optional<QString> &path)
{
    if (m_lastSelected == path)
        return;
    m_lastSelected = path;
    Q_EMIT selectionChanged();
}

std::optional<FileItem> FileBrowserModel::selectedItem() const
{
    // Only exactly one selected path gives an item, and only while that path is still listed.
    if (m_selected.size() != 1)
        return std::nullopt;
    const qsizetype index = indexOfPath(*m_selected.constBegin());
    if (index < 0)
        return std::nullopt;
    return itemOfListingIndex(index);
}

qint64 FileBrowserModel::selectedTotalSize() const
{
    qint64 total = 0;
    // Selected paths no longer listed add nothing.
    for (const QString &path : m_selected) {
        const qsizetype index = indexOfPath(path);
        if (index >= 0)
            total += sortSize(itemOfListingIndex(index));
    }
    return total;
}

void FileBrowserModel::handleClick(const FileItem &item, Qt::KeyboardModifiers modifiers)
{
    const QString &path = item.path;
    if (modifiers & Qt::ControlModifier) {
        // Ctrl toggles the clicked path and makes it the anchor for later Shift clicks.
        if (!m_selected.remove(path))
            m_selected.insert(path);
        m_lastSelected = path;
        Q_EMIT selectionChanged();
        return;
    }
    // Shift adds the inclusive row range between the anchor and the clicked row to the selection
    // and keeps the anchor: anchor row 7 and clicked row 3 add rows 3 to 7. If either path is not
    // a shown row, the click acts as a plain one.
    if ((modifiers & Qt::ShiftModifier) && m_lastSelected) {
        const qsizetype anchorRow = rowOfPath(*m_lastSelected);
        const qsizetype clickedRow = rowOfPath(path);
        if (anchorRow >= 0 && clickedRow >= 0) {
            for (qsizetype row = std::min(anchorRow, clickedRow); row <= std::max(anchorRow, clickedRow); ++row)
                m_selected.insert(itemAt(row).path);
            Q_EMIT selectionChanged();
            return;
        }
    }
    // A plain click selects only this item and makes it the anchor.
    m_selected = {path};
    m_lastSelected = path;
    Q_EMIT selectionChanged();
}

void FileBrowserModel::openItem(const FileItem &item)
{
    // Folders are entered and recorded in the history; files go to the default application.
    if (item.isDirectory) {
        navigate(item.path, true);
        return;
    }
    FileViewer::instance().openWithDefaultApp(item.path);
}

// --- View flags ---

void FileBrowserModel::setViewMode(ViewMode mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    Q_EMIT viewFlagsChanged();
}

void FileBrowserModel::setShowPreview(bool show)
{
    if (m_showPreview == show)
        return;
    m_showPreview = show;
    Q_EMIT viewFlagsChanged();
}

void FileBrowserModel::setShowSidebar(bool show)
{
    if (m_showSidebar == show)
        return;
    m_showSidebar = show;
    Q_EMIT viewFlagsChanged();
}

void FileBrowserModel::setShowHidden(bool show)
{
    // The store's change signal brings the new value back and reloads.
    SettingsStore::instance().setBool(ShowHiddenSetting, show);
}

void FileBrowserModel::onSettingChanged(const QString &key)
{
    if (key != ShowHiddenSetting)
        return;
    const bool show = SettingsStore::instance().boolValue(ShowHiddenSetting);
    // An unchanged value returns early, so a repeated store of the same value does not reload the
    // folder.
    if (show == m_showHidden)
        return;
    m_showHidden = show;
    Q_EMIT showHiddenChanged();
    refresh();
}

// --- Bookmarks ---

void FileBrowserModel::loadBookmarks()
{
    if (m_bookmarks.load())
        Q_EMIT bookmarksChanged();
}

void FileBrowserModel::addCurrentBookmark()
{
    if (m_bookmarks.add(m_currentPath))
        Q_EMIT bookmarksChanged();
}

void FileBrowserModel::removeBookmark(const QString &path)
{
    // Emits whether or not the path was a bookmark, unlike addCurrentBookmark.
    m_bookmarks.remove(path);
    Q_EMIT bookmarksChanged();
}

// --- Prompts and the alert ---

void FileBrowserModel::setNewFolderName(const QString &name)
{
    if (m_prompts.setNewFolderName(name))
        Q_EMIT promptsChanged();
}

void FileBrowserModel::showNewFolderPrompt()
{
    m_prompts.openNewFolder();
    Q_EMIT promptsChanged();
}

void FileBrowserModel::cancelNewFolder()
{
    m_prompts.cancelNewFolder();
    Q_EMIT promptsChanged();
}

void FileBrowserModel::setRenameTo(const QString &name)
{
    if (m_prompts.setRenameTo(name))
        Q_EMIT promptsChanged();
}

void FileBrowserModel::beginRename(const FileItem &item)
{
    m_prompts.beginRename(item);
    Q_EMIT promptsChanged();
}

void FileBrowserModel::cancelRename()
{
    m_prompts.cancelRename();
    Q_EMIT promptsChanged();
}

void FileBrowserModel::createFolder()
{
    // The prompt is closed and announced before the work. An empty name creates nothing; a failure
    // shows an alert, and a success relists the folder to show the new one.
    const QString name = m_prompts.takeNewFolderName();
    Q_EMIT promptsChanged();
    if (name.isEmpty())
        return;
    if (const std::optional<QString> failed = FileItemActions::createFolder(m_currentPath, name)) {
        showAlert(*failed);
        return;
    }
    refresh();
}

void FileBrowserModel::performRename()
{
    const QString name = m_prompts.takeRenameTo();
    Q_EMIT promptsChanged();
    const QString &from = m_prompts.renameFrom();
    // The name it already has: nothing to do, and no "already exists" alert.
    if (name.isEmpty() || from.isEmpty() || name == FileSystemService::lastPathComponent(from))
        return;
    if (const std::optional<QString> failed = FileItemActions::rename(from, name)) {
        showAlert(*failed);
        return;
    }
    refresh();
}

bool FileBrowserModel::isTrashing() const
{
    return BrowserTrashService::shared().isRunning();
}

int FileBrowserModel::trashDoneCount() const
{
    return BrowserTrashService::shared().doneCount();
}

int FileBrowserModel::trashTotalCount() const
{
    return BrowserTrashService::shared().totalCount();
}

void FileBrowserModel::trashSelected()
{
    if (m_selected.isEmpty() || isTrashing())
        return;
    // In the order the user sees them; selected paths no longer shown come after, by name.
    QStringList paths(m_selected.cbegin(), m_selected.cend());
    // Shown rows come first by row number, paths with no row (-1) come after, and a tie is decided
    // by path: rows 4, -1 and 2 sort as 2, 4, then the unshown path.
    std::sort(paths.begin(), paths.end(), [this](const QString &a, const QString &b) {
        const qsizetype rowA = rowOfPath(a);
        const qsizetype rowB = rowOfPath(b);
        if (rowA != rowB)
            return rowA >= 0 && (rowB < 0 || rowA < rowB);
        return a < b;
    });
    startTrash(paths, BrowserTrashService::Kind::Selection);
}

void FileBrowserModel::startTrash(const QStringList &paths, BrowserTrashService::Kind kind)
{
    // Each listed item moves only while it is the item listed; one no longer listed moves as it is now.
    QList<std::optional<ItemIdentity>> expected;
    expected.reserve(paths.size());
    for (const QString &path : paths) {
        const qsizetype index = indexOfPath(path);
        // An identity the listing does not know counts as no expectation for that path.
        const ItemIdentity listed = index >= 0 ? itemOfListingIndex(index).identity : ItemIdentity{};
        expected.append(listed.known ? std::optional<ItemIdentity>(listed) : std::nullopt);
    }
    BrowserTrashService &trash = BrowserTrashService::shared();
    // Another run changing this folder refuses the batch: the items stay, and the alert names that run.
    if (trash.start(paths, m_currentPath, kind, expected))
        return;
    if (const QString refused = trash.run().refusalLine(QStringLiteral("move to the Trash")); !refused.isEmpty())
        showAlert(refused);
}

void FileBrowserModel::finishTrash(const BrowserTrashService::Outcome &outcome)
{
    // A quit stopped the batch: the process ends next, with no listing or alert on its way out.
    if (RunTracker::shared().isStopping())
        return;
    if (outcome.folder == m_currentPath && outcome.moved > 0) {
        // A single move without failure names the item; otherwise the count is shown, for example
        // "Moved 3 items to the Trash".
        m_trashLine = outcome.moved == 1 && !outcome.failure
            ? QStringLiteral("Moved \u201c%1\u201d to the Trash")
                  .arg(DisplayName::of(FileSystemService::lastPathComponent(outcome.firstPath)))
            : QStringLiteral("Moved %1 items to the Trash").arg(outcome.moved);
        Q_EMIT trashMoved();
    }
    // Another folder shown by now keeps its listing and selection.
    if (outcome.changed && outcome.folder == m_currentPath) {
        refresh();
    } else if (outcome.folder == m_currentPath) {
        // Refused because another item took its place: the row shows that item.
        for (const QString &path : outcome.replaced)
            relistItem(path);
    }
    if (outcome.failure)
        showTrashFailure(outcome);
}

void FileBrowserModel::showTrashFailure(const BrowserTrashService::Outcome &outcome)
{
    showAlert(outcome.failure.value_or(QString()));
    // The newest failure is the one shown: an older one was replaced by it.
    m_alertBatch = BrowserTrashService::shared().unseenFailure().serial();
}

void FileBrowserModel::relistItem(const QString &path)
{
    const qsizetype index = indexOfPath(path);
    if (index < 0)
        return;
    const FileStatus now = FileStatus::of(path);
    // Gone as well by now: the folder is listed again.
    if (!now.exists) {
        refresh();
        return;
    }
    // The row is rebuilt in place from the file's current status. Its cached folder size is
    // dropped so it is measured again, and the order is invalidated because its sort keys may have
    // changed.
    m_items[index] = ListedItem::from(path, m_items.at(index).name, now);
    m_folderSizes.remove(path);
    Q_EMIT itemChanged(path);
    invalidateOrder();
}

void FileBrowserModel::trashItem(const FileItem &item)
{
    if (isTrashing())
        return;
    startTrash({item.path}, BrowserTrashService::Kind::SingleItem);
}

void FileBrowserModel::revealInFinder(const FileItem &item)
{
    FileViewer::instance().revealAndSelect({item.path});
}

QString FileBrowserModel::shownAlertTitle() const
{
    // "Error" when no title is set.
    return m_alertTitle.value_or(QStringLiteral("Error"));
}

void FileBrowserModel::showAlert(const QString &message)
{
    m_alertMessage = message;
    // A plain alert belongs to no trash batch, so dismissing it acknowledges nothing.
    m_alertBatch.reset();
    Q_EMIT alertChanged();
}

void FileBrowserModel::dismissAlert()
{
    // Tells the trash service the shown failure was seen, before the early return below, so it
    // happens even with no message set.
    if (m_alertBatch)
        BrowserTrashService::shared().acknowledgeFailure(*m_alertBatch);
    m_alertBatch.reset();
    // Nothing shown: no signal.
    if (!m_alertMessage && !m_alertTitle)
        return;
    m_alertMessage.reset();
    m_alertTitle.reset();
    Q_EMIT alertChanged();
}

// --- Path editor ---

void FileBrowserModel::setPathInput(const QString &text)
{
    if (m_pathEditor.setInput(text))
        Q_EMIT pathEditorChanged();
}

void FileBrowserModel::beginPathEditing()
{
    m_pathEditor.begin(m_currentPath);
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::togglePathEditing()
{
    m_pathEditor.toggle(m_currentPath);
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::submitPath()
{
    // The editor resolves the input, given the home path. A folder is entered; for a file its
    // parent is entered and the file selected.
    const std::optional<BrowserPathEditor::Found> found = m_pathEditor.submit(homePath());
    Q_EMIT pathEditorChanged();
    if (!found)
        return;
    if (found->isFolder) {
        navigate(found->path, true);
        return;
    }
    navigate(parentPath(found->path), true);
    // Set after navigate, which clears the selection.
    m_selected = {found->path};
    m_lastSelected = found->path;
    Q_EMIT selectionChanged();
}

void FileBrowserModel::cancelPathEditing()
{
    m_pathEditor.cancel(m_currentPath);
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::closePathEditor()
{
    m_pathEditor.close();
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::clearPathError()
{
    if (m_pathEditor.clearError())
        Q_EMIT pathEditorChanged();
}

void FileBrowserModel::dismissPathError()
{
    clearPathError();
}

// --- Lazy folder sizes ---

std::optional<qint64> FileBrowserModel::folderSize(const QString &path) const
{
    const auto found = m_folderSizes.constFind(path);
    if (found == m_folderSizes.constEnd())
        return std::nullopt;
    return *found;
}

void FileBrowserModel::ensureFolderSize(const FileItem &item)
{
    // Files and already measured folders are skipped; navigate clears the sizes, so a new folder's
    // folders are measured afresh.
    if (!item.isDirectory || m_folderSizes.contains(item.path))
        return;
    calculateFolderSize(item.path);
}

void FileBrowserModel::calculateFolderSize(const QString &path)
{
    // A folder already being measured is not measured twice.
    if (m_calculatingSizes.contains(path))
        return;
    m_calculatingSizes.insert(path);
    // Emitted at the start so the row can show the ellipsis of a size in progress.
    Q_EMIT folderSizeChanged(path);
    m_sizeProbes.measure(path);
}

void FileBrowserModel::storeFolderSize(const QString &path, qint64 size, quint64 listing)
{
    // A result measured for an earlier listing counts only for a folder this listing shows too.
    if (listing != m_sizeProbes.listing() && indexOfPath(path) < 0)
        return;
    m_folderSizes.insert(path, size);
    m_calculatingSizes.remove(path);
    Q_EMIT folderSizeChanged(path);
    // When sorting by size, each new folder size can move rows, so the order is rebuilt.
    if (m_order.sortBy() == SortKey::Size)
        invalidateOrder();
}

QString FileBrowserModel::sizeText(const FileItem &item) const
{
    // Files show their own size; folders show their measured size, an ellipsis while measuring, or
    // a dash if never measured.
    if (!item.isDirectory)
        return formatBytes(item.size);
    if (const std::optional<qint64> size = folderSize(item.path))
        return formatBytes(*size);
    if (m_calculatingSizes.contains(item.path))
        return QStringLiteral("\u2026");
    return QStringLiteral("\u2014");
}

#include "moc_FileBrowserModel.cpp"
