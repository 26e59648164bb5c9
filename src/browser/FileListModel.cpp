/*
 * Adapts FileBrowserModel to Qt's list model interface. m_rows holds a copy of the browser's
 * display order, gives the row count, and is kept in step through browser signals. Listing and row
 * changes reset the model, appended batches become inserts, and a new order becomes a layout
 * change that moves persistent indexes. Size, item and selection changes become dataChanged. data
 * reads each item from the browser by row and derives every role on demand. Relative dates use
 * m_clock, which setClock can replace.
 */
#include "FileListModel.h"

#include "browser/FileItemIcon.h"
#include "browser/FileItemTexts.h"
#include "foundation/DisplayName.h"
#include "foundation/Theme.h"

#include <QFont>

FileListModel::FileListModel(FileBrowserModel *browser, QObject *parent)
    : QAbstractListModel(parent)
    , m_browser(browser)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    // The first snapshot is taken here; later changes arrive only through the signals connected
    // below.
    m_rows = shownRows();
    connect(browser, &FileBrowserModel::listingChanged, this, &FileListModel::resetRows);
    connect(browser, &FileBrowserModel::rowsChanged, this, &FileListModel::resetRows);
    connect(browser, &FileBrowserModel::rowsAppended, this, &FileListModel::appendRows);
    connect(browser, &FileBrowserModel::orderChanged, this, &FileListModel::reorderRows);
    connect(browser, &FileBrowserModel::folderSizeChanged, this, &FileListModel::updateSize);
    connect(browser, &FileBrowserModel::itemChanged, this, &FileListModel::updateItem);
    connect(browser, &FileBrowserModel::selectionChanged, this, &FileListModel::updateSelection);
}

void FileListModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // A new clock can change the date text of every row, so all rows refresh those two roles. An
    // empty model sends nothing, because index(-1) would be invalid.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {ModifiedTextRole, Qt::AccessibleDescriptionRole});
}

std::vector<qsizetype> FileListModel::shownRows() const
{
    // Without a browser the model is empty.
    return m_browser ? m_browser->displayOrder() : std::vector<qsizetype>();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects foreign and invalid indexes. The extra row check keeps reads inside the
    // browser's own row count.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_browser
        || index.row() >= m_browser->rowCount())
        return {};
    // The name alone where it is all that is asked for: a search by typing reads every row.
    if (role == Qt::DisplayRole)
        return m_browser->nameAt(index.row());
    const FileItem &item = m_browser->itemAt(index.row());
    // A leading dot counts as hidden even when isHidden is false; ".git", for example.
    const bool hidden = item.isHidden || item.name.startsWith(u'.');
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        // What a tip shows and a screen reader says for the row: the name on one line, as it is drawn.
        return DisplayName::of(item.name);
    case Qt::AccessibleDescriptionRole:
        return description(item);
    case Qt::ForegroundRole:
        return hidden ? Theme::textMuted() : Theme::textPrimary();
    case Qt::FontRole:
        // Only hidden items get a font, an italic one. The empty variant leaves the view's default
        // font.
        if (hidden) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case ItemRole:
        return QVariant::fromValue(item);
    case PathRole:
        return item.path;
    case SymbolRole:
        return FileItemIcon::icon(item);
    case SymbolColorRole:
        return FileItemIcon::iconColor(item);
    case IsDirectoryRole:
        return item.isDirectory;
    case IsHiddenRole:
        return hidden;
    case IsSelectedRole:
        return m_browser->selected().contains(item.path);
    case IsCalculatingRole:
        return m_browser->isCalculatingSize(item.path);
    case IsLinkRole:
        return item.isSymlink;
    case SizeTextRole:
        return m_browser->sizeText(item);
    case SizeColorRole: {
        // A file's size is always known. A folder's size is known only once folderSize(path) is
        // set; until then it is drawn fainter.
        const bool known = !item.isDirectory || m_browser->folderSize(item.path);
        return known ? Theme::textMuted() : Theme::textFaint();
    }
    case ModifiedTextRole:
        return FileItemTexts::relativeDate(item.modified, m_clock());
    default:
        return {};
    }
}

