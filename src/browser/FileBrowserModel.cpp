#include "FileBrowserModel.h"

#include "foundation/DiskService.h"
#include "foundation/DisplayLocale.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/KnownFolders.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/ProcessRegistry.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

#include <QDir>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <limits>

// The probes of one listing. Workers hold it after the model has moved on or is gone.
struct FileBrowserModel::SizeJobState {
    quint64 token = ProcessRegistry::newJobToken();
    std::atomic<bool> cancelled{false};
    std::atomic<int> running{0};
};

namespace {

// Spaces and tabs only: a line break typed into a name is kept and left for the file system to judge.
QString trimSpacesAndTabs(const QString &text)
{
    const auto isBlank = [](QChar ch) { return ch == u'\t' || ch.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The bytes of a path survive the trip through the URL, names that are not UTF-8 included.
qint64 wholeDaysBetween(const QDateTime &earlier, const QDateTime &later)
{
    qint64 days = earlier.date().daysTo(later.date());
    // A calendar day has passed only once the clock has come round to the same time again.
    if (days > 0 && later.time() < earlier.time())
        --days;
    return days;
}

} // namespace

QString FileBrowserModel::sortKeyName(SortKey key)
{
    switch (key) {
    case SortKey::Name:
        return QStringLiteral("Name");
    case SortKey::Size:
        return QStringLiteral("Size");
    case SortKey::Modified:
        return QStringLiteral("Modified");
    }
    return {};
}

std::optional<FileBrowserModel::SortKey> FileBrowserModel::sortKeyFromName(const QString &name)
{
    for (SortKey key : sortKeys()) {
        if (sortKeyName(key) == name)
            return key;
    }
    return std::nullopt;
}

QList<FileBrowserModel::SortKey> FileBrowserModel::sortKeys()
{
    return {SortKey::Name, SortKey::Size, SortKey::Modified};
}

FileBrowserModel::FileBrowserModel(QObject *parent)
    : QObject(parent)
    , m_currentPath(homePath())
    , m_collator(DisplayLocale::nameCollator())
    , m_sizeJob(std::make_shared<SizeJobState>())
{

    SettingsStore &settings = SettingsStore::instance();
    m_showHidden = settings.boolValue(ShowHiddenSetting);
    connect(&settings, &SettingsStore::changed, this, &FileBrowserModel::onSettingChanged);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this,
            [this](const QString &name, const QVariant &) {
                if (name == NotificationNames::NewFolder)
                    showNewFolderPrompt();
            });
}

FileBrowserModel::~FileBrowserModel()
{
    if (m_sizeJob->running.load() > 0) {
        m_sizeJob->cancelled.store(true);
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, m_sizeJob->token);
    }
}

QString FileBrowserModel::homePath()
{
    return LocalFiles::homePath();
}

// --- Navigation ---

void FileBrowserModel::navigate(const QString &path, bool addToHistory)
{
    m_currentPath = path;
    m_items = FileSystemService::shared().listDirectory(path, m_showHidden);
    m_indexByPath.clear();
    m_indexByPath.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_indexByPath.insert(m_items.at(i).path, i);

    const bool hadSelection = !m_selected.isEmpty() || m_lastSelected;
    m_selected.clear();
    m_lastSelected.reset();
    m_folderSizes.clear();
    m_calculatingSizes.clear();
    startNewSizeJob();
    m_nameKeys.clear();
    m_orderValid = false;
    m_rowOfIndexValid = false;

    if (addToHistory) {
        if (m_historyIndex < m_history.size() - 1)
            m_history.resize(m_historyIndex + 1);
        if (m_history.isEmpty() || m_history.constLast() != path) {
            m_history.append(path);
            m_historyIndex = int(m_history.size()) - 1;
        }
    }

    Q_EMIT listingChanged();
    Q_EMIT navigationChanged();
    if (hadSelection)
        Q_EMIT selectionChanged();
}

void FileBrowserModel::refresh()
{
    navigate(m_currentPath, false);
}

void FileBrowserModel::goBack()
{
    if (!canGoBack())
        return;
    --m_historyIndex;
    navigate(m_history.at(m_historyIndex), false);
}

void FileBrowserModel::goForward()
{
    if (!canGoForward())
        return;
    ++m_historyIndex;
    navigate(m_history.at(m_historyIndex), false);
}

void FileBrowserModel::goUp()
{
    navigate(parentPath(m_currentPath), true);
}

