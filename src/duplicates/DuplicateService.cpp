/*
 * Runs duplicate scans and deletions and publishes their state on the GUI thread. runScan
 * snapshots the settings and hand marks into a DuplicateScanner::Request and runs the scanner on
 * the blocking-jobs pool. Observer callbacks are throttled there and posted back, and each post is
 * applied only while its generation is still the newest. The marking methods edit m_groups in
 * place and are refused while m_run moves copies. A deletion works on a copy of the groups in
 * moveMarked and records its outcome on the worker; applyDeletion then prunes the live groups, and
 * endDeletion starts a scan that waited.
 */
#include "DuplicateService.h"

#include "duplicates/DuplicateDeletionCheck.h"
#include "foundation/AppLog.h"
#include "foundation/DisplayName.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"
#include "foundation/RunTracker.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/KnownFolders.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// Integer variants are taken as they are, negative ones included. A string is parsed in base 10,
// so "2048" gives 2048 while "2k" or "" falls back to DefaultMinFileSize. Any other type, a double
// among them, also falls back to the default.
qint64 storedMinFileSize()
{
    const QVariant value = SettingsStore::instance().value(DuplicateService::MinFileSizeKey);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok, 10);
        return ok ? number : DuplicateService::DefaultMinFileSize;
    }
    default:
        return DuplicateService::DefaultMinFileSize;
    }
}

// Lets through the first call and then at most one call per interval.
class PublishThrottle
{
public:
    // The first call finds the timer invalid and lets the call through. Each call that passes
    // restarts the timer, so the interval counts from the last call let through. With calls at 0,
    // 40 and 120 ms the results are true, false, true.
    bool due()
    {
        if (m_timer.isValid() && m_timer.elapsed() < DuplicateService::PublishIntervalMs)
            return false;
        m_timer.start();
        return true;
    }

private:
    QElapsedTimer m_timer;
};

// Sums each group's extraCopies; this is the value behind duplicateCopyCount and the sidebar
// badge.
int copiesBeyondFirst(const QList<DuplicateFileGroup> &groups)
{
    int count = 0;
    for (const DuplicateFileGroup &group : groups)
        count += int(group.extraCopies());
    return count;
}

} // namespace

// Heap-allocated and never deleted, so the destructor never runs for this instance. The
// function-local static is initialised once, even with concurrent first calls.
DuplicateService &DuplicateService::shared()
{
    static DuplicateService *const service = new DuplicateService;
    return *service;
}

// The cancel flag exists from the start, so cancelScan before any scan stores into a flag that no
// worker reads.
DuplicateService::DuplicateService(QObject *parent)
    : QObject(parent)
    , m_scanPaths{homePath()}
    , m_ignorePaths(defaultIgnorePaths())
    , m_minFileSize(storedMinFileSize())
    , m_cancelRequested(std::make_shared<std::atomic<bool>>(false))
{
    // Whoever writes the setting (the Settings sheet, a reset) moves the service's minimum with it.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        // Only the minimum-size key matters. It is re-read through storedMinFileSize so a string
        // setting is parsed the same way, and a signal goes out only when the number differs.
        // After setMinFileSize writes its own value, a stored value that reads back as the same
        // number emits nothing a second time.
        if (key != MinFileSizeKey)
            return;
        const qint64 stored = storedMinFileSize();
        if (stored != m_minFileSize) {
            m_minFileSize = stored;
            Q_EMIT minFileSizeChanged(stored);
        }
    });
    // Forwards the run's running state as isDeletingChanged, and hands the run's end to
    // endDeletion, which publishes the outcome and starts a waiting scan.
    connect(&m_run, &FileRun::runningChanged, this, &DuplicateService::isDeletingChanged);
    connect(&m_run, &FileRun::ended, this, &DuplicateService::endDeletion);
}

// Tells a worker still scanning to stop at its next check; its posts go through the QPointer guard
// rather than this pointer.
DuplicateService::~DuplicateService()
{
    m_cancelRequested->store(true);
}

QString DuplicateService::homePath()
{
    return LocalFiles::homePath();
}

