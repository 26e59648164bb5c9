#include "BulkRenameModel.h"

#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "rename/RenameListing.h"
#include "rename/RenameService.h"
#include "rename/RenameText.h"

#include <QSignalBlocker>

#include <utility>

BulkRenameModel::BulkRenameModel(QObject *parent)
    : BulkRenameModel(RenameService::shared(), parent)
{ }

BulkRenameModel::BulkRenameModel(RenameService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_rules{RenameRule::make(RenameRule::RuleType::FindReplace)}
    , m_clock([] { return QDate::currentDate(); })
    , m_calls(CaseOnlyRename::systemCalls())
{
    // A page built again during a run, or before its result was seen, shows that run's folder: held back
    // until the run ends, then with the names it gave.
    if (m_service.isRunning() || m_service.outcome().isPending())
        setSourceFolder(m_service.runFolder());
    connect(&m_service, &RenameService::stateChanged, this, &BulkRenameModel::runStateChanged);
    connect(&m_service, &RenameService::runFinished, this, &BulkRenameModel::finishRun);
    connect(&RunTracker::shared(), &RunTracker::changed, this, &BulkRenameModel::otherRunsChanged);
}

BulkRenameModel::~BulkRenameModel()
{
    // What this page showed has been seen; a page built later shows only what came after. The page that owns
    // this model is being taken down: what the service answers must not reach it.
    const QSignalBlocker quiet(this);
    if (m_shownResult != 0)
        m_service.acknowledge(m_shownResult);
}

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
    // The names are changing under the run: the folder is listed once the run has ended.
    if (m_service.isRunning() || otherRunChanging(path)) {
        m_listingWaits = true;
        clearListing();
        return;
    }
    m_listingWaits = false;
    m_sourceFiles = RenameListing::names(path, &m_sourceIdentities);
    m_composedFiles.clear();
    m_composedFiles.reserve(m_sourceFiles.size());
    for (const QString &name : std::as_const(m_sourceFiles))
        m_composedFiles.append(RenameText::nfc(name));
    invalidatePreview();
    Q_EMIT filesChanged();
    Q_EMIT previewChanged();
}

const FileRun *BulkRenameModel::listingWaitsFor() const
{
    if (!m_listingWaits)
        return nullptr;
    if (m_service.isRunning())
        return &m_service.run();
    return m_sourceFolder ? otherRunChanging(*m_sourceFolder) : nullptr;
}

const FileRun *BulkRenameModel::otherRunChanging(const QString &folder) const
{
    const FileRun *run = RunTracker::shared().runChanging({folder});
    return run != &m_service.run() ? run : nullptr;
}

void BulkRenameModel::otherRunsChanged()
{
    // A refusal's line goes with the run that caused it.
    if (!m_refusedAction.isEmpty() && !refusal()) {
        m_refusedAction.clear();
        Q_EMIT runStateChanged();
    }
    if (!m_sourceFolder)
        return;
    // Another area's run changes the folder: its names are listed again once it has ended, unless the
    // program is quitting.
    if (otherRunChanging(*m_sourceFolder)) {
        m_folderChangedByOtherRun = true;
        return;
    }
    if (std::exchange(m_folderChangedByOtherRun, false) && !m_service.isRunning()
        && !RunTracker::shared().isStopping())
        loadFiles(*m_sourceFolder);
}

void BulkRenameModel::clearListing()
{
    m_sourceFiles.clear();
    m_sourceIdentities.clear();
    m_composedFiles.clear();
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
    if (m_showConfirm == shown || (shown && isRenaming()))
        return;
    m_showConfirm = shown;
    Q_EMIT runStateChanged();
}

bool BulkRenameModel::isRenaming() const
{
    return m_service.isRunning();
}

bool BulkRenameModel::performRename()
{
    if (!m_sourceFolder || isRenaming())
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
    m_showConfirm = false;
    if (!m_service.rename(*m_sourceFolder, pairs, m_calls)) {
        m_refusedAction = QStringLiteral("rename");
        Q_EMIT runStateChanged();
        return false;
    }
    return true;
}

bool BulkRenameModel::undoLastRename()
{
    if (m_service.undoLastRename(m_calls))
        return true;
    m_refusedAction = QStringLiteral("undo");
    Q_EMIT runStateChanged();
    return false;
}

std::optional<QString> BulkRenameModel::refusal() const
{
    const QString line = m_refusedAction.isEmpty() ? QString() : m_service.run().refusalLine(m_refusedAction);
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

std::optional<QString> BulkRenameModel::renameResult() const
{
    const std::optional<RenameService::Outcome> &outcome = m_service.outcome().value();
    return outcome ? std::optional<QString>(outcome->text) : std::nullopt;
}

bool BulkRenameModel::resultIsFailure() const
{
    const std::optional<RenameService::Outcome> &outcome = m_service.outcome().value();
    return outcome && outcome->failure;
}

void BulkRenameModel::clearResult()
{
    m_service.acknowledge(m_service.outcome().serial());
}

void BulkRenameModel::noteResultShown()
{
    if (m_service.outcome().isPending())
        m_shownResult = m_service.outcome().serial();
}

const QList<RenameRecordEntry> &BulkRenameModel::lastRenamePairs() const
{
    return m_service.lastRenamePairs();
}

const QString &BulkRenameModel::undoFolder() const
{
    return m_service.undoFolder();
}

void BulkRenameModel::finishRun()
{
    // Whichever page started it, and whichever folder the run worked in: the folder chosen now; not when a quit
    // stopped it, as the process ends next.
    if (m_sourceFolder && !RunTracker::shared().isStopping())
        loadFiles(*m_sourceFolder);
    Q_EMIT jobFinished();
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
        m_preview = RenamePreview::compute(m_rules, m_sourceFiles, m_composedFiles, m_excluded,
                                           RenameRule::dateText(today), m_sourceIdentities);
    }
    return *m_preview;
}

void BulkRenameModel::invalidatePreview()
{
    m_preview.reset();
}

#include "moc_BulkRenameModel.cpp"

