#include "DiskService.h"

#include "foundation/AnalyzerTrashRun.h"
#include "foundation/FDAService.h"
#include "foundation/FileEntryTree.h"
#include "foundation/FileSystemService.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "foundation/StorageMeasure.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace {

std::atomic<const DiskService::SizeProbe *> s_sizeProbe{nullptr};

// Bytes as `du -sk` gives them, except that a folder with no entries measures 0: nothing in it can be freed, and an
// empty Trash or Music folder should not read "4.0 KB".
qint64 shownBytes(const SizeWalk::Totals &totals)
{
    return totals.isEmptyFolder() ? 0 : totals.kibibyteBytes();
}

// The storage breakdown's rows are parts of one disk's used space: what is mounted below a folder is not. Every other
// size is the whole item's, as `du -s` gives it.
SizeWalk::Mounts mountsFor(DiskService::ProbeContext context)
{
    return context == DiskService::ProbeContext::Storage ? SizeWalk::Mounts::Stop : SizeWalk::Mounts::Cross;
}

} // namespace

DiskService::DiskService(QObject *parent)
    : QObject(parent)
    , m_folders(KnownFolders::fromEnvironment())
    , m_softwareFolders(m_folders.installedSoftwareFolders())
    , m_applicationsRoot(QStringLiteral("/Applications"))
    , m_analyzerScanPath(m_folders.home())
    , m_ownFiles{HistoryFiles(HistoryService::defaultFolder()).reservePath()}
{
}

DiskService::~DiskService() = default;

