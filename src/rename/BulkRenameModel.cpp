#include "BulkRenameModel.h"

#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "rename/RenameListing.h"
#include "rename/RenameText.h"

BulkRenameModel::BulkRenameModel(QObject *parent)
    : QObject(parent)
    , m_rules{RenameRule::make(RenameRule::RuleType::FindReplace)}
    , m_clock([] { return QDate::currentDate(); })
    , m_calls(CaseOnlyRename::systemCalls())
{ }

std::optional<RenameRule> BulkRenameModel::rule(const QUuid &id) const
{
    for (const RenameRule &candidate : m_rules) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

QUuid BulkRenameModel::addRule(RenameRule::RuleType type)
{
    m_rules.append(RenameRule::make(type));
    invalidatePreview();
    Q_EMIT rulesChanged();
    Q_EMIT previewChanged();
    return m_rules.constLast().id;
}

void BulkRenameModel::removeRule(const QUuid &id)
{
    if (m_rules.removeIf([&id](const RenameRule &candidate) { return candidate.id == id; }) == 0)
        return;
    invalidatePreview();
    Q_EMIT rulesChanged();
    Q_EMIT previewChanged();
}

void BulkRenameModel::setRule(const RenameRule &rule)
{
    for (RenameRule &candidate : m_rules) {
        if (candidate.id != rule.id)
            continue;
        // Type and id never change once a rule exists.
        RenameRule updated = rule;
        updated.type = candidate.type;
        candidate = updated;
        invalidatePreview();
        Q_EMIT rulesChanged();
        Q_EMIT previewChanged();
        return;
    }
}

bool BulkRenameModel::canAddRule(RenameRule::RuleType type) const
{
    using Type = RenameRule::RuleType;
    const bool oneOnly = type == Type::Sequential || type == Type::DatePrefix || type == Type::ChangeExtension;
    for (const RenameRule &existing : m_rules) {
        if (existing.type == type && (oneOnly || existing.isInputEmpty()))
            return false;
    }
    return true;
}

void BulkRenameModel::setSourceFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    m_sourceFolder = path;
    loadFiles(path);
}

void BulkRenameModel::loadFiles(const QString &path)
{
    m_sourceFiles = RenameListing::names(path);
    m_composedFiles.clear();
    m_composedFiles.reserve(m_sourceFiles.size());
    for (const QString &name : std::as_const(m_sourceFiles))
        m_composedFiles.append(RenameText::nfc(name));
    invalidatePreview();
    Q_EMIT filesChanged();
    Q_EMIT previewChanged();
}

bool BulkRenameModel::isExcluded(const QString &name) const
{
    return m_excluded.contains(RenameText::nfc(name));
}

void BulkRenameModel::setExcluded(const QString &name, bool excluded)
{
    const QString key = RenameText::nfc(name);
    if (excluded == m_excluded.contains(key))
        return;
    if (excluded)
        m_excluded.insert(key);
    else
        m_excluded.remove(key);
    invalidatePreview();
    Q_EMIT previewChanged();
}

void BulkRenameModel::toggleExclusion(bool included, const QString &name)
{
    setExcluded(name, included);
}

void BulkRenameModel::includeAll()
{
    if (m_excluded.isEmpty())
        return;
    m_excluded.clear();
    invalidatePreview();
    Q_EMIT previewChanged();
}

void BulkRenameModel::selectNone()
{
    QSet<QString> changed;
    const QList<RenamePair> &pairs = previewPairs();
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (pairs.at(i).changed)
            changed.insert(m_composedFiles.at(i));
    }
    m_excluded = changed;
    invalidatePreview();
    Q_EMIT previewChanged();
}

void BulkRenameModel::setShowConfirm(bool shown)
{
    if (m_showConfirm == shown)
        return;
    m_showConfirm = shown;
    Q_EMIT runStateChanged();
}

