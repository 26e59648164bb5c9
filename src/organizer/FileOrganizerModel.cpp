#include "FileOrganizerModel.h"

#include "foundation/ClipboardText.h"
#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "foundation/TildePath.h"
#include "organizer/OrganizerPreview.h"
#include "organizer/OrganizerService.h"
#include "platform/JobPools.h"
#include "platform/KnownFolders.h"
#include "platform/MainThread.h"

#include <QSignalBlocker>

#include <utility>

FileOrganizerModel::FileOrganizerModel(QObject *parent)
    : FileOrganizerModel(OrganizerService::shared(), parent)
{
}

FileOrganizerModel::FileOrganizerModel(OrganizerService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    const KnownFolders folders = KnownFolders::fromEnvironment();
    m_home = folders.home();
    m_sourceDirectory = folders.userFolder(KnownFolders::UserFolder::Download);
    m_rules = OrganizerRule::defaultRules(folders);
    // A page built again during a run, or before its outcome was seen, shows the folder that run worked in:
    // its results and its undo are about that folder.
    if ((m_service.isRunning() || m_service.runOutcome().isPending() || m_service.undoMessage().isPending())
        && !m_service.runFolder().isEmpty())
        m_sourceDirectory = m_service.runFolder();
    // A page built again after an organize shows its results, as the page that started it was left.
    if (m_service.runOutcome().isPending()
        || (m_service.isRunning() && m_service.run().kind() == int(OrganizerService::RunKind::Organize)))
        m_isDryRun = false;
    connect(&m_service, &OrganizerService::stateChanged, this, &FileOrganizerModel::runStateChanged);
    connect(&m_service, &OrganizerService::runFinished, this, &FileOrganizerModel::finishRun);
    connect(&RunTracker::shared(), &RunTracker::changed, this, &FileOrganizerModel::otherRunsChanged);
}

FileOrganizerModel::~FileOrganizerModel()
{
    // What this page showed has been seen; a page built later shows only what came after. The page that owns
    // this model is being taken down: what the service answers must not reach it.
    const QSignalBlocker quiet(this);
    if (m_shownRunSerial != 0 || m_shownUndoSerial != 0)
        m_service.acknowledge(m_shownRunSerial, m_shownUndoSerial);
    if (m_previewStop)
        m_previewStop->store(true);
    JobPools::release(std::exchange(m_groups, {}));
}

bool FileOrganizerModel::isRunning() const
{
    return m_service.isRunning();
}

bool FileOrganizerModel::hasRun() const
{
    return m_service.runOutcome().isPending();
}

qint64 FileOrganizerModel::movedCount() const
{
    const auto &outcome = m_service.runOutcome().value();
    return outcome ? outcome->moved : 0;
}

QString FileOrganizerModel::movedText() const
{
    const auto &outcome = m_service.runOutcome().value();
    const QString moved = QStringLiteral("%1 moved").arg(movedCount());
    return outcome && outcome->gone > 0 ? moved + QStringLiteral(" \u00b7 ") + FileRun::goneDetail(outcome->gone)
                                        : moved;
}

QList<MovePair> FileOrganizerModel::lastMovePairs() const
{
    return m_service.lastMovePairs();
}

std::optional<QString> FileOrganizerModel::undoMessage() const
{
    return m_service.undoMessage().value();
}

std::optional<QString> FileOrganizerModel::runFailure() const
{
    const auto &outcome = m_service.runOutcome().value();
    if (!outcome || outcome->failure.isEmpty())
        return std::nullopt;
    return outcome->failure;
}