QStringList DuplicateService::defaultIgnorePaths()
{
    // The app-data folders and the Trash hold the program's and the desktop's own copies.
    const KnownFolders folders = KnownFolders::fromEnvironment();
    QStringList rules = folders.appDataFolders();
    rules.append(folders.homeTrash());
    // A home of "/" becomes empty, so the rule reads "/DerivedData" and not "//DerivedData". The
    // absolute path rules come first, then bare names such as ".git" that match anywhere.
    const QString home = folders.home() == QLatin1String("/") ? QString() : folders.home();
    rules.append({home + QStringLiteral("/DerivedData"), QStringLiteral("node_modules"), QStringLiteral(".git"),
                  QStringLiteral("DerivedData"), QStringLiteral(".build"), QStringLiteral("__pycache__")});
    return rules;
}

// Like setIgnorePaths, this signals only a real change and affects only the next scan's snapshot.
void DuplicateService::setScanPaths(const QStringList &paths)
{
    if (paths == m_scanPaths)
        return;
    m_scanPaths = paths;
    Q_EMIT scanPathsChanged();
}

void DuplicateService::setIgnorePaths(const QStringList &rules)
{
    if (rules == m_ignorePaths)
        return;
    m_ignorePaths = rules;
    Q_EMIT ignorePathsChanged();
}

// Emits only on change but always writes the setting, so an unchanged value is still stored.
void DuplicateService::setMinFileSize(qint64 bytes)
{
    if (bytes != m_minFileSize) {
        m_minFileSize = bytes;
        Q_EMIT minFileSizeChanged(bytes);
    }
    SettingsStore::instance().setInt64(MinFileSizeKey, m_minFileSize);
}

// m_scanWaits is a single flag, so repeated calls during a deletion collapse into one scan that
// endDeletion starts. Meanwhile isScanning is already true, which also makes startDeletion refuse.
void DuplicateService::startScan()
{
    // The copies being moved are still listed and their deletion is applied to these groups: the scan
    // starts once it has ended, and the groups stay as they are meanwhile.
    if (m_run.isRunning()) {
        m_scanWaits = true;
        setScanning(true);
        setProgress(0.0);
        setCurrentPath(WaitingText);
        return;
    }
    runScan();
}

void DuplicateService::runScan()
{
    // Cleared first because endDeletion enters here with the flag set, and cancelScan must not
    // treat a started scan as still waiting.
    m_scanWaits = false;
    // The answer only decides whether the page explains missing folders; the scan runs either way.
    FDAService &access = FDAService::shared();
    if (access.hasFullDiskAccess())
        access.clearDenied(AccessContext);
    else
        access.markDenied(AccessContext);

    // A scan still running is superseded: its flag stops it, its generation silences it.
    m_cancelRequested->store(true);
    // The old worker holds its own shared_ptr to the old flag, so it still sees true after this
    // member points at a fresh flag.
    m_cancelRequested = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++m_generation;

    setScanning(true);
    setProgress(0.0);
    // Clears the previous results before any new ones arrive. setGroups emits nothing if they were
    // already empty.
    setGroups({});
    setCurrentPath({});
    setHashFailureCount(0);

    // The request is a copy captured by value, so setters called during the scan change only the
    // next one.
    DuplicateScanner::Request request;
    request.roots = m_scanPaths;
    request.ignorePaths = m_ignorePaths;
    request.minFileSize = m_minFileSize;
    request.markedPaths = m_markedForDeletion;

    const QPointer<DuplicateService> guard = MainThread::guard(this);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancelRequested;
    // Copied so that setScanStepHook during a scan leaves this scan's hook as it was.
    const std::function<void(ScanStep)> hook = m_scanStepHook;
    JobPools::blocking().start([guard, generation, request, cancel, hook] {
        // Every change goes through here, so a superseded scan publishes nothing more.
        const auto publish = [guard, generation](auto change) {
            MainThread::post(guard, [generation, change](DuplicateService *service) {
                if (service->m_generation == generation)
                    change(service);
            });
        };

        // Two separate throttles, so a burst of folder updates never uses up the interval that
        // progress updates need. Both live on this worker's stack, and the observer's reference
        // captures stay valid because run returns before they go.
        PublishThrottle folderThrottle;
        PublishThrottle progressThrottle;
        DuplicateScanner::Observer observer;
        // The folder bytes are decoded only when a post is due, not for every folder entered.
        observer.folderEntered = [&](const QByteArray &folder) {
            if (hook)
                hook(ScanStep::FolderEntered);
            if (folderThrottle.due()) {
                publish(
                    [path = FileName::decode(folder)](DuplicateService *service) { service->setCurrentPath(path); });
            }
        };
        observer.hashingStarted = [&] {
            if (hook)
                hook(ScanStep::HashingStarted);
            publish([](DuplicateService *service) {
                // The walk is shown as the first 40 percent and hashing as the remaining 60
                // percent.
                service->setProgress(0.4);
                service->setCurrentPath(HashingText);
            });
        };
        observer.bucketsDone = [&](int done, int total) {
            if (hook)
                hook(ScanStep::BucketSettled);
            // done == total always passes, so the throttle never drops the final value of 1.0.
            // With 3 of 10 buckets settled, 0.4 + 0.6 * 3 / 10 gives 0.58; 0.6 * done is a double,
            // so the division is not integer division.
            if (done == total || progressThrottle.due()) {
                publish([progress = 0.4 + 0.6 * done / total](DuplicateService *service) {
                    service->setProgress(progress);
                });
            }
        };

        const DuplicateScanner::Result result = DuplicateScanner::run(request, *cancel, observer);
        // A walk cancelled early has found no groups, and runScan already cleared the old ones, so
        // only the progress fields are reset. A cancel during hashing falls through to finishScan
        // with the groups hashed so far.
        if (result.ending == DuplicateScanner::Ending::CancelledDuringWalk) {
            publish([](DuplicateService *service) { service->resetScanState(); });
            return;
        }
        publish([result](DuplicateService *service) { service->finishScan(result); });
    });
}