void FileBrowserModel::onAppearLoad()
{
    loadBookmarks();
    navigate(m_currentPath, true);
}

QList<FileBrowserModel::PathComponent> FileBrowserModel::pathComponents() const
{
    QList<PathComponent> components;
    QString path;
    for (const QString &name : m_currentPath.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + name;
        components.append(PathComponent{name, path});
    }
    return components;
}

QString FileBrowserModel::parentPath(const QString &path)
{
    const QString trimmed = trimTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    // Up from the root stays at the root.
    if (slash <= 0)
        return QStringLiteral("/");
    return trimTrailingSlashes(trimmed.left(slash));
}

// --- Sorting and filtering ---

void FileBrowserModel::setSortBy(SortKey key)
{
    if (m_sortBy == key)
        return;
    m_sortBy = key;
    Q_EMIT sortChanged();
    invalidateOrder();
}

void FileBrowserModel::setSortAscending(bool ascending)
{
    if (m_sortAscending == ascending)
        return;
    m_sortAscending = ascending;
    Q_EMIT sortChanged();
    invalidateOrder();
}

void FileBrowserModel::sortByColumn(SortKey key)
{
    if (m_sortBy != key) {
        m_sortBy = key;
        m_sortAscending = key == SortKey::Name;
    } else {
        m_sortAscending = !m_sortAscending;
    }
    Q_EMIT sortChanged();
    invalidateOrder();
}

void FileBrowserModel::setFilterText(const QString &text)
{
    if (m_filterText == text)
        return;
    m_filterText = text;
    Q_EMIT filterTextChanged();
    invalidateOrder(true);
}

qint64 FileBrowserModel::sortSize(const FileItem &item) const
{
    if (!item.isDirectory)
        return item.size;
    return m_folderSizes.value(item.path, 0);
}

bool FileBrowserModel::itemComparator(const FileItem &a, const FileItem &b) const
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    int order = 0;
    switch (m_sortBy) {
    case SortKey::Name:
        order = m_collator.compare(a.name, b.name);
        break;
    case SortKey::Size: {
        const qint64 sizeA = sortSize(a);
        const qint64 sizeB = sortSize(b);
        order = sizeA < sizeB ? -1 : (sizeA > sizeB ? 1 : 0);
        break;
    }
    case SortKey::Modified:
        order = a.modified < b.modified ? -1 : (b.modified < a.modified ? 1 : 0);
        break;
    }
    return m_sortAscending ? order < 0 : order > 0;
}