std::optional<QString> FileOrganizerModel::refusal() const
{
    const QString line = m_refusedAction.isEmpty() ? QString() : m_service.run().refusalLine(m_refusedAction);
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

const FileRun *FileOrganizerModel::previewWaitsFor() const
{
    if (m_service.isRunning())
        return &m_service.run();
    return m_previewWaits ? otherRunChangingSource() : nullptr;
}

const FileRun *FileOrganizerModel::otherRunChangingSource() const
{
    const FileRun *run = RunTracker::shared().runChanging({m_sourceDirectory});
    return run != &m_service.run() ? run : nullptr;
}

void FileOrganizerModel::noteOutcomesShown()
{
    // The serials shown: an outcome that comes after, while this page is hidden or on its way out, stays.
    if (m_service.runOutcome().isPending())
        m_shownRunSerial = m_service.runOutcome().serial();
    if (m_service.undoMessage().isPending())
        m_shownUndoSerial = m_service.undoMessage().serial();
}

void FileOrganizerModel::runPreview()
{
    // The folder is changing under the run: it is listed once the run has ended.
    if (m_service.isRunning() || otherRunChangingSource()) {
        m_previewWaits = true;
        Q_EMIT runStateChanged();
        return;
    }
    m_previewWaits = false;
    // Another folder's preview goes at once: nothing may be organized from it under this folder's name.
    if (m_sourceDirectory != m_previewedFolder && m_previewCount != 0) {
        JobPools::release(std::exchange(m_groups, {}));
        m_previewCount = 0;
        Q_EMIT previewChanged();
    }
    m_previewedFolder = m_sourceDirectory;
    m_nextPreviewAsked = true;
    const quint64 job = ++m_jobs;
    m_previewJob = job;
    m_sortJob = 0;
    // The preview under way goes: a folder of a million files is not read twice over at once.
    if (m_previewStop)
        m_previewStop->store(true);
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    m_previewStop = stop;
    const QPointer<FileOrganizerModel> self = MainThread::guard(this);
    JobPools::blocking().start([self, job, stop, folder = m_sourceDirectory, rules = m_rules, sort = m_previewSortBy] {
        const auto stopped = [stop] { return stop->load(); };
        QList<PreviewGroup> groups = OrganizerPreview::run(folder, rules, stopped);
        if (stopped())
            return;
        sortGroups(groups, sort);
        if (stopped())
            return;
        MainThread::post(self, [job, sort, groups = std::move(groups)](FileOrganizerModel *model) mutable {
            model->takePreview(job, sort, std::move(groups));
        });
    });
    Q_EMIT previewingChanged();
}

void FileOrganizerModel::takePreview(quint64 job, PreviewSort sortedBy, QList<PreviewGroup> groups)
{
    if (job != m_previewJob)
        return;
    m_previewJob = 0;
    m_previewStop.reset();
    // The old preview is let go of on a worker: freeing a million files takes a while.
    JobPools::release(std::exchange(m_groups, {}));
    m_groups = std::move(groups);
    m_previewCount = 0;
    for (const PreviewGroup &group : std::as_const(m_groups))
        m_previewCount += group.size();
    ++m_previewSerial;
    m_previewWasAsked = m_nextPreviewAsked;
    m_collapsedGroups.clear();
    Q_EMIT previewChanged();
    Q_EMIT previewingChanged();
    // Sorted by the order asked for when the job started: a sort asked for since is made now.
    if (sortedBy != m_previewSortBy)
        sortPreview();
    if (std::exchange(m_finishAfterPreview, false))
        Q_EMIT jobFinished();
}

void FileOrganizerModel::sortPreview()
{
    if (m_previewCount <= SortAtOnceLimit) {
        sortGroups(m_groups, m_previewSortBy);
        Q_EMIT previewSortChanged();
        return;
    }
    const quint64 job = ++m_jobs;
    m_sortJob = job;
    const QPointer<FileOrganizerModel> self = MainThread::guard(this);
    JobPools::blocking().start(
        [self, job, serial = m_previewSerial, groups = m_groups, sort = m_previewSortBy]() mutable {
            sortGroups(groups, sort);
            MainThread::post(self, [job, serial, groups = std::move(groups)](FileOrganizerModel *model) mutable {
                if (job != model->m_sortJob || serial != model->m_previewSerial)
                    return;
                model->m_sortJob = 0;
                model->m_groups = std::move(groups);
                Q_EMIT model->previewSortChanged();
                Q_EMIT model->previewingChanged();
            });
        });
    Q_EMIT previewingChanged();
}

void FileOrganizerModel::sortGroups(QList<PreviewGroup> &groups, PreviewSort sort)
{
    for (PreviewGroup &group : groups)
        OrganizerPreview::sortGroup(group, sort);
}

PreviewGroup FileOrganizerModel::group(const QUuid &ruleId) const
{
    for (const PreviewGroup &group : m_groups) {
        if (group.rule.id == ruleId)
            return group;
    }
    return {};
}

QList<OrganizeItem> FileOrganizerModel::previewResults() const
{
    return OrganizerPreview::items(m_groups, OrganizerPreview::places(m_groups));
}

QList<PreviewGroup> FileOrganizerModel::groupedPreview() const
{
    return m_groups;
}

void FileOrganizerModel::setSourceDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    m_sourceDirectory = path;
    Q_EMIT sourceDirectoryChanged();
    runPreview();
}

void FileOrganizerModel::setDestination(qsizetype index, const QString &path)
{
    if (path.isEmpty() || index < 0 || index >= m_rules.size())
        return;
    m_rules[index].destination = path;
    Q_EMIT rulesChanged();
    runPreview();
}

void FileOrganizerModel::changeGroupDestination(const QUuid &ruleId, const QString &path)
{
    setDestination(ruleIndex(ruleId), path);
}

qsizetype FileOrganizerModel::ruleIndex(const QUuid &ruleId) const
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (m_rules.at(i).id == ruleId)
            return i;
    }
    return -1;
}

void FileOrganizerModel::setRuleEnabled(qsizetype index, bool enabled)
{
    if (index < 0 || index >= m_rules.size() || m_rules.at(index).enabled == enabled)
        return;
    m_rules[index].enabled = enabled;
    Q_EMIT rulesChanged();
    if (m_previewCount != 0)
        runPreview();
}

void FileOrganizerModel::copyDestinationPath(const OrganizerRule &rule) const
{
    ClipboardText::copy(expandedPath(rule.destination));
}

QString FileOrganizerModel::expandedPath(const QString &path) const
{
    return TildePath::expand(path, m_home);
}