void DuplicateService::cancelScan()
{
    // A waiting scan has no worker and no flag of its own, so it is just dropped. Otherwise the
    // current flag is set; after a finished scan nothing reads it, and the next runScan replaces
    // it.
    if (m_scanWaits) {
        m_scanWaits = false;
        resetScanState();
        return;
    }
    m_cancelRequested->store(true);
}

void DuplicateService::finishScan(const DuplicateScanner::Result &result)
{
    // A scan cancelled during hashing still shows its partial groups, but with progress 0 and
    // CancelledText instead of 1.0 and an empty path.
    const bool cancelled = result.ending == DuplicateScanner::Ending::CancelledDuringHashing;
    setGroups(result.groups);
    setScanning(false);
    setProgress(cancelled ? 0.0 : 1.0);
    setCurrentPath(cancelled ? QString(CancelledText) : QString());
    setHashFailureCount(result.hashFailureCount);
}

// Groups and the hash failure count are left as they are.
void DuplicateService::resetScanState()
{
    setScanning(false);
    setProgress(0.0);
    setCurrentPath({});
}

void DuplicateService::setGroups(const QList<DuplicateFileGroup> &groups)
{
    const bool wasEmpty = m_groups.isEmpty();
    m_groups = groups;
    // Only an empty-to-empty change is silent; replacing a non-empty list with an equal one still
    // emits groupsChanged.
    if (!(wasEmpty && groups.isEmpty()))
        Q_EMIT groupsChanged();
    const int copies = copiesBeyondFirst(m_groups);
    if (copies != m_duplicateCopyCount) {
        m_duplicateCopyCount = copies;
        Q_EMIT duplicateCopyCountChanged(copies);
    }
}

void DuplicateService::setScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged(scanning);
}

void DuplicateService::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged(progress);
}

void DuplicateService::setCurrentPath(const QString &path)
{
    if (path == m_currentPath)
        return;
    m_currentPath = path;
    Q_EMIT currentPathChanged(path);
}

void DuplicateService::setHashFailureCount(int count)
{
    if (count == m_hashFailureCount)
        return;
    m_hashFailureCount = count;
    Q_EMIT hashFailureCountChanged(count);
}

