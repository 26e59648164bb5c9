/*
 * Holds the Smart Cleanup page's state on the GUI thread: the scanned categories and their ticks,
 * each category's preview, chosen file paths, expanded and reviewed flags, and the clean run.
 * Scans and preview listings run on the blocking job pool and post their results back. A
 * generation counter drops results that belong to a superseded scan. A clean snapshots the ticked
 * categories, their previews and the chosen paths, and hands them to the FileRun. When the run
 * ends, a scan starts, and so does any scan asked for while the clean ran. Each change emits one
 * of the change signals.
 */
#include "CleanupViewModel.h"

#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "platform/KnownFolders.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"
#include "platform/Trash.h"

#include <algorithm>

namespace {

// Collects the listed paths, so that every file of a preview can be chosen at once.
QSet<QString> pathsOf(const QList<CleanupPreviewEntry> &entries)
{
    QSet<QString> paths;
    paths.reserve(entries.size());
    for (const CleanupPreviewEntry &entry : entries)
        paths.insert(entry.path);
    return paths;
}

} // namespace

CleanupViewModel &CleanupViewModel::shared()
{
    // Created on first use and never deleted by this code.
    static CleanupViewModel *instance = new CleanupViewModel;
    return *instance;
}

// The clock defaults to the current UTC time; setClock replaces it, and every time the model reads
// (scan freshness, scan and listing times) comes from it.
CleanupViewModel::CleanupViewModel(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    connect(&m_run, &FileRun::runningChanged, this, &CleanupViewModel::cleaningChanged);
    connect(&m_run, &FileRun::progressChanged, this, &CleanupViewModel::cleaningChanged);
    // The run's end drives endClean, which starts the scan that waited and reports the result.
    connect(&m_run, &FileRun::ended, this, &CleanupViewModel::endClean);
}

void CleanupViewModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime CleanupViewModel::now() const
{
    return m_clock();
}

void CleanupViewModel::setShowConfirmClean(bool show)
{
    if (show == m_showConfirmClean)
        return;
    m_showConfirmClean = show;
    Q_EMIT cleaningChanged();
}

bool CleanupViewModel::hasFreshScan() const
{
    if (m_categories.isEmpty() || !m_lastScanTime)
        return false;
    // A scan is fresh while it is younger than the disk cache's lifetime: with a 60 s lifetime, a
    // scan 59 999 ms old is reused and one 60 000 ms old is not.
    return m_lastScanTime->msecsTo(now()) < DiskService::cacheLifetimeSeconds() * 1000;
}

void CleanupViewModel::scanIfNeeded()
{
    if (!hasFreshScan() && !m_isScanning)
        scan();
}

void CleanupViewModel::scan()
{
    // The clean moves what the scan would list, and the scan would clear the choices it works from.
    if (m_run.isRunning()) {
        // The scan only waits and shows as scanning; endClean starts it once the run has ended.
        // The cancel flag is reset so a new request is not already cancelled.
        m_scanWaits = true;
        m_cancelRequested = false;
        if (!m_isScanning) {
            m_isScanning = true;
            Q_EMIT scanningChanged();
        }
        return;
    }
    startScan();
}

void CleanupViewModel::startScan()
{
    m_scanWaits = false;
    // A scan still running is superseded: its own probes end and its generation silences it.
    if (m_scanJob != 0)
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, m_scanJob);
    // The new generation makes finishScan and pending preview results from earlier scans drop out.
    const quint64 generation = ++m_scanGeneration;
    const quint64 job = ProcessRegistry::newJobToken();
    m_scanJob = job;
    m_cancelRequested = false;
    // Listings still in flight belong to the old list. Clearing them lets loadPreview list again
    // for the new list.
    m_loadingPreviews.clear();
    if (!m_isScanning) {
        m_isScanning = true;
        Q_EMIT scanningChanged();
    }
    clearPerCategoryState();

    FDAService &access = FDAService::shared();
    if (access.hasFullDiskAccess())
        access.clearDenied(AccessContext);
    else
        access.markDenied(AccessContext);

    const KnownFolders folders = KnownFolders::fromEnvironment();
    const QString trashFiles = Trash::instance().homeTrashFilesPath();
    const QDateTime scannedAt = now();
    // The worker gets copies of the folders, the Trash path, the time and the job token, and
    // reaches the model only by posting back through guard.
    const QPointer<CleanupViewModel> guard = MainThread::guard(this);
    JobPools::blocking().start([guard, generation, job, folders, trashFiles, scannedAt] {
        const QList<CleanupCategory> categories =
            CleanupCategory::buildDefaults(folders, trashFiles, scannedAt, job);
        MainThread::post(guard, [generation, categories](CleanupViewModel *model) {
            model->finishScan(generation, categories);
        });
    });
}