void FileOrganizerModel::setDryRun(bool dryRun)
{
    if (m_isDryRun == dryRun)
        return;
    m_isDryRun = dryRun;
    Q_EMIT runStateChanged();
}

void FileOrganizerModel::setPreviewSortBy(PreviewSort sort)
{
    if (m_previewSortBy == sort)
        return;
    m_previewSortBy = sort;
    // The groups come sorted with a preview under way; otherwise they are sorted again now, or on a worker.
    if (m_previewJob != 0)
        Q_EMIT previewSortChanged();
    else
        sortPreview();
}

qsizetype FileOrganizerModel::selectedCount() const
{
    if (m_excludedFileIDs.isEmpty())
        return m_previewCount;
    qsizetype selected = 0;
    for (const PreviewGroup &group : m_groups) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            if (isIncluded(group.fileId(i)))
                ++selected;
        }
    }
    return selected;
}

bool FileOrganizerModel::allGroupsCollapsed() const
{
    const qsizetype groups = m_groups.size();
    return groups != 0 && m_collapsedGroups.size() == groups;
}

void FileOrganizerModel::toggleGroupCollapsed(bool collapsed, const QUuid &ruleId)
{
    if (collapsed)
        m_collapsedGroups.remove(ruleId);
    else
        m_collapsedGroups.insert(ruleId);
    Q_EMIT collapsedGroupsChanged();
}

void FileOrganizerModel::toggleAllGroups(bool allCollapsed)
{
    m_collapsedGroups.clear();
    if (!allCollapsed) {
        for (const PreviewGroup &group : std::as_const(m_groups))
            m_collapsedGroups.insert(group.rule.id);
    }
    Q_EMIT collapsedGroupsChanged();
}

void FileOrganizerModel::setExcluded(const QList<QUuid> &ids, bool excluded)
{
    for (const QUuid &id : ids) {
        if (excluded)
            m_excludedFileIDs.insert(id);
        else
            m_excludedFileIDs.remove(id);
    }
    Q_EMIT exclusionsChanged();
}

void FileOrganizerModel::setGroupExcluded(const PreviewGroup &group, bool excluded)
{
    QList<QUuid> ids;
    ids.reserve(group.size());
    for (qsizetype i = 0; i < group.size(); ++i)
        ids.append(group.fileId(i));
    setExcluded(ids, excluded);
}

void FileOrganizerModel::includeGroup(const PreviewGroup &group)
{
    setGroupExcluded(group, false);
}

void FileOrganizerModel::excludeGroup(const PreviewGroup &group)
{
    setGroupExcluded(group, true);
}

void FileOrganizerModel::toggleFileExclusion(bool included, const QUuid &fileId)
{
    setExcluded({fileId}, included);
}

void FileOrganizerModel::includeFile(const QUuid &fileId)
{
    setExcluded({fileId}, false);
}

void FileOrganizerModel::excludeFile(const QUuid &fileId)
{
    setExcluded({fileId}, true);
}

void FileOrganizerModel::performMainAction()
{
    // The main button is unavailable while a run is in flight; a press that reaches here anyway starts nothing.
    if (isRunning())
        return;
    if (m_isDryRun)
        runPreview();
    else
        organize();
}

bool FileOrganizerModel::organize()
{
    // The preview is being made again: what the user saw is about to change.
    if (m_previewJob != 0)
        return false;
    const bool started = m_service.organize(m_sourceDirectory, m_groups, m_excludedFileIDs, selectedCount(), m_home);
    if (!started) {
        m_refusedAction = QStringLiteral("organize");
        Q_EMIT runStateChanged();
    }
    return started;
}

bool FileOrganizerModel::undoLastOrganize()
{
    const bool started = m_service.undoLastOrganize();
    if (!started) {
        m_refusedAction = QStringLiteral("undo");
        Q_EMIT runStateChanged();
    }
    return started;
}

void FileOrganizerModel::otherRunsChanged()
{
    // A refusal's line goes with the run that caused it.
    if (!m_refusedAction.isEmpty() && !refusal()) {
        m_refusedAction.clear();
        Q_EMIT runStateChanged();
    }
    // Another area's run changes the source folder: what the preview lists is listed again once it has
    // ended, unless the program is quitting.
    if (otherRunChangingSource()) {
        m_sourceChangedByOtherRun = true;
        return;
    }
    if (!std::exchange(m_sourceChangedByOtherRun, false) || m_service.isRunning() || RunTracker::shared().isStopping())
        return;
    if (m_previewWaits || m_previewCount != 0)
        runPreview();
}

void FileOrganizerModel::finishRun()
{
    // Whichever page started it: what is left in the folder is listed again; not when a quit stopped it, as the
    // process ends next and a listing would hold the Finishing note still.
    if (!RunTracker::shared().isStopping()) {
        runPreview();
        m_nextPreviewAsked = false;
    }
    // Once what is left in the folder has come.
    if (m_previewJob != 0)
        m_finishAfterPreview = true;
    else
        Q_EMIT jobFinished();
}

#include "moc_FileOrganizerModel.cpp"