void DuplicateService::keepBy(DuplicateFileGroup &group, Rule rule)
{
    if (group.files.isEmpty())
        return;
    // At the file system's full precision: the same millisecond is not the same time. Only the copies in the scan
    // folders take part; those outside them stay as they are kept.
    const auto when = [](const DuplicateFileEntry &file) { return std::pair(file.modified, file.modifiedNanoseconds); };
    std::optional<std::pair<QDateTime, qint32>> picked;
    for (const DuplicateFileEntry &file : std::as_const(group.files)) {
        // Every inside copy whose time equals the picked one is kept, so tied copies all stay. If
        // every copy is outside, picked stays empty, the equality never holds, and all are kept
        // through outside.
        if (!file.outside && (!picked || (rule == Rule::Newest ? when(file) > *picked : when(file) < *picked)))
            picked = when(file);
    }
    for (DuplicateFileEntry &file : group.files)
        file.keep = file.outside || when(file) == picked;
}

void DuplicateService::keepNewest(const QUuid &groupId)
{
    // Marking is refused while a deletion runs, because applyDeletion later rewrites m_groups from
    // the outcome. Only the first group with the id is changed, and hand marks are not touched.
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups) {
        if (group.id == groupId) {
            keepBy(group, Rule::Newest);
            Q_EMIT groupsChanged();
            return;
        }
    }
}

void DuplicateService::keepOldest(const QUuid &groupId)
{
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups) {
        if (group.id == groupId) {
            keepBy(group, Rule::Oldest);
            Q_EMIT groupsChanged();
            return;
        }
    }
}

void DuplicateService::selectAllDuplicates()
{
    if (m_run.isRunning())
        return;
    // What counts as "first" is up to markAllButFirst; this loop only applies it to every group.
    for (DuplicateFileGroup &group : m_groups)
        group.markAllButFirst();
    if (!m_groups.isEmpty())
        Q_EMIT groupsChanged();
}

void DuplicateService::selectNone()
{
    // Keeps every copy, outside ones included, but leaves the hand marks in m_markedForDeletion as
    // they are.
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups) {
        for (DuplicateFileEntry &file : group.files)
            file.keep = true;
    }
    if (!m_groups.isEmpty())
        Q_EMIT groupsChanged();
}

void DuplicateService::keepNewestInAllGroups()
{
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups)
        keepBy(group, Rule::Newest);
    if (!m_groups.isEmpty())
        Q_EMIT groupsChanged();
}

void DuplicateService::keepOldestInAllGroups()
{
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups)
        keepBy(group, Rule::Oldest);
    if (!m_groups.isEmpty())
        Q_EMIT groupsChanged();
}

void DuplicateService::toggleKeep(const QUuid &groupId, const QUuid &fileId)
{
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups) {
        if (group.id != groupId)
            continue;
        for (DuplicateFileEntry &file : group.files) {
            if (file.id != fileId)
                continue;
            // Of the marking methods, only this one edits m_markedForDeletion. A copy unmarked by
            // hand leaves the set and a marked one joins it, and the set feeds the next scan's
            // markedPaths.
            file.keep = !file.keep;
            Q_EMIT groupsChanged();
            if (file.keep)
                m_markedForDeletion.remove(file.path);
            else
                m_markedForDeletion.insert(file.path);
            Q_EMIT markedForDeletionChanged();
            return;
        }
        // The search stops at the first group with the id even when the file id is not in it.
        return;
    }
}

void DuplicateService::keepOnlyThis(const QUuid &groupId, const QUuid &fileId)
{
    if (m_run.isRunning())
        return;
    for (DuplicateFileGroup &group : m_groups) {
        if (group.id != groupId)
            continue;
        // The id is checked first so that an unknown file leaves the group unchanged instead of
        // marking every inside copy.
        const bool known = std::any_of(group.files.cbegin(), group.files.cend(),
                                       [&fileId](const DuplicateFileEntry &file) { return file.id == fileId; });
        if (!known)
            return;
        // Keeping one copy marks the others in the scan folders, as marking by rule does.
        for (DuplicateFileEntry &file : group.files)
            file.keep = file.id == fileId || file.outside;
        Q_EMIT groupsChanged();
        return;
    }
}