bool BulkRenameModel::performRename()
{
    if (!m_sourceFolder || m_isRenaming)
        return false;
    // A fresh preview: the run renames exactly what the count says, with today's
    // date.
    invalidatePreview();
    QList<RenamePair> pairs;
    const QList<RenamePair> &all = previewPairs();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).changed && !m_excluded.contains(m_composedFiles.at(i)))
            pairs.append(all.at(i));
    }
    m_isRenaming = true;
    m_showConfirm = false;
    m_renameResult.reset();
    Q_EMIT runStateChanged();

    const QPointer<BulkRenameModel> receiver = MainThread::guard(this);
    const QString folder = *m_sourceFolder;
    const CaseOnlyRename::Calls calls = m_calls;
    JobPools::blocking().start([receiver, folder, pairs, calls] {
        const RenameRunResult result = RenameRun::rename(folder, pairs, calls);
        MainThread::post(receiver, [result](BulkRenameModel *model) { model->finishRename(result); });
    });
    return true;
}

bool BulkRenameModel::undoLastRename()
{
    if (m_lastRenamePairs.isEmpty() || m_isRenaming)
        return false;
    m_isRenaming = true;
    Q_EMIT runStateChanged();

    const QPointer<BulkRenameModel> receiver = MainThread::guard(this);
    const QString folder = m_undoFolder;
    const QList<RenameRecordEntry> record = m_lastRenamePairs;
    const CaseOnlyRename::Calls calls = m_calls;
    JobPools::blocking().start([receiver, folder, record, calls] {
        const RenameRunResult result = RenameRun::undo(folder, record, calls);
        MainThread::post(receiver, [result](BulkRenameModel *model) { model->finishUndo(result); });
    });
    return true;
}

void BulkRenameModel::finishRename(const RenameRunResult &result)
{
    m_isRenaming = false;
    m_lastRenamePairs = result.record;
    m_undoFolder = result.folder;
    m_renameResult = runResultText(result.done, result.failed);
    m_resultIsFailure = result.failed > 0;
    Q_EMIT runStateChanged();
    // The folder chosen now, which may not be the one the run worked in.
    if (m_sourceFolder)
        loadFiles(*m_sourceFolder);
}

void BulkRenameModel::finishUndo(const RenameRunResult &result)
{
    m_isRenaming = false;
    m_lastRenamePairs.clear();
    m_undoFolder.clear();
    m_renameResult = undoResultText(result.done, result.failed);
    m_resultIsFailure = result.failed > 0;
    Q_EMIT runStateChanged();
    if (m_sourceFolder)
        loadFiles(*m_sourceFolder);
}

void BulkRenameModel::clearResult()
{
    if (!m_renameResult)
        return;
    m_renameResult.reset();
    m_resultIsFailure = false;
    Q_EMIT runStateChanged();
}

QString BulkRenameModel::runResultText(qint64 renamed, qint64 errors)
{
    if (errors == 0)
        return QStringLiteral("✓ Renamed %1 files successfully").arg(renamed);
    return QStringLiteral("Renamed %1, %2 errors (file already exists?)").arg(renamed).arg(errors);
}

QString BulkRenameModel::undoResultText(qint64 restored, qint64 failed)
{
    if (failed == 0)
        return QStringLiteral("↩ Undid %1 renames").arg(restored);
    return QStringLiteral("Undid %1, %2 could not be restored").arg(restored).arg(failed);
}

void BulkRenameModel::setClock(std::function<QDate()> clock)
{
    m_clock = std::move(clock);
    invalidatePreview();
    Q_EMIT previewChanged();
}

const RenamePreview &BulkRenameModel::preview() const
{
    // Rows read the preview many times per drawing; the day is looked at again at most once a second.
    if (m_preview && m_dayChecked.isValid() && m_dayChecked.elapsed() < 1000)
        return *m_preview;
    const QDate today = m_clock();
    m_dayChecked.start();
    if (!m_preview || today != m_previewDay) {
        m_previewDay = today;
        m_preview = RenamePreview::compute(
                m_rules, m_sourceFiles, m_composedFiles, m_excluded, RenameRule::dateText(today));
    }
    return *m_preview;
}

void BulkRenameModel::invalidatePreview()
{
    m_preview.reset();
}

#include "moc_BulkRenameModel.cpp"