void CleanupViewModel::finishScan(quint64 generation, const QList<CleanupCategory> &categories)
{
    // The result of a superseded scan is ignored; the newer scan owns the flags.
    if (generation != m_scanGeneration)
        return;
    m_scanJob = 0;
    m_isScanning = false;
    // A cancelled scan still ends the scanning state but keeps the old categories and scan time.
    // Their per-category state was already cleared when the scan started.
    if (!m_cancelRequested) {
        m_categories = categories;
        m_lastScanTime = now();
        Q_EMIT categoriesChanged();
        Q_EMIT selectionChanged();
    }
    Q_EMIT scanningChanged();
}

void CleanupViewModel::cancelScan()
{
    if (!m_isScanning)
        return;
    // A scan that only waits for a clean has no job yet, so dropping the wait ends it at once.
    if (m_scanWaits) {
        m_scanWaits = false;
        m_isScanning = false;
        Q_EMIT scanningChanged();
        return;
    }
    // A running scan is flagged so that finishScan discards its result, and its probes are
    // cancelled. The scanning state ends when that result arrives.
    m_cancelRequested = true;
    if (m_scanJob != 0)
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, m_scanJob);
}

void CleanupViewModel::clearPerCategoryState()
{
    // A tick never outlives what it was given for: a category whose chosen files or review go here is
    // unticked, so a choice of single files can never become the whole category (a cancelled rescan
    // keeps the old list and its ticks).
    for (CleanupCategory &category : m_categories) {
        if (!m_selectedFilePaths.value(category.id).isEmpty() || !category.safe)
            category.checked = false;
    }
    m_reviewedUnsafe.clear();
    m_expandedPreviews.clear();
    m_previewFiles.clear();
    m_selectedFilePaths.clear();
    m_previewVisibleCount.clear();
    Q_EMIT previewsChanged();
    Q_EMIT selectionChanged();
}

qsizetype CleanupViewModel::indexOf(const QString &categoryId) const
{
    // Linear search by id; -1 when the id is absent.
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        if (m_categories.at(i).id == categoryId)
            return i;
    }
    return -1;
}

std::optional<CleanupCategory> CleanupViewModel::category(const QString &categoryId) const
{
    const qsizetype index = indexOf(categoryId);
    if (index < 0)
        return std::nullopt;
    return m_categories.at(index);
}