int DuplicateService::markedCount(const QList<QUuid> &groupIds) const
{
    // The set drops repeated ids, and ids of groups that no longer exist are skipped.
    const QSet<QUuid> wanted(groupIds.cbegin(), groupIds.cend());
    int count = 0;
    for (const DuplicateFileGroup &group : m_groups) {
        if (!wanted.contains(group.id))
            continue;
        for (const DuplicateFileEntry &file : group.files)
            count += file.keep ? 0 : 1;
    }
    return count;
}

qint64 DuplicateService::markedBytes(const QList<QUuid> &groupIds) const
{
    const QSet<QUuid> wanted(groupIds.cbegin(), groupIds.cend());
    qint64 bytes = 0;
    for (const DuplicateFileGroup &group : m_groups) {
        if (!wanted.contains(group.id))
            continue;
        for (const DuplicateFileEntry &file : group.files)
            bytes += file.keep ? 0 : file.freeableBytes();
    }
    return bytes;
}

// Example: a group with every copy marked adds all its marked copies to heldBack and none to
// count. A group keeping one of three copies adds 2 to count. markedCount counts both cases.
DuplicateService::Movable DuplicateService::movable(const QList<QUuid> &groupIds) const
{
    const QSet<QUuid> wanted(groupIds.cbegin(), groupIds.cend());
    Movable movable;
    for (const DuplicateFileGroup &group : m_groups) {
        if (!wanted.contains(group.id))
            continue;
        const bool keepsOne = std::any_of(group.files.cbegin(), group.files.cend(),
                                          [](const DuplicateFileEntry &file) { return file.keep; });
        for (const DuplicateFileEntry &file : group.files) {
            if (file.keep)
                continue;
            if (!keepsOne) {
                ++movable.heldBack;
                continue;
            }
            ++movable.count;
            movable.bytes += file.freeableBytes();
        }
    }
    return movable;
}

QList<QUuid> DuplicateService::groupIds() const
{
    QList<QUuid> ids;
    // The ids come in m_groups order, which is the scanner's order of largest wasted bytes first.
    ids.reserve(m_groups.size());
    for (const DuplicateFileGroup &group : m_groups)
        ids.append(group.id);
    return ids;
}

DuplicateService::Deletion DuplicateService::moveMarked(const QList<DuplicateFileGroup> &groups,
                                                        const QList<QUuid> &groupIds, RunControl &control)
{
    // Runs on the worker over a copy of the groups; done counts the copies tried so far and feeds
    // control's progress.
    const QSet<QUuid> wanted(groupIds.cbegin(), groupIds.cend());
    Deletion deletion;
    qint64 done = 0;
    // Should a library end the process on this worker in the middle of the run, what moved until then is recorded:
    // every copy not tried yet, the one in progress among them, counts as left as it was.
    control.setExitRecord([&deletion, &control] {
        Deletion sofar = deletion;
        sofar.leftCount = std::max<qint64>(0, control.total() - control.done());
        record(sofar);
    });
    for (const DuplicateFileGroup &group : groups) {
        if (!wanted.contains(group.id))
            continue;
        bool tried = false;
        for (const DuplicateFileEntry &file : group.files) {
            if (file.keep)
                continue;
            // Between two copies: the one before has moved or stayed whole, this one is not touched.
            if (control.stopRequested()) {
                ++deletion.leftCount;
                continue;
            }
            tried = true;
            // The done value is set before the attempt, so the copy in progress does not count as
            // done yet.
            control.setDone(done++);
            // Right before the move: a copy edited since the scan, or one whose group keeps no
            // unchanged copy, stays where it is.
            const DuplicateDeletionCheck::Verdict verdict = DuplicateDeletionCheck::check(group, file);
            // An outdated copy is noted even when it is also gone or refused, so it leaves its
            // group either way.
            if (verdict.outdated)
                deletion.outdatedFileIds.append(file.id);
            // Removed by someone else since the scan: what the user asked for is done, but nothing went to the Trash
            // and nothing was freed here.
            if (verdict.gone) {
                ++deletion.goneCount;
                continue;
            }
            if (!verdict.mayMove) {
                deletion.failureLines.append(verdict.failureLine);
                deletion.causes.add(verdict.error);
                deletion.refusals.add(verdict.refusal);
                continue;
            }
            // The move is given the identity the scan saw, so a path whose file changed after the
            // check can still be refused.
            const ItemIdentity scanned = DuplicateDeletionCheck::scannedIdentity(file, group.size);
            bool gone = false;
            if (const std::optional<FileError> error =
                    FileSystemService::shared().moveToTrash(file.path, scanned, &gone)) {
                deletion.failureLines.append(file.path + QStringLiteral(": ") + error->message);
                deletion.causes.add(*error, file.path);
                // Replaced between the check and the move: its row would stand for nothing.
                if (DuplicateDeletionCheck::isOutdated(file, group.size)) {
                    deletion.outdatedFileIds.append(file.id);
                    deletion.refusals.add(DuplicateDeletionCheck::Refusal::Changed);
                }
                continue;
            }
            // Gone at the moment of the move: counted like a copy already gone, and dropped from
            // its group.
            if (gone) {
                deletion.outdatedFileIds.append(file.id);
                ++deletion.goneCount;
                continue;
            }
            // What it held right before it went, as the check saw it.
            deletion.freedBytes += DuplicateDeletionCheck::freeableBytes(verdict.status);
            deletion.movedPaths.append(file.path);
        }
        // The group is shown again from what is left: a kept copy gone or changed meanwhile is no copy any more.
        if (!tried)
            continue;
        for (const DuplicateFileEntry &file : group.files) {
            if (file.keep && DuplicateDeletionCheck::isOutdated(file, group.size))
                deletion.outdatedFileIds.append(file.id);
        }
    }
    control.setExitRecord({});
    // Sets the final count after the last copy has been tried, which the loop's pre-attempt
    // updates never reach.
    control.setDone(done);
    return deletion;
}