DiskService &DiskService::shared()
{
    static DiskService *service = [] {
        auto *created = new DiskService;
        // Workers may be first to ask (a tree scan's probe); the service still belongs to the GUI thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *service;
}

void DiskService::setAnalyzerScanPath(const QString &path)
{
    if (m_analyzerScanPath == path)
        return;
    m_analyzerScanPath = path;
    Q_EMIT analyzerChanged();
}

qint64 DiskService::cacheLifetimeSeconds()
{
    const qint64 minutes = SettingsStore::instance().int64Value(QString::fromLatin1(CacheLifetimeKey));
    if (minutes < 1)
        return 60 * DefaultCacheLifetimeMinutes;
    return 60 * std::min(minutes, MaxCacheLifetimeMinutes);
}

bool DiskService::isFresh(const std::optional<QDateTime> &stamp) const
{
    return stamp && stamp->msecsTo(now()) < cacheLifetimeSeconds() * 1000;
}

void DiskService::refreshStorageBreakdown(bool force)
{
    if (m_isScanningStorage || (!force && !wouldRefreshStorageBreakdown()))
        return;
    startStorageBreakdown(BreakdownStamp::Set);
}

bool DiskService::wouldRefreshStorageBreakdown() const
{
    return !m_isScanningStorage && !(isFresh(m_lastBreakdownScan) && !m_cachedCategories.isEmpty());
}

void DiskService::rescanStorageBreakdown()
{
    if (m_isScanningStorage)
        return;
    startStorageBreakdown(BreakdownStamp::Keep);
}

void DiskService::startStorageBreakdown(BreakdownStamp stamp)
{
    const quint64 job = ProcessRegistry::newJobToken();
    m_storageJob = job;
    m_isScanningStorage = true;
    Q_EMIT storageBreakdownChanged();

    const QPointer<DiskService> self = MainThread::guard(this);
    // The worker only reads what was set before it started: the paths and, through duSize, the probe.
    const QList<QStringList> folders = storageFolders();
    const QString home = homePath();
    const QStringList ownFiles = m_ownFiles;
    // Its walk of the installed software is most of the start's work: it runs below the window, on a few threads.
    JobPools::startInBackground([self, folders, home, ownFiles, job, stamp] {
        const QList<StorageCategory> rows = StorageMeasure::breakdown(folders, home, ownFiles, job);
        MainThread::post(self, [rows, job, stamp](DiskService *service) {
            // A stopped breakdown counted its terminated folder as 0: never publish that as a fresh result.
            if (service->m_storageJob != job)
                return;
            service->m_storageJob = 0;
            service->m_cachedCategories = rows;
            if (stamp == BreakdownStamp::Set)
                service->m_lastBreakdownScan = service->now();
            service->m_isScanningStorage = false;
            Q_EMIT service->storageBreakdownChanged();
        });
    });
}

void DiskService::refreshLargestDirectories(bool force)
{
    if (m_isScanningLargestDirs || (!force && !wouldRefreshLargestDirectories()))
        return;
    startLargestDirectories();
}

bool DiskService::wouldRefreshLargestDirectories() const
{
    // The list has no time stamp of its own: the breakdown's says whether it is fresh.
    return !m_isScanningLargestDirs && !(isFresh(m_lastBreakdownScan) && !m_cachedLargeDirs.isEmpty());
}

void DiskService::rescanLargestDirectories()
{
    if (m_isScanningLargestDirs)
        return;
    startLargestDirectories();
}

void DiskService::startLargestDirectories()
{
    const quint64 job = ProcessRegistry::newJobToken();
    m_largestDirsJob = job;
    m_isScanningLargestDirs = true;
    Q_EMIT largestDirectoriesChanged();

    const QPointer<DiskService> self = MainThread::guard(this);
    const QStringList roots = largestDirRoots();
    JobPools::blocking().start([self, roots, job] {
        const QList<LargeDirectory> found = StorageMeasure::largest(roots, job);
        MainThread::post(self, [found, job](DiskService *service) {
            if (service->m_largestDirsJob != job)
                return;
            service->m_largestDirsJob = 0;
            service->m_cachedLargeDirs = found;
            service->m_hasPublishedLargeDirs = true;
            service->m_isScanningLargestDirs = false;
            Q_EMIT service->largestDirectoriesChanged();
        });
    });
}

void DiskService::cancelStorageBreakdown()
{
    if (m_storageJob != 0)
        cancelProbes(ProbeContext::Storage, m_storageJob);
    m_storageJob = 0;
    if (m_isScanningStorage) {
        m_isScanningStorage = false;
        Q_EMIT storageBreakdownChanged();
    }
    if (m_isScanningAnalyzer)
        cancelAnalyzerScan();
}

void DiskService::cancelLargestDirectories()
{
    if (m_largestDirsJob != 0)
        cancelProbes(ProbeContext::LargestDirs, m_largestDirsJob);
    m_largestDirsJob = 0;
    if (m_isScanningLargestDirs) {
        m_isScanningLargestDirs = false;
        Q_EMIT largestDirectoriesChanged();
    }
    if (m_isScanningAnalyzer)
        cancelAnalyzerScan();
}

void DiskService::scanAnalyzer(const QString &path, bool force)
{
    // A stopped scan's partial tree is never reused: the next request measures again.
    if (!force && m_analyzerLastScannedPath == path && m_analyzerRoot && !m_analyzerRoot->isPartial
        && isFresh(m_lastAnalyzerScan))
        return;
    if (isTrashingAnalyzerItem()) {
        // It would measure the item on its way to the Trash: it runs after the move, once, for the newest request.
        m_waitingScanForced = force || (m_waitingScanForced && m_waitingScanPath == path);
        m_waitingScanPath = path;
        m_isScanningAnalyzer = true;
        m_analyzerScanPath = path;
        Q_EMIT analyzerChanged();
        return;
    }
    if (m_isScanningAnalyzer) {
        // The running scan already answers a request for its own folder.
        if (path == m_analyzerJobPath)
            return;
        // Another folder supersedes it: its probes end, and its tree is dropped by generation.
        if (m_analyzerJob != 0)
            cancelProbes(ProbeContext::Generic, m_analyzerJob);
    }

    // A scan without access still runs and counts what it can read; the page's banner explains the gap.
    FDAService &access = m_accessService ? *m_accessService : FDAService::shared();
    const QString accessContext = QString::fromLatin1(AnalyzerAccessContext);
    if (access.hasFullDiskAccess())
        access.clearDenied(accessContext);
    else
        access.markDenied(accessContext);

    const int generation = ++m_analyzerScanGeneration;
    const quint64 job = ProcessRegistry::newJobToken();
    m_analyzerJob = job;
    m_analyzerJobPath = path;
    m_isScanningAnalyzer = true;
    m_analyzerPartial = false;
    m_analyzerRoot.reset();
    m_analyzerScanPath = path;
    Q_EMIT analyzerChanged();

    // Cleared here rather than in the worker, so a stop that comes before the worker starts still holds.
    FileSystemService::shared().setScanCancelled(false);
    const QPointer<DiskService> self = MainThread::guard(this);
    JobPools::blocking().start([self, path, generation, job] {
        FileEntry tree = FileSystemService::shared().scanTree(path, 0, AnalyzerDepthLimit, job);
        MainThread::post(self, [tree = std::move(tree), path, generation](DiskService *service) {
            if (service->m_analyzerScanGeneration != generation)
                return;
            service->m_analyzerRoot = tree;
            // A stopped scan shows what it measured, but is no complete scan of its folder to time or to reuse. A
            // stop that came after the last measurement leaves a complete tree.
            service->m_analyzerPartial = tree.isPartial;
            if (!tree.isPartial) {
                service->m_analyzerLastScannedPath = path;
                service->m_lastAnalyzerScan = service->now();
            }
            service->m_isScanningAnalyzer = false;
            Q_EMIT service->analyzerChanged();
        });
    });
}

void DiskService::cancelAnalyzerScan()
{
    if (m_waitingScanPath) {
        m_waitingScanPath.reset();
        m_waitingScanForced = false;
        m_isScanningAnalyzer = false;
        Q_EMIT analyzerChanged();
        return;
    }
    FileSystemService::shared().setScanCancelled(true);
    // Only this scan's probes: the File Browser's, App Manager's and Smart Cleanup's keep measuring.
    if (m_analyzerJob != 0)
        cancelProbes(ProbeContext::Generic, m_analyzerJob);
    if (m_isScanningAnalyzer) {
        m_isScanningAnalyzer = false;
        m_analyzerPartial = true;
        Q_EMIT analyzerChanged();
    }
}

void DiskService::removeAnalyzerItem(const FileEntryTree::Removal &removal)
{
    if (m_analyzerRoot && FileEntryTree::removeItem(*m_analyzerRoot, removal))
        Q_EMIT analyzerChanged();
}

void DiskService::removeAnalyzerItem(const QString &path, qint64 size)
{
    removeAnalyzerItem(FileEntryTree::Removal{path, size, {}, false});
}

AnalyzerTrashRun &DiskService::analyzerTrash()
{
    if (!m_trash) {
        m_trash = std::make_unique<AnalyzerTrashRun>();
        connect(m_trash.get(), &AnalyzerTrashRun::moved, this,
                qOverload<const FileEntryTree::Removal &>(&DiskService::removeAnalyzerItem));
        connect(m_trash.get(), &AnalyzerTrashRun::finished, this, &DiskService::endAnalyzerTrash);
    }
    return *m_trash;
}

bool DiskService::isTrashingAnalyzerItem() const
{
    return m_trash && m_trash->isRunning();
}

bool DiskService::moveAnalyzerItemToTrash(const FileEntry &entry, const FileEntry *listedFolder)
{
    // Never while a scan may still hand back the item being moved.
    if (m_isScanningAnalyzer || !analyzerTrash().start(entry, FileEntryTree::removalOf(entry, listedFolder)))
        return false;
    Q_EMIT analyzerChanged();
    return true;
}

void DiskService::endAnalyzerTrash(const FileEntryTree::Removal &removal, bool moved)
{
    Q_EMIT analyzerTrashFinished(removal, moved);
    const int generation = m_analyzerScanGeneration;
    if (const std::optional<QString> waiting = std::exchange(m_waitingScanPath, std::nullopt)) {
        m_isScanningAnalyzer = false;
        const bool force = std::exchange(m_waitingScanForced, false);
        // A quit stopped the move: nothing is measured on the way out.
        if (!RunTracker::shared().isStopping())
            scanAnalyzer(*waiting, force);
    }
    // A scan that started has said so; else the pages learn here that the move is over.
    if (generation == m_analyzerScanGeneration)
        Q_EMIT analyzerChanged();
}

QList<StorageCategory> DiskService::computeStorageBreakdown(quint64 job) const
{
    return StorageMeasure::breakdown(storageFolders(), homePath(), m_ownFiles, job);
}

QList<LargeDirectory> DiskService::computeLargestDirectories(quint64 job) const
{
    return StorageMeasure::largest(largestDirRoots(), job);
}

QList<LargeDirectory> DiskService::childSizes(const QString &path, quint64 job) const
{
    QList<LargeDirectory> found;
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(path, true);
    if (!entries)
        return found;
    QStringList paths;
    for (const DirectoryEntry &entry : *entries)
        paths.append(StorageMeasure::childPath(path, entry.name));
    auto *self = const_cast<DiskService *>(this);
    const QHash<QString, SizeWalk::Totals> measured = self->measureEach(paths, ProbeContext::Generic, job);
    // Nothing measured: the probe was stopped.
    if (measured.isEmpty())
        return found;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto each = measured.constFind(paths.at(i));
        const qint64 size =
            each != measured.cend() ? each->bytes : self->duSize(paths.at(i), ProbeContext::Generic, job);
        if (size >= 1)
            found.append({QUuid::createUuid(), entries->at(i).name, paths.at(i), size});
    }
    return StorageMeasure::largestFirst(std::move(found), ChildSizesLimit);
}

