/*
 * Presents one PreviewGroup as list rows for the view and its delegate. The group is held
 * compactly and a row's FileItem or full path is made only for the role asked for. Inclusion is
 * not stored here: each request asks the page model by the row's file id, so after a change the
 * page only has to call inclusionChanged for a repaint. setFiles resets the whole model, and the
 * view refits its height on that reset.
 */
#include "OrganizerFileListModel.h"

#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "organizer/FileOrganizerModel.h"

#include <QHash>

OrganizerFileListModel::OrganizerFileListModel(const FileOrganizerModel *page, const OrganizerRule &rule,
                                               QObject *parent)
    : QAbstractListModel(parent)
    , m_page(page)
    , m_rule(rule)
{
}

void OrganizerFileListModel::setFiles(const PreviewGroup &group)
{
    beginResetModel();
    m_group = group;
    endResetModel();
}

void OrganizerFileListModel::inclusionChanged()
{
    // With no rows there is no index(0) to signal from, so an empty group signals nothing.
    if (!m_group.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_group.size()) - 1));
}

int OrganizerFileListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_group.size());
}

QVariant OrganizerFileListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index of another model or one past the rows before entries.at(row) is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Only what the role needs is made: rows are asked for often.
    const int row = index.row();
    const ListedItem &listed = m_group.entries.at(row).listed;
    const bool included = m_page->isIncluded(m_group.fileId(row));
    // A lambda, so only the roles that need the full path build it.
    const auto path = [&] { return m_group.folderPrefix + listed.name; };
    switch (role) {
    case Qt::DisplayRole:
        return listed.name;
    case Qt::ToolTipRole:
        // Text shown to people goes through DisplayName; PathRole gives the path as it is, for use
        // on disk.
        return DisplayName::of(path());
    case PathRole:
        return path();
    case Qt::CheckStateRole:
        return included ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        return DisplayName::of(listed.name) + (included ? QStringLiteral(", included") : QStringLiteral(", excluded"));
    case Qt::AccessibleDescriptionRole:
        return DisplayName::of(path());
    case FileRole:
        return QVariant::fromValue(m_group.file(row));
    case IncludedRole:
        return included;
    case SymbolRole:
        return iconName(m_group.file(row));
    case SizeTextRole:
        return formatBytes(listed.size());
    default:
        return {};
    }
}

QString OrganizerFileListModel::iconName(const FileItem &file)
{
    // Built once, on the first call. Extensions are matched exactly as written in the table, all
    // lower case; any other extension, or none, gets "doc.fill".
    static const QHash<QString, QString> symbols = [] {
        const std::pair<const char *, const char *> table[] = {
            {"photo.fill", "jpg jpeg png gif heic webp svg tiff bmp"},
            {"film.fill", "mp4 mov avi mkv wmv"},
            {"music.note", "mp3 wav flac aac m4a"},
            {"doc.richtext.fill", "pdf"},
            {"doc.text.fill", "doc docx txt md rtf pages"},
            {"tablecells.fill", "xls xlsx csv numbers"},
            {"rectangle.split.3x3.fill", "ppt pptx key"},
            {"doc.zipper", "zip tar gz rar 7z dmg"},
        };
        QHash<QString, QString> map;
        for (const auto &[symbol, extensions] : table) {
            for (const QString &extension : QString::fromLatin1(extensions).split(u' '))
                map.insert(extension, QString::fromLatin1(symbol));
        }
        return map;
    }();
    return symbols.value(file.ext, QStringLiteral("doc.fill"));
}

#include "moc_OrganizerFileListModel.cpp"