bool DuplicateService::startDeletion(const QList<QUuid> &groupIds)
{
    // Refused during a scan too, including a waiting one, since isScanning is already true then.
    if (m_run.isRunning() || m_isScanning)
        return false;
    // The folders holding the marked copies change: no other run may move those copies meanwhile.
    const QSet<QUuid> wanted(groupIds.cbegin(), groupIds.cend());
    QStringList folders;
    for (const DuplicateFileGroup &group : std::as_const(m_groups)) {
        if (!wanted.contains(group.id))
            continue;
        for (const DuplicateFileEntry &file : group.files) {
            // The parent folder of each marked copy is listed; the same folder may appear more
            // than once. Copies in groups that keep none are included, like the markedCount total.
            if (!file.keep)
                folders.append(QFileInfo(file.path).path());
        }
    }
    // The finish runs only while the run, a member of this service, exists. What was done is recorded on the
    // worker, so a quit that waits for the run's end finds the entry written first.
    return m_run.start(
        0, QStringLiteral("Moving duplicate copies to the Trash"), markedCount(groupIds),
        [this, groups = m_groups, groupIds](RunControl &control) -> FileRun::Finish {
            // The worker gets a copy of m_groups taken here, so later edits on the GUI thread
            // never reach it. The returned finish first prunes the groups, then stores the
            // outcome, before endDeletion emits.
            Deletion deletion = moveMarked(groups, groupIds, control);
            record(deletion);
            return [this, deletion] {
                applyDeletion(deletion);
                m_lastDeletion = deletion;
                m_deletionOutcome.set(deletion);
            };
        },
        folders);
}

void DuplicateService::acknowledgeDeletion(quint64 serial)
{
    // A signal goes out only when the acknowledgement actually removed the pending outcome.
    if (m_deletionOutcome.acknowledge(serial))
        Q_EMIT deletionOutcomeChanged();
}

void DuplicateService::endDeletion()
{
    Q_EMIT deletionOutcomeChanged();
    // m_lastDeletion is set by the finish of each deletion that reached it.
    if (m_lastDeletion)
        Q_EMIT deletionFinished(*m_lastDeletion);
    // A quit stopped the deletion: nothing is scanned on the way out.
    if (m_scanWaits && !RunTracker::shared().isStopping())
        runScan();
}

