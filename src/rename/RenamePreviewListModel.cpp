/*
 * Presents BulkRenameModel's preview pairs as a flat list. The row count follows sourceFiles,
 * while each role is read from the current pair and the model's exclusions on every call.
 * filesChanged resets the whole model; previewChanged marks every row as changed, so views repaint
 * and re-measure.
 */
#include "RenamePreviewListModel.h"

#include "foundation/DisplayName.h"
#include "rename/BulkRenameModel.h"
#include "rename/RenameRun.h"

RenamePreviewListModel::RenamePreviewListModel(BulkRenameModel *model, QObject *parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_rows(int(model->sourceFiles().size()))
{
    connect(m_model, &BulkRenameModel::filesChanged, this, [this] {
        beginResetModel();
        m_rows = int(m_model->sourceFiles().size());
        endResetModel();
    });
    connect(m_model, &BulkRenameModel::previewChanged, this, [this] {
        // An empty list emits nothing, since index(-1) would be invalid.
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0), index(m_rows - 1));
    });
}

int RenamePreviewListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant RenamePreviewListModel::data(const QModelIndex &index, int role) const
{
    const QList<RenamePair> &pairs = m_model->previewPairs();
    // The row count comes from sourceFiles and may exceed the pairs held, so such rows get an
    // empty value.
    if (!index.isValid() || index.row() >= pairs.size())
        return {};
    const RenamePair &pair = pairs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return pair.original;
    case RenamedRole:
        return pair.renamed;
    case ChangedRole:
        return pair.changed;
    case ExcludedRole:
        return m_model->isExcluded(pair.original);
    case PathRole:
        return pathOf(index.row());
    case RefusedRole:
        return pair.refusal != FailureCauses::Cause::None;
    case Qt::CheckStateRole:
        return m_model->isExcluded(pair.original) ? Qt::Unchecked : Qt::Checked;
    case Qt::AccessibleTextRole: {
        const bool excluded = m_model->isExcluded(pair.original);
        // The state is chosen in order: unchanged, excluded, refused, then renamed. A changed,
        // included, allowed row reads "a.txt, will be renamed to b.txt".
        QString state = !pair.changed ? QStringLiteral("unchanged")
            : excluded                ? QStringLiteral("excluded from rename")
            : pair.refusal != FailureCauses::Cause::None
            ? QStringLiteral("can't be renamed to %1: %2")
                  .arg(DisplayName::of(pair.renamed),
                       FailureCauses::sentence(pair.refusal, FailureCauses::Target::Elsewhere))
            : QStringLiteral("will be renamed to %1").arg(DisplayName::of(pair.renamed));
        // An unchanged row that is also excluded gets both words, so no state is hidden.
        if (!pair.changed && excluded)
            state += QStringLiteral(", excluded from rename");
        return DisplayName::of(pair.original) + QStringLiteral(", ") + state;
    }
    default:
        return {};
    }
}

Qt::ItemFlags RenamePreviewListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // Only rows whose name changes offer a check box.
    if (index.isValid() && data(index, ChangedRole).toBool())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool RenamePreviewListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !data(index, ChangedRole).toBool())
        return false;
    // The name the row shows now, never one remembered from an earlier drawing.
    m_model->setExcluded(data(index).toString(), value.toInt() == Qt::Unchecked);
    return true;
}

QString RenamePreviewListModel::pathOf(int row) const
{
    // value() gives an empty name for a row out of range; with no source folder, the bare name is
    // returned as the path.
    const QString name = m_model->sourceFiles().value(row);
    const std::optional<QString> &folder = m_model->sourceFolder();
    return folder ? RenameRun::join(*folder, name) : name;
}

#include "moc_RenamePreviewListModel.cpp"