QString FileListModel::description(const FileItem &item) const
{
    // Parts come in this order: kind, then size or "measuring size", then modified date, then
    // "hidden". A folder that is neither measured nor being measured gets no size part.
    QStringList parts{FileItemTexts::kindName(item)};
    if (!item.isDirectory || m_browser->folderSize(item.path))
        parts.append(m_browser->sizeText(item));
    else if (m_browser->isCalculatingSize(item.path))
        parts.append(QStringLiteral("measuring size"));
    parts.append(QStringLiteral("modified ") + FileItemTexts::relativeDate(item.modified, m_clock()));
    if (item.isHidden || item.name.startsWith(u'.'))
        parts.append(QStringLiteral("hidden"));
    return parts.join(QStringLiteral(", "));
}

QHash<int, QByteArray> FileListModel::roleNames() const
{
    // The base role names are kept so that the standard roles stay reachable by name too.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ItemRole, "item");
    names.insert(PathRole, "path");
    names.insert(SymbolRole, "symbol");
    names.insert(SymbolColorRole, "symbolColor");
    names.insert(IsDirectoryRole, "isDirectory");
    names.insert(IsHiddenRole, "isHidden");
    names.insert(IsSelectedRole, "isSelected");
    names.insert(IsCalculatingRole, "isCalculating");
    names.insert(IsLinkRole, "isLink");
    names.insert(SizeTextRole, "sizeText");
    names.insert(SizeColorRole, "sizeColor");
    names.insert(ModifiedTextRole, "modifiedText");
    return names;
}

QModelIndex FileListModel::indexOfPath(const QString &path) const
{
    if (!m_browser)
        return {};
    const qsizetype row = m_browser->rowOfPath(path);
    // A negative row means the path is not among the shown rows.
    return row < 0 ? QModelIndex() : index(int(row));
}

void FileListModel::resetRows()
{
    // A reset makes the views drop all their indexes and read the new rows from scratch.
    beginResetModel();
    m_rows = shownRows();
    endResetModel();
}

// A part of a large listing: its rows come after the ones the views have.
void FileListModel::appendRows(qsizetype first, qsizetype last)
{
    // Only a contiguous extension of the current end is accepted. With 2000 rows held, first must
    // be 2000; a gap, an overlap or an inverted range causes a full reset.
    if (size_t(first) != m_rows.size() || last < first)
        return resetRows();
    beginInsertRows({}, int(first), int(last));
    const std::vector<qsizetype> &rows = m_browser->displayOrder();
    // The range is inclusive of last, hence the + 1 on the end iterator.
    m_rows.insert(m_rows.end(), rows.begin() + first, rows.begin() + last + 1);
    endInsertRows();
}

// The same rows in another order: a layout change keeps selections and the current item on their items.
void FileListModel::reorderRows()
{
    std::vector<qsizetype> rows = shownRows();
    // An unchanged order sends no signal.
    if (rows == m_rows)
        return;
    // A different row count cannot be expressed as a layout change.
    if (rows.size() != m_rows.size())
        return resetRows();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before) {
        // Each persistent index maps from its old row, through the listing index stored in m_rows,
        // to its new row. A row not found becomes an invalid index, so that index is dropped.
        const qsizetype row = m_browser->rowOfListingIndex(m_rows.at(size_t(old.row())));
        after.append(row < 0 ? QModelIndex() : index(int(row)));
    }
    changePersistentIndexList(before, after);
    // m_rows is replaced only after the mapping, which reads the old order.
    m_rows = std::move(rows);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::updateSize(const QString &path)
{
    // Sent before any reorder it causes, so the row is still the one the views know.
    const qsizetype row = m_browser ? m_browser->rowOfPath(path) : -1;
    // The row is also checked against m_rows, since views know only the rows held here.
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    const QModelIndex cell = index(int(row));
    Q_EMIT dataChanged(cell, cell, {SizeTextRole, SizeColorRole, IsCalculatingRole, Qt::AccessibleDescriptionRole});
}

void FileListModel::updateItem(const QString &path)
{
    const qsizetype row = m_browser ? m_browser->rowOfPath(path) : -1;
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    const QModelIndex cell = index(int(row));
    // With no roles given, views treat every role of the row as changed.
    Q_EMIT dataChanged(cell, cell);
}

void FileListModel::updateSelection()
{
    if (m_rows.empty())
        return;
    // The slot receives no rows, so every row refreshes IsSelectedRole and nothing else.
    Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {IsSelectedRole});
}

#include "moc_FileListModel.cpp"