qint64 DiskService::duSize(const QString &path, ProbeContext context, quint64 job)
{
    if (const SizeProbe *probe = s_sizeProbe.load())
        return (*probe)(path, context, job);
    const std::optional<SizeWalk::Totals> totals = measure(path, context, job);
    return totals ? totals->bytes : 0;
}

std::optional<SizeWalk::Totals> DiskService::measure(const QString &path, ProbeContext context, quint64 job,
                                                     const std::optional<QDateTime> &modifiedBefore)
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    SizeWalk walk(nullptr, SizeWalk::defaultThreads(), mountsFor(context));
    walk.setBackground(context == ProbeContext::Storage);
    const ProcessRegistry::StopRegistration registration(walk.stopFlag(), probeContextName(context), job);
    std::optional<qint64> before;
    if (modifiedBefore)
        before = modifiedBefore->toMSecsSinceEpoch();
    SizeWalk::Totals totals = walk.measure({{FileName::encode(path), before}}, SizeWalk::LinkScope::Shared).front();
    // A stopped probe measured only part of the item: that is no size.
    if (walk.isStopped())
        return std::nullopt;
    totals.bytes = shownBytes(totals);
    if (const SizeProbe *probe = s_sizeProbe.load(); probe && !modifiedBefore)
        totals.bytes = (*probe)(path, context, job);
    return totals;
}