void DuplicateService::applyDeletion(const Deletion &deletion)
{
    // Moved copies are matched by path across every group, outdated ones by file id.
    const QSet<QString> moved(deletion.movedPaths.cbegin(), deletion.movedPaths.cend());
    const QSet<QUuid> outdated(deletion.outdatedFileIds.cbegin(), deletion.outdatedFileIds.cend());
    if (moved.isEmpty() && outdated.isEmpty())
        return;
    QSet<QString> forgotten = moved;
    QList<DuplicateFileGroup> remaining;
    for (DuplicateFileGroup group : std::as_const(m_groups)) {
        group.files.removeIf([&](const DuplicateFileEntry &file) {
            if (!moved.contains(file.path) && !outdated.contains(file.id))
                return false;
            forgotten.insert(file.path);
            return true;
        });
        // A group left with one file or none is no longer a duplicate group and goes. Example:
        // from {A kept, B marked, C marked}, if B moved and C failed unchanged, {A, C} stays with
        // C still marked; if both moved, the group goes.
        if (group.files.size() >= 2)
            remaining.append(std::move(group));
    }
    setGroups(remaining);
    // A hand mark meant the file the scan read; whatever comes to that path later starts unmarked.
    const qsizetype before = m_markedForDeletion.size();
    m_markedForDeletion.subtract(forgotten);
    if (m_markedForDeletion.size() != before)
        Q_EMIT markedForDeletionChanged();
}

void DuplicateService::record(Deletion &deletion)
{
    const qsizetype movedCount = deletion.movedPaths.size();
    // failedCount counts every failure line, though the report text lists at most
    // ReportedFailureLimit of them. With 8 failures the text says 8 failed and lists the first 5,
    // each in its one-line display form.
    const qsizetype failedCount = deletion.failureLines.size();
    // The report is read, a failure a line: each path in its one-line display form.
    QStringList reportedLines = deletion.failureLines.mid(0, ReportedFailureLimit);
    for (QString &line : reportedLines)
        line = DisplayName::of(line);
    const QString reported = reportedLines.join(u'\n');
    if (!deletion.success()) {
        deletion.errorText = QStringLiteral("Freed %1 bytes but %2 files failed to delete:\n%3")
                                 .arg(deletion.freedBytes)
                                 .arg(failedCount)
                                 .arg(reported);
    }

    if (deletion.goneCount > 0)
        AppLog::duplicates().info(
            QStringLiteral("%1 marked duplicate files were already gone").arg(deletion.goneCount));
    AppLog::duplicates().info(QStringLiteral("Deleted %1 duplicate files (%2 bytes); %3 failures")
                                  .arg(movedCount)
                                  .arg(deletion.freedBytes)
                                  .arg(failedCount));
    if (deletion.leftCount > 0)
        AppLog::duplicates().info(
            QStringLiteral("Stopped: %1 marked duplicate files left as they were").arg(deletion.leftCount));

    // movedCount of 1 gives "file" and any other count "files"; the failure title names both
    // counts.
    const QString title = deletion.success()
        ? QStringLiteral("Removed %1 duplicate file%2").arg(movedCount).arg(movedCount == 1 ? "" : "s")
        : QStringLiteral("Removed %1 duplicates \u00b7 %2 failed").arg(movedCount).arg(failedCount);
    QStringList details;
    if (!deletion.success()) {
        if (const QString cause = deletion.causes.sentence(FailureCauses::Target::Trash); !cause.isEmpty())
            details.append(cause);
        details.append(reported);
    }
    // The gone and stopped lines are added even to a success title, so the history entry explains
    // copies that did not move.
    if (deletion.goneCount > 0)
        details.append(FileRun::goneDetail(deletion.goneCount) + u'.');
    if (deletion.leftCount > 0)
        details.append(FileRun::stoppedDetail(deletion.leftCount));
    // A success only when every marked copy moved: a deletion a quit stopped left some where they were.
    HistoryService::shared().record(
        HistoryEntry::make(HistoryEntry::Kind::DuplicateDelete, title, deletion.movedPaths.mid(0, HistoryPathLimit),
                           deletion.freedBytes, deletion.success() && deletion.leftCount == 0,
                           details.isEmpty() ? std::nullopt : std::optional<QString>(details.join(u'\n'))));
}

#include "moc_DuplicateService.cpp"