std::vector<qsizetype> FileBrowserModel::orderedIndices(const QList<FileItem> &list,
                                                        std::vector<qsizetype> indices) const
{
    std::vector<qsizetype> folders;
    std::vector<qsizetype> files;
    for (qsizetype index : indices)
        (list.at(index).isDirectory ? folders : files).push_back(index);

    // Keys are taken once per item; the sorts then only compare them. A stable sort of indices in
    // listing order keeps equal keys in listing order, and reversing a group gives exactly the
    // descending order with equal keys reversed.
    const auto sortGroup = [this](std::vector<qsizetype> &group, const auto &less) {
        std::stable_sort(group.begin(), group.end(), less);
        if (!m_sortAscending)
            std::reverse(group.begin(), group.end());
    };
    switch (m_sortBy) {
    case SortKey::Name: {
        if (&list == &m_items && m_nameKeys.size() != size_t(m_items.size())) {
            m_nameKeys.clear();
            m_nameKeys.reserve(m_items.size());
            for (const FileItem &item : m_items)
                m_nameKeys.push_back(m_collator.sortKey(item.name));
        }
        if (&list == &m_items) {
            const auto less = [this](qsizetype a, qsizetype b) { return m_nameKeys[a].compare(m_nameKeys[b]) < 0; };
            sortGroup(folders, less);
            sortGroup(files, less);
        } else {
            const auto less = [this, &list](qsizetype a, qsizetype b) {
                return m_collator.compare(list.at(a).name, list.at(b).name) < 0;
            };
            sortGroup(folders, less);
            sortGroup(files, less);
        }
        break;
    }
    case SortKey::Size:
    case SortKey::Modified: {
        std::vector<qint64> keys(list.size(), 0);
        for (qsizetype index : indices) {
            const FileItem &item = list.at(index);
            if (m_sortBy == SortKey::Size)
                keys[index] = sortSize(item);
            else
                keys[index] = item.modified.isValid() ? item.modified.toMSecsSinceEpoch()
                                                      : std::numeric_limits<qint64>::min();
        }
        const auto less = [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; };
        sortGroup(folders, less);
        sortGroup(files, less);
        break;
    }
    }
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

QList<FileItem> FileBrowserModel::sortedItems(const QList<FileItem> &list) const
{
    std::vector<qsizetype> indices(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        indices[i] = i;
    QList<FileItem> sorted;
    sorted.reserve(list.size());
    for (qsizetype index : orderedIndices(list, std::move(indices)))
        sorted.append(list.at(index));
    return sorted;
}

void FileBrowserModel::ensureOrder() const
{
    if (m_orderValid)
        return;
    std::vector<qsizetype> shown;
    shown.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Qt's case folding, so the filter treats letters like the name sort does and keeps accents.
        if (m_filterText.isEmpty() || m_items.at(i).name.contains(m_filterText, Qt::CaseInsensitive))
            shown.push_back(i);
    }
    m_order = orderedIndices(m_items, std::move(shown));
    m_orderValid = true;
    m_rowOfIndexValid = false;
}

void FileBrowserModel::invalidateOrder(bool rowsChange)
{
    m_orderValid = false;
    m_rowOfIndexValid = false;
    if (rowsChange)
        Q_EMIT rowsChanged();
    else
        Q_EMIT orderChanged();
}

QList<FileItem> FileBrowserModel::filteredItems() const
{
    ensureOrder();
    QList<FileItem> shown;
    shown.reserve(qsizetype(m_order.size()));
    for (qsizetype index : m_order)
        shown.append(m_items.at(index));
    return shown;
}

qsizetype FileBrowserModel::rowCount() const
{
    ensureOrder();
    return qsizetype(m_order.size());
}

const FileItem &FileBrowserModel::itemAt(qsizetype row) const
{
    ensureOrder();
    return m_items.at(m_order.at(size_t(row)));
}

const std::vector<qsizetype> &FileBrowserModel::displayOrder() const
{
    ensureOrder();
    return m_order;
}

qsizetype FileBrowserModel::rowOfListingIndex(qsizetype index) const
{
    ensureOrder();
    if (!m_rowOfIndexValid) {
        m_rowOfIndex.assign(size_t(m_items.size()), -1);
        for (size_t row = 0; row < m_order.size(); ++row)
            m_rowOfIndex[size_t(m_order[row])] = qsizetype(row);
        m_rowOfIndexValid = true;
    }
    return index >= 0 && index < m_items.size() ? m_rowOfIndex[size_t(index)] : -1;
}

qsizetype FileBrowserModel::rowOfPath(const QString &path) const
{
    return rowOfListingIndex(indexOfPath(path));
}

// --- Selection ---

void FileBrowserModel::setSelected(const QSet<QString> &paths)
{
    if (m_selected == paths)
        return;
    m_selected = paths;
    Q_EMIT selectionChanged();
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
    if (m_selected.size() != 1)
        return std::nullopt;
    const qsizetype index = indexOfPath(*m_selected.constBegin());
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

qint64 FileBrowserModel::selectedTotalSize() const
{
    qint64 total = 0;
    for (const QString &path : m_selected) {
        const qsizetype index = indexOfPath(path);
        if (index >= 0)
            total += sortSize(m_items.at(index));
    }
    return total;
}

void FileBrowserModel::handleClick(const FileItem &item, Qt::KeyboardModifiers modifiers)
{
    const QString &path = item.path;
    if (modifiers & Qt::ControlModifier) {
        if (!m_selected.remove(path))
            m_selected.insert(path);
        m_lastSelected = path;
        Q_EMIT selectionChanged();
        return;
    }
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
    m_selected = {path};
    m_lastSelected = path;
    Q_EMIT selectionChanged();
}

void FileBrowserModel::openItem(const FileItem &item)
{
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
    if (show == m_showHidden)
        return;
    m_showHidden = show;
    Q_EMIT showHiddenChanged();
    refresh();
}

// --- Bookmarks ---

QList<BuiltinBookmark> FileBrowserModel::builtinBookmarks()
{
    const KnownFolders folders = KnownFolders::fromEnvironment();
    const QString home = folders.home();
    using Folder = KnownFolders::UserFolder;
    QList<BuiltinBookmark> places{
        {QStringLiteral("Home"), QStringLiteral("house.fill"), home},
        {QStringLiteral("Desktop"), QStringLiteral("desktopcomputer"), folders.userFolder(Folder::Desktop)},
        {QStringLiteral("Documents"), QStringLiteral("doc.fill"), folders.userFolder(Folder::Documents)},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle.fill"), folders.userFolder(Folder::Download)},
        {QStringLiteral("Pictures"), QStringLiteral("photo.fill"), folders.userFolder(Folder::Pictures)},
        {QStringLiteral("Music"), QStringLiteral("music.note"), folders.userFolder(Folder::Music)},
        {QStringLiteral("Videos"), QStringLiteral("film.fill"), folders.userFolder(Folder::Videos)},
    };
    // Like the cloud folder: only where the system has one.
    const QString applications = QStringLiteral("/Applications");
    if (FileStatus::of(applications).exists)
        places.append({QStringLiteral("Applications"), QStringLiteral("app.fill"), applications});
    const QString cloudDrive = home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs");
    if (FileStatus::of(cloudDrive).exists)
        places.append({QStringLiteral("iCloud Drive"), QStringLiteral("icloud.fill"), cloudDrive});
    return places;
}

void FileBrowserModel::loadBookmarks()
{
    const QVariant stored = SettingsStore::instance().value(BookmarksSetting);
    if (stored.typeId() != QMetaType::QStringList)
        return;
    m_bookmarks = stored.toStringList();
    Q_EMIT bookmarksChanged();
}

void FileBrowserModel::saveBookmarks()
{
    SettingsStore::instance().setStringList(BookmarksSetting, m_bookmarks);
}

void FileBrowserModel::addCurrentBookmark()
{
    if (m_bookmarks.contains(m_currentPath))
        return;
    m_bookmarks.append(m_currentPath);
    saveBookmarks();
    Q_EMIT bookmarksChanged();
}

void FileBrowserModel::removeBookmark(const QString &path)
{
    m_bookmarks.removeAll(path);
    saveBookmarks();
    Q_EMIT bookmarksChanged();
}

void FileBrowserModel::revealFolder(const QString &path)
{
    UrlOpener::instance().open(FileName::toFileUrl(path));
}

QString FileBrowserModel::bookmarkName(const QString &path)
{
    return FileSystemService::lastPathComponent(path);
}

// --- Prompts and the alert ---

void FileBrowserModel::setNewFolderName(const QString &name)
{
    if (m_newFolderName == name)
        return;
    m_newFolderName = name;
    Q_EMIT promptsChanged();
}

void FileBrowserModel::showNewFolderPrompt()
{
    m_newFolderName.clear();
    m_showNewFolder = true;
    Q_EMIT promptsChanged();
}

void FileBrowserModel::cancelNewFolder()
{
    m_newFolderName.clear();
    m_showNewFolder = false;
    Q_EMIT promptsChanged();
}

void FileBrowserModel::setRenameTo(const QString &name)
{
    if (m_renameTo == name)
        return;
    m_renameTo = name;
    Q_EMIT promptsChanged();
}

void FileBrowserModel::beginRename(const FileItem &item)
{
    m_renameFrom = item.path;
    m_renameTo = item.name;
    m_showRename = true;
    Q_EMIT promptsChanged();
}

void FileBrowserModel::cancelRename()
{
    m_showRename = false;
    Q_EMIT promptsChanged();
}

void FileBrowserModel::createFolder()
{
    const QString name = trimSpacesAndTabs(m_newFolderName);
    m_newFolderName.clear();
    m_showNewFolder = false;
    Q_EMIT promptsChanged();
    if (name.isEmpty())
        return;
    if (const std::optional<FileError> error = FileSystemService::shared().createFolder(m_currentPath, name)) {
        showAlert(QStringLiteral("Couldn't create folder: ") + error->message);
        return;
    }
    refresh();
}

void FileBrowserModel::performRename()
{
    m_showRename = false;
    Q_EMIT promptsChanged();
    const QString name = trimSpacesAndTabs(m_renameTo);
    // The name it already has: nothing to do, and no "already exists" alert.
    if (name.isEmpty() || m_renameFrom.isEmpty() || name == FileSystemService::lastPathComponent(m_renameFrom))
        return;
    if (const std::optional<FileError> error = FileSystemService::shared().rename(m_renameFrom, name)) {
        showAlert(QStringLiteral("Couldn't rename: ") + error->message);
        return;
    }
    refresh();
}

void FileBrowserModel::trashSelected()
{
    if (m_selected.isEmpty())
        return;
    // In the order the user sees them; selected paths no longer shown come after, by name.
    QStringList paths(m_selected.cbegin(), m_selected.cend());
    std::sort(paths.begin(), paths.end(), [this](const QString &a, const QString &b) {
        const qsizetype rowA = rowOfPath(a);
        const qsizetype rowB = rowOfPath(b);
        if (rowA != rowB)
            return rowA >= 0 && (rowB < 0 || rowA < rowB);
        return a < b;
    });

    QStringList failures;
    for (const QString &path : std::as_const(paths)) {
        if (const std::optional<FileError> error = FileSystemService::shared().moveToTrash(path))
            failures.append(FileSystemService::lastPathComponent(path) + QStringLiteral(": ") + error->message);
    }
    refresh();
    if (failures.isEmpty())
        return;
    QString message = QStringLiteral("Couldn't move %1 item(s) to Trash:\n").arg(failures.size())
        + failures.mid(0, MaxListedTrashFailures).join(u'\n');
    if (failures.size() > MaxListedTrashFailures)
        message += QStringLiteral("\n\u2026and %1 more").arg(failures.size() - MaxListedTrashFailures);
    showAlert(message);
}

void FileBrowserModel::trashItem(const FileItem &item)
{
    if (const std::optional<FileError> error = FileSystemService::shared().moveToTrash(item.path)) {
        showAlert(QStringLiteral("Couldn't move to trash: ") + error->message);
        return;
    }
    refresh();
}

void FileBrowserModel::revealInFinder(const FileItem &item)
{
    FileViewer::instance().revealAndSelect({item.path});
}

QString FileBrowserModel::shownAlertTitle() const
{
    return m_alertTitle.value_or(QStringLiteral("Error"));
}

void FileBrowserModel::showAlert(const QString &message)
{
    m_alertMessage = message;
    Q_EMIT alertChanged();
}

void FileBrowserModel::dismissAlert()
{
    if (!m_alertMessage && !m_alertTitle)
        return;
    m_alertMessage.reset();
    m_alertTitle.reset();
    Q_EMIT alertChanged();
}

// --- Path editor ---

void FileBrowserModel::setPathInput(const QString &text)
{
    if (m_pathInput == text)
        return;
    m_pathInput = text;
    m_pathError.reset();
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::beginPathEditing()
{
    m_pathInput = m_currentPath;
    m_editingPath = true;
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::togglePathEditing()
{
    if (!m_editingPath) {
        beginPathEditing();
        return;
    }
    m_editingPath = false;
    Q_EMIT pathEditorChanged();
}

QString FileBrowserModel::convertPathInput(const QString &text, const QString &home)
{
    QString path = text.trimmed();
    if (path.startsWith(u'~'))
        path = home + path.mid(1);
    if (path.startsWith(QLatin1StringView("file://"))) {
        const QUrl url(path, QUrl::StrictMode);
        if (url.isValid()) {
            // Decoded as bytes, so escapes of a name that is not UTF-8 give that name back.
            const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            path = trimTrailingSlashes(FileName::decode(bytes));
        }
    }
    for (QChar quote : {u'"', u'\''}) {
        if (path.startsWith(quote) && path.endsWith(quote)) {
            path = path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
            break;
        }
    }
    return path;
}

void FileBrowserModel::submitPath()
{
    const QString path = convertPathInput(m_pathInput, homePath());
    // A relative text would be looked up against the program's working folder: never a place the
    // user meant, so it is not found.
    // The existence test follows links: a dangling link is not found, a link to a folder opens the folder.
    const FileStatus status = path.startsWith(u'/') ? FileStatus::ofTarget(path) : FileStatus{};
    if (!status.exists) {
        m_pathError = path;
        Q_EMIT pathEditorChanged();
        return;
    }
    const bool isFolder = status.isDirectory();
    m_pathError.reset();
    m_editingPath = false;
    Q_EMIT pathEditorChanged();
    if (isFolder) {
        navigate(path, true);
        return;
    }
    navigate(parentPath(path), true);
    m_selected = {path};
    m_lastSelected = path;
    Q_EMIT selectionChanged();
}

void FileBrowserModel::cancelPathEditing()
{
    m_editingPath = false;
    m_pathInput = m_currentPath;
    m_pathError.reset();
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::closePathEditor()
{
    m_editingPath = false;
    m_pathError.reset();
    Q_EMIT pathEditorChanged();
}

void FileBrowserModel::clearPathError()
{
    if (!m_pathError)
        return;
    m_pathError.reset();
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
    if (!item.isDirectory || m_folderSizes.contains(item.path))
        return;
    calculateFolderSize(item.path);
}

void FileBrowserModel::calculateFolderSize(const QString &path)
{
    if (m_calculatingSizes.contains(path))
        return;
    m_calculatingSizes.insert(path);
    Q_EMIT folderSizeChanged(path);

    const std::shared_ptr<SizeJobState> job = m_sizeJob;
    const quint64 listing = m_listing;
    const QPointer<FileBrowserModel> self = MainThread::guard(this);
    job->running.fetch_add(1);
    JobPools::blocking().start([job, path, listing, self] {
        const qint64 size = DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, job->token);
        // After the listing was left its probes are terminated: their 0 is no measurement.
        const bool cancelled = job->cancelled.load();
        job->running.fetch_sub(1);
        if (cancelled)
            return;
        MainThread::post(self, [path, size, listing](FileBrowserModel *model) {
            model->storeFolderSize(path, size, listing);
        });
    });
}

void FileBrowserModel::storeFolderSize(const QString &path, qint64 size, quint64 listing)
{
    // A result measured for an earlier listing counts only for a folder this listing shows too.
    if (listing != m_listing && !m_indexByPath.contains(path))
        return;
    m_folderSizes.insert(path, size);
    m_calculatingSizes.remove(path);
    Q_EMIT folderSizeChanged(path);
    if (m_sortBy == SortKey::Size)
        invalidateOrder();
}

void FileBrowserModel::startNewSizeJob()
{
    if (m_sizeJob->running.load() > 0) {
        m_sizeJob->cancelled.store(true);
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, m_sizeJob->token);
    }
    m_sizeJob = std::make_shared<SizeJobState>();
    ++m_listing;
}

QString FileBrowserModel::sizeText(const FileItem &item) const
{
    if (!item.isDirectory)
        return formatBytes(item.size);
    if (const std::optional<qint64> size = folderSize(item.path))
        return formatBytes(*size);
    if (m_calculatingSizes.contains(item.path))
        return QStringLiteral("\u2026");
    return QStringLiteral("\u2014");
}

// --- Texts ---

QString FileBrowserModel::kindName(const FileItem &item)
{
    if (item.isDirectory)
        return QStringLiteral("Folder");
    static const QHash<QString, QString> kinds{
        {"jpg", "JPEG Image"},
        {"jpeg", "JPEG Image"},
        {"png", "PNG Image"},
        {"gif", "GIF Image"},
        {"heic", "HEIC Image"},
        {"webp", "WebP Image"},
        {"svg", "SVG Image"},
        {"pdf", "PDF Document"},
        {"txt", "Text File"},
        {"md", "Markdown"},
        {"json", "JSON File"},
        {"xml", "XML File"},
        {"doc", "Word Document"},
        {"docx", "Word Document"},
        {"xls", "Excel Spreadsheet"},
        {"xlsx", "Excel Spreadsheet"},
        {"ppt", "Keynote Presentation"},
        {"pptx", "Keynote Presentation"},
        {"mp3", "MP3 Audio"},
        {"wav", "WAV Audio"},
        {"mp4", "MP4 Video"},
        {"mov", "QuickTime Video"},
        {"zip", "ZIP Archive"},
        {"dmg", "Disk Image"},
        {"app", "Application"},
    };
    if (const auto found = kinds.constFind(item.ext); found != kinds.constEnd())
        return *found;
    if (item.ext.isEmpty())
        return QStringLiteral("File");
    return item.ext.toUpper() + QStringLiteral(" File");
}

QString FileBrowserModel::exactByteCount(qint64 bytes)
{
    QString digits = DisplayLocale::current().toString(bytes);
    if (digits.isEmpty())
        digits = QString::number(bytes);
    return digits + QStringLiteral(" bytes");
}

qint64 FileBrowserModel::wholeDaysElapsed(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid() || !now.isValid())
        return 0;
    const QDateTime from = date.toLocalTime();
    const QDateTime to = now.toLocalTime();
    return from <= to ? wholeDaysBetween(from, to) : -wholeDaysBetween(to, from);
}

QString FileBrowserModel::relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 days = wholeDaysElapsed(date, now);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days <= 6)
        return QString::number(days) + QStringLiteral(" days ago");
    if (days <= 29)
        return QString::number(days / 7) + QStringLiteral(" weeks ago");
    if (days <= 364)
        return QString::number(days / 30) + QStringLiteral(" months ago");
    return DisplayLocale::current().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

#include "moc_FileBrowserModel.cpp"