QHash<QString, SizeWalk::Totals> DiskService::measureEach(const QStringList &paths, ProbeContext context, quint64 job)
{
    QHash<QString, SizeWalk::Totals> measured;
    QStringList kept;
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (path.startsWith(u'/') && !seen.contains(path)) {
            seen.insert(path);
            kept.append(path);
        }
    }
    if (s_sizeProbe.load())
        return measureOneByOne(kept, context, job);
    std::vector<SizeWalk::Item> items;
    for (const QString &path : std::as_const(kept))
        items.push_back({FileName::encode(path), std::nullopt});
    SizeWalk walk(nullptr, SizeWalk::defaultThreads(), mountsFor(context));
    const ProcessRegistry::StopRegistration registration(walk.stopFlag(), probeContextName(context), job);
    const std::vector<SizeWalk::Totals> totals = walk.measure(items, SizeWalk::LinkScope::PerItem);
    if (walk.isStopped())
        return measured;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        SizeWalk::Totals each = totals[size_t(i)];
        each.bytes = shownBytes(each);
        measured.insert(kept.at(i), each);
    }
    return measured;
}

// A replaced probe measures whole items only: each item through it, a few side by side, until the job is
// stopped. What was measured before the stop is kept.
QHash<QString, SizeWalk::Totals> DiskService::measureOneByOne(const QStringList &paths, ProbeContext context,
                                                              quint64 job)
{
    std::atomic<bool> stopped{false};
    const ProcessRegistry::StopRegistration registration(&stopped, probeContextName(context), job);
    std::vector<std::optional<SizeWalk::Totals>> sizes(size_t(paths.size()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next.fetch_add(1); i < paths.size() && !stopped.load(); i = next.fetch_add(1)) {
            std::optional<SizeWalk::Totals> totals = measure(paths.at(i), context, job);
            // A stopped probe gives 0: a 0 measured once the stop came is no result.
            if (totals && (totals->bytes > 0 || !stopped.load()))
                sizes[size_t(i)] = std::move(totals);
        }
    };
    const int ways = std::clamp(QThread::idealThreadCount(), 2, 8);
    QSemaphore done;
    int helpers = 0;
    while (helpers < ways - 1 && helpers < paths.size() - 1 && JobPools::blocking().tryStart([&] {
        work();
        done.release();
    }))
        ++helpers;
    work();
    done.acquire(helpers);
    QHash<QString, SizeWalk::Totals> measured;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (sizes[size_t(i)])
            measured.insert(paths.at(i), *sizes[size_t(i)]);
    }
    return measured;
}

void DiskService::cancelProbes(std::optional<ProbeContext> context)
{
    if (context) {
        ProcessRegistry::instance().terminate(probeContextName(*context));
        return;
    }
    for (ProbeContext each : {ProbeContext::Generic, ProbeContext::Storage, ProbeContext::LargestDirs})
        ProcessRegistry::instance().terminate(probeContextName(each));
}

void DiskService::cancelProbes(ProbeContext context, quint64 job)
{
    ProcessRegistry::instance().terminate(probeContextName(context), job);
}

QString DiskService::probeContextName(ProbeContext context)
{
    switch (context) {
    case ProbeContext::Generic:
        return QStringLiteral("DiskService.generic");
    case ProbeContext::Storage:
        return QStringLiteral("DiskService.storage");
    case ProbeContext::LargestDirs:
        return QStringLiteral("DiskService.largestDirs");
    }
    return {};
}

QList<QStringList> DiskService::storageFolders() const
{
    return StorageMeasure::rowFolders(m_folders, m_softwareFolders);
}

QStringList DiskService::largestDirRoots() const
{
    return StorageMeasure::largestRoots(m_applicationsRoot, m_folders);
}

void DiskService::setHomePath(const QString &path)
{
    setKnownFolders(KnownFolders::fromEnvironment({{QByteArrayLiteral("HOME"), FileName::encode(path)}}));
}

void DiskService::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime DiskService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void DiskService::setSizeProbe(const SizeProbe *probe)
{
    s_sizeProbe.store(probe);
}

bool DiskService::hasSizeProbe()
{
    return s_sizeProbe.load() != nullptr;
}

#include "moc_DiskService.cpp"