void CleanupViewModel::selectAll()
{
    bool changed = false;
    for (CleanupCategory &category : m_categories) {
        // Ticks only categories that offer something and are safe or reviewed. It chooses no
        // files, so totalSelectedBytes counts each newly ticked category by its measured size.
        if (!category.checked && !category.offersNothing() && (category.safe || m_reviewedUnsafe.value(category.id))) {
            category.checked = true;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT selectionChanged();
}

void CleanupViewModel::deselectAll()
{
    bool changed = false;
    for (CleanupCategory &category : m_categories) {
        // changed is updated before the tick is cleared, so it records whether any tick was set.
        changed = changed || category.checked;
        category.checked = false;
    }
    if (changed)
        Q_EMIT selectionChanged();
}

void CleanupViewModel::toggleFile(const QString &categoryId, const QString &path)
{
    if (indexOf(categoryId) < 0)
        return;
    // operator[] creates an empty set for a category the first time. remove returns false when the
    // path was not chosen, so one call either adds or drops the path.
    QSet<QString> &chosen = m_selectedFilePaths[categoryId];
    if (!chosen.remove(path))
        chosen.insert(path);
    syncCategoryCheck(categoryId);
    Q_EMIT selectionChanged();
}

void CleanupViewModel::selectAllFiles(const QString &categoryId)
{
    if (indexOf(categoryId) < 0)
        return;
    // With no preview loaded, this chooses nothing, and syncCategoryCheck then unticks the
    // category.
    m_selectedFilePaths.insert(categoryId, pathsOf(m_previewFiles.value(categoryId)));
    syncCategoryCheck(categoryId);
    Q_EMIT selectionChanged();
}

void CleanupViewModel::deselectAllFiles(const QString &categoryId)
{
    if (indexOf(categoryId) < 0)
        return;
    m_selectedFilePaths.insert(categoryId, {});
    syncCategoryCheck(categoryId);
    Q_EMIT selectionChanged();
}

void CleanupViewModel::syncCategoryCheck(const QString &categoryId)
{
    const qsizetype index = indexOf(categoryId);
    if (index < 0)
        return;
    CleanupCategory &category = m_categories[index];
    const bool anyChosen = !m_selectedFilePaths.value(categoryId).isEmpty();
    bool changed = false;
    // Chosen files tick the category only if it is safe or reviewed, so a locked category keeps
    // its files but stays unticked. No chosen files unticks it.
    if (anyChosen) {
        const bool allowed = category.safe || m_reviewedUnsafe.value(categoryId);
        if (allowed && !category.checked) {
            category.checked = true;
            changed = true;
        }
    } else if (category.checked) {
        category.checked = false;
        changed = true;
    }
    if (changed)
        Q_EMIT selectionChanged();
}

qint64 CleanupViewModel::selectedBytes(const QString &categoryId) const
{
    const auto chosen = m_selectedFilePaths.constFind(categoryId);
    const auto listed = m_previewFiles.constFind(categoryId);
    // Zero when nothing is chosen or no preview is loaded, since bytes come only from listed
    // entries.
    if (chosen == m_selectedFilePaths.cend() || listed == m_previewFiles.cend() || chosen->isEmpty())
        return 0;
    // Two names of one file hold its blocks once, as the row's walk counts them.
    QSet<std::pair<quint64, quint64>> counted;
    qint64 total = 0;
    for (const CleanupPreviewEntry &entry : *listed) {
        if (!chosen->contains(entry.path))
            continue;
        const std::pair<quint64, quint64> file{entry.device, entry.inode};
        // An inode of 0 is treated as unknown, and such an entry is always summed. Two chosen hard
        // links on device 1, inode 42, with 4096 bytes each, add 4096 once.
        if (entry.inode != 0 && counted.contains(file))
            continue;
        counted.insert(file);
        total += entry.bytes;
    }
    return total;
}

qint64 CleanupViewModel::totalSelectedBytes() const
{
    qint64 total = 0;
    for (const CleanupCategory &category : m_categories) {
        if (!category.checked)
            continue;
        // Chosen files count by their own bytes; otherwise the category's measured size counts.
        if (!m_selectedFilePaths.value(category.id).isEmpty())
            total += selectedBytes(category.id);
        else if (!category.isOldDownloads()) // its clean removes nothing without chosen files
            total += category.size;
    }
    return total;
}

int CleanupViewModel::selectedCategoryCount() const
{
    return int(std::count_if(m_categories.cbegin(), m_categories.cend(),
                             [](const CleanupCategory &category) { return category.checked; }));
}

QStringList CleanupViewModel::selectedCategoryNames() const
{
    QStringList names;
    for (const CleanupCategory &category : m_categories) {
        if (category.checked)
            names.append(category.name);
    }
    return names;
}

void CleanupViewModel::loadPreview(const QString &categoryId)
{
    const std::optional<CleanupCategory> found = category(categoryId);
    // Each category is listed once: unknown ids, loaded previews and listings in flight are
    // skipped.
    if (!found || m_previewFiles.contains(categoryId) || m_loadingPreviews.contains(categoryId))
        return;
    m_loadingPreviews.insert(categoryId);
    // The generation is captured now so that a result arriving after a rescan can be recognised as
    // stale.
    const quint64 generation = m_scanGeneration;
    const QDateTime listedAt = now();
    const QPointer<CleanupViewModel> guard = MainThread::guard(this);
    JobPools::blocking().start([guard, generation, listedAt, category = *found] {
        const QList<CleanupPreviewEntry> entries = CleanupCategory::scanSpecial(category, listedAt);
        MainThread::post(guard, [generation, id = category.id, entries](CleanupViewModel *model) {
            // A listing begun before the current scan belongs to a list that is gone.
            if (generation != model->m_scanGeneration)
                return;
            model->m_loadingPreviews.remove(id);
            model->m_previewFiles.insert(id, entries);
            const std::optional<CleanupCategory> current = model->category(id);
            // A category ticked before its preview arrived gets every listed file chosen, so its
            // tick narrows to what the preview showed. An existing choice is kept.
            if (current && current->checked && model->m_selectedFilePaths.value(id).isEmpty() && !entries.isEmpty()) {
                model->m_selectedFilePaths.insert(id, pathsOf(entries));
                Q_EMIT model->selectionChanged();
            }
            Q_EMIT model->previewsChanged();
        });
    });
}

bool CleanupViewModel::isLockedForReview(const QString &categoryId) const
{
    const std::optional<CleanupCategory> found = category(categoryId);
    // Unknown ids are not locked. An unsafe category stays locked until setReviewed marks it as
    // reviewed.
    return found && !found->safe && !m_reviewedUnsafe.value(categoryId);
}

void CleanupViewModel::toggleCategory(const QString &categoryId)
{
    const qsizetype index = indexOf(categoryId);
    // Unknown, locked or empty categories cannot be toggled.
    if (index < 0 || isLockedForReview(categoryId) || m_categories.at(index).offersNothing())
        return;
    CleanupCategory &category = m_categories[index];
    category.checked = !category.checked;
    // Ticking chooses every listed file, or starts a listing whose arrival chooses them. Unticking
    // empties the choice.
    if (category.checked) {
        const QList<CleanupPreviewEntry> listed = m_previewFiles.value(categoryId);
        if (!listed.isEmpty())
            m_selectedFilePaths.insert(categoryId, pathsOf(listed));
        else
            loadPreview(categoryId);
    } else {
        m_selectedFilePaths.insert(categoryId, {});
    }
    Q_EMIT selectionChanged();
}

void CleanupViewModel::togglePreview(const QString &categoryId)
{
    if (indexOf(categoryId) < 0)
        return;
    // A missing entry reads as false, so the first toggle expands the preview.
    const bool expanded = !m_expandedPreviews.value(categoryId);
    m_expandedPreviews.insert(categoryId, expanded);
    Q_EMIT previewsChanged();
    if (expanded)
        loadPreview(categoryId);
}

void CleanupViewModel::setReviewed(const QString &categoryId, bool reviewed)
{
    const qsizetype index = indexOf(categoryId);
    if (index < 0)
        return;
    m_reviewedUnsafe.insert(categoryId, reviewed);
    // Withdrawing a review unticks the category. Granting one ticks it again only if files are
    // already chosen.
    if (!reviewed)
        m_categories[index].checked = false; // the chosen files stay
    else
        syncCategoryCheck(categoryId);
    Q_EMIT selectionChanged();
}

int CleanupViewModel::visibleRowCount(const QString &categoryId) const
{
    const qsizetype count = m_previewFiles.value(categoryId).size();
    // Defaults to DefaultVisibleRows and never exceeds the number of rows listed.
    return int(std::min<qsizetype>(count, m_previewVisibleCount.value(categoryId, DefaultVisibleRows)));
}

void CleanupViewModel::showMorePreviewRows(const QString &categoryId)
{
    if (indexOf(categoryId) < 0)
        return;
    // Grows from what is shown, so the stored value may pass the list size; visibleRowCount clamps
    // it back.
    m_previewVisibleCount.insert(categoryId, visibleRowCount(categoryId) + MoreRowsStep);
    Q_EMIT previewsChanged();
}

void CleanupViewModel::showAllPreviewRows(const QString &categoryId)
{
    if (indexOf(categoryId) < 0)
        return;
    m_previewVisibleCount.insert(categoryId, int(m_previewFiles.value(categoryId).size()));
    Q_EMIT previewsChanged();
}

void CleanupViewModel::clean()
{
    // No clean starts while a scan runs, including a scan that waits for a run, or while another
    // run is active.
    if (m_isScanning || m_run.isRunning())
        return;
    CleaningRun::Snapshot snapshot;
    for (const CleanupCategory &category : std::as_const(m_categories)) {
        // A category that needs a review is cleaned only while it has one.
        if (!category.checked || isLockedForReview(category.id))
            continue;
        snapshot.categories.append(category);
        snapshot.previews.insert(category.id, m_previewFiles.value(category.id));
    }
    // Chosen files, every listed one included, narrow the clean to themselves: nothing the preview never showed goes.
    snapshot.chosenPaths = m_selectedFilePaths;
    snapshot.trashFiles = Trash::instance().homeTrashFilesPath();
    snapshot.trashInfo = Trash::instance().homeTrashInfoPath();

    // Recorded on the worker, so a quit that waits for the run's end finds the entry written first; the finish
    // runs only while the run, a member of this model, exists.
    const auto work = [this, snapshot](RunControl &control) -> FileRun::Finish {
        const CleaningRun::Result result = CleaningRun::run(snapshot, &control);
        CleaningRun::record(result);
        return [this, result] { finishClean(result); };
    };
    // Its total is known once the run has counted what each category holds.
    // Refused while another run changes one of its folders: the page names that run until it ends.
    const bool started =
        m_run.start(0, QStringLiteral("Cleaning up"), 0, work, CleaningRun::changedFolders(snapshot));
    // When the run is refused, the confirmation stays open and the previous outcome is kept.
    if (!started)
        return;
    m_showConfirmClean = false;
    m_cleanOutcome.clear();
    Q_EMIT cleaningChanged();
}

double CleanupViewModel::cleanProgress() const
{
    // Zero until the run knows its total. The clamp makes a done count past the total read as 1.
    if (!m_run.isRunning() || m_run.total() <= 0)
        return 0.0;
    return std::clamp(double(m_run.done()) / double(m_run.total()), 0.0, 1.0);
}

void CleanupViewModel::dismissCleanResult()
{
    if (!m_cleanOutcome.isPending())
        return;
    m_cleanOutcome.clear();
    Q_EMIT cleaningChanged();
}

void CleanupViewModel::acknowledgeCleanResult(quint64 serial)
{
    // Emits only when acknowledge reports a change for this serial.
    if (m_cleanOutcome.acknowledge(serial))
        Q_EMIT cleaningChanged();
}

void CleanupViewModel::finishClean(const CleaningRun::Result &result)
{
    // The result is kept so that endClean can emit cleanFinished once the run has ended.
    m_lastCleanResult = result;
    m_cleanOutcome.set(result);
    // Previews and choices refer to files the clean may have moved, so they are dropped now.
    clearPerCategoryState();
    // The list changed under the clean: it is scanned again once the run has ended, as a scan asked for meanwhile.
    m_scanWaits = true;
    if (!m_isScanning) {
        m_isScanning = true;
        Q_EMIT scanningChanged();
    }
}

void CleanupViewModel::endClean()
{
    Q_EMIT cleaningChanged();
    // A quit stopped the clean: nothing is measured on the way out.
    if (m_scanWaits && !RunTracker::shared().isStopping())
        startScan();
    if (m_lastCleanResult)
        Q_EMIT cleanFinished(*m_lastCleanResult);
}

#include "moc_CleanupViewModel.cpp"
