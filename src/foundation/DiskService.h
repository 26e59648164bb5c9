#pragma once

// The program's one disk service: every size the program shows, measured in process by size walks with `du -sk`'s
// figures under cancellable probes, and three cached results for the Dashboard and the Disk Analyzer: the storage
// breakdown, the largest folders and the analyzer tree. Lives on the GUI thread for the whole process; results are
// computed on JobPools::blocking() (the breakdown on the background pool, below the window) and published here through
// the change signals. The measuring operations block their caller and are only called from workers. Running probes
// are kept in ProcessRegistry, by context and job token, so stopping one computation ends only its own probes. It also
// moves analyzer items to the Trash, one at a time through a FileRun, and keeps a failed move's alert until a page has
// shown it; an analyzer scan asked for meanwhile waits for the move's end.

#include "foundation/FileEntry.h"
#include "foundation/FileEntryTree.h"
#include "foundation/LargeDirectory.h"
#include "foundation/StorageCategory.h"
#include "platform/KnownFolders.h"
#include "platform/SizeWalk.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AnalyzerTrashRun;
class FDAService;

class DiskService : public QObject
{
    Q_OBJECT

public:
    // The kind of work a probe belongs to, so a stop button ends only its own probes.
    enum class ProbeContext { Generic, Storage, LargestDirs };
    Q_ENUM(ProbeContext)

    // Stands in for the size walk of whole items (tests); called on workers, several at once.
    using SizeProbe = std::function<qint64(const QString &path, ProbeContext context, quint64 job)>;
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 LargestDirsFloor = 10'000'001;
    static constexpr qsizetype LargestDirsLimit = 8;
    static constexpr qsizetype ChildSizesLimit = 10;
    static constexpr int AnalyzerDepthLimit = 2;
    static constexpr qint64 DefaultCacheLifetimeMinutes = 5;
    static constexpr qint64 MaxCacheLifetimeMinutes = 1'000'000'000; // no overflow in milliseconds
    static constexpr char CacheLifetimeKey[] = "settings.diskCacheLifetimeMinutes";
    static constexpr char AnalyzerAccessContext[] = "Disk Analyzer";

    static DiskService &shared();

    // The known folders of the process's home and the installed-software folders; the clock is the system's.
    // Tests make their own.
    explicit DiskService(QObject *parent = nullptr);
    ~DiskService() override;

    // Published state; changes arrive on the GUI thread with the signal of their group.
    QList<StorageCategory> cachedCategories() const { return m_cachedCategories; }
    bool isScanningStorage() const { return m_isScanningStorage; }
    // When the last breakdown of refreshStorageBreakdown finished; a rescan leaves it alone.
    std::optional<QDateTime> lastBreakdownScan() const { return m_lastBreakdownScan; }

    QList<LargeDirectory> cachedLargeDirs() const { return m_cachedLargeDirs; }
    bool isScanningLargestDirs() const { return m_isScanningLargestDirs; }
    // A largest-folders scan has published its list (maybe empty) in this process.
    bool hasPublishedLargeDirs() const { return m_hasPublishedLargeDirs; }

    // The last tree published; a stopped scan's is partial (FileEntry::isPartial) and stamps nothing.
    std::optional<FileEntry> analyzerRoot() const { return m_analyzerRoot; }
    // The last analyzer scan was stopped before it had measured everything: from the stop on, also while its partial
    // tree is on its way, until the next scan starts.
    bool isAnalyzerResultPartial() const { return m_analyzerPartial; }
    QString analyzerScanPath() const { return m_analyzerScanPath; }
    void setAnalyzerScanPath(const QString &path);
    bool isScanningAnalyzer() const { return m_isScanningAnalyzer; }
    // When the last complete analyzer tree was published.
    std::optional<QDateTime> lastAnalyzerScan() const { return m_lastAnalyzerScan; }
    // The path the last complete analyzer tree belongs to.
    std::optional<QString> analyzerLastScannedPath() const { return m_analyzerLastScannedPath; }
    // Analyzer scans started so far; the newest one's number.
    int analyzerScanGeneration() const { return m_analyzerScanGeneration; }

    // GUI thread; each returns at once. A refresh without force keeps a result younger than the cache
    // lifetime; none starts while its own computation runs.
    void refreshStorageBreakdown(bool force);
    void refreshLargestDirectories(bool force);
    // Whether a refresh without force would start its computation now.
    bool wouldRefreshStorageBreakdown() const;
    bool wouldRefreshLargestDirectories() const;
    // A card's Refresh: recompute whatever the cache says; the breakdown keeps its lastBreakdownScan.
    void rescanStorageBreakdown();
    void rescanLargestDirectories();
    // Stop: the computation's own probes end and its result is dropped; the flag clears at once. Both also
    // stop a running analyzer scan.
    void cancelStorageBreakdown();
    void cancelLargestDirectories();
    // While a scan runs, a request for its own path (forced or not) is dropped; one for another path
    // supersedes it: the running scan's probes end and only the new scan publishes.
    void scanAnalyzer(const QString &path, bool force);
    // While an item moves to the Trash, a scan that would run waits for the move's end and shows as running.
    // Ends the scan's own probes; the flag clears at once and the partial tree follows shortly, stamped with no
    // time and never reused. A scan still waiting for a move is dropped and leaves the tree as it was.
    void cancelAnalyzerScan();
    // After an item of the analyzer tree went to the Trash: it leaves the tree and every folder above it
    // shrinks by what it no longer holds (the removal's size and hard-linked files are used where the tree
    // stops above the item). The scan's time stays as it was.
    void removeAnalyzerItem(const FileEntryTree::Removal &removal);
    void removeAnalyzerItem(const QString &path, qint64 size);

    // The move of an analyzer item to the Trash, whichever page asked; made on the GUI thread when first asked for.
    AnalyzerTrashRun &analyzerTrash();
    bool isTrashingAnalyzerItem() const;
    // Moves a scanned item to the Trash on a worker, only while it is still the item scanned; once it moved it
    // leaves the tree (removeAnalyzerItem). False, and nothing starts, while an analyzer scan or another move
    // runs, or while the program quits.
    // listedFolder: the folder a page lists the item in, where the page went below the tree's depth.
    bool moveAnalyzerItemToTrash(const FileEntry &entry, const FileEntry *listedFolder = nullptr);

    // Blocking, on a worker. Missing or unreadable folders give rows of 0 and no candidates; so do the breakdown's
    // folders that lie on another disk than the home (the card shows the home's disk), what is mounted below them,
    // and the program's own space reserve.
    QList<StorageCategory> computeStorageBreakdown(quint64 job = 0) const;
    QList<LargeDirectory> computeLargestDirectories(quint64 job = 0) const;
    // The 10 largest items of a folder, hidden ones included, empty ones left out.
    QList<LargeDirectory> childSizes(const QString &path, quint64 job = 0) const;

    // Allocated bytes under path exactly as `du -sk` × 1024 gives them, but 0 for a folder with no entries; 0 for a
    // relative path, on any failure or when the probe is stopped. job is a ProcessRegistry token, 0 for none. The
    // storage breakdown's probes walk on the background pool's lowered threads and stay on the disk of the folder
    // they measure, as `du -skx`.
    qint64 duSize(const QString &path, ProbeContext context, quint64 job = 0);
    // The same probe with what it counted on the way: bytes as duSize gives them, files, folders. Nothing for a
    // relative path or a stopped probe. With modifiedBefore only regular files modified before it count (bytes and
    // files). A replaced probe gives the bytes of whole items; the counts are still walked.
    std::optional<SizeWalk::Totals> measure(const QString &path, ProbeContext context, quint64 job = 0,
                                            const std::optional<QDateTime> &modifiedBefore = std::nullopt);
    // Each item (file or folder) of paths measured as measure() would, side by side in one probe; a path given twice is
    // measured once. Empty when the probe is stopped. A replaced probe measures the items one by one, keeping those
    // measured before a stop.
    QHash<QString, SizeWalk::Totals> measureEach(const QStringList &paths, ProbeContext context, quint64 job = 0);

    // Terminates the running probes of context, or of every context when none is given; does not wait.
    void cancelProbes(std::optional<ProbeContext> context = std::nullopt);
    // Terminates only the probes of one job and keeps its later probes from starting (job 0: the whole context).
    void cancelProbes(ProbeContext context, quint64 job);

    // 60 × "settings.diskCacheLifetimeMinutes", read afresh; below 1 minute (or not a number) counts as 5.
    static qint64 cacheLifetimeSeconds();

    // The ProcessRegistry context a probe of this kind runs under.
    static QString probeContextName(ProbeContext context);

    // The folders each of the seven breakdown rows names, in row order, before overlaps are taken out: the
    // installed-software folders, Documents, the app-data folders, Downloads, Pictures, Music, Desktop.
    QList<QStringList> storageFolders() const;
    // The largest-folder roots: the applications root, the app-data folders, then the user folders
    // Documents, Downloads, Pictures, Music, Desktop and Videos.
    QStringList largestDirRoots() const;

    // For tests, set while nothing runs. setHomePath takes the known folders of that home (its own
    // .config/user-dirs.dirs).
    QString homePath() const { return m_folders.home(); }
    void setHomePath(const QString &path);
    void setKnownFolders(const KnownFolders &folders) { m_folders = folders; }
    void setSoftwareFolders(const QStringList &folders) { m_softwareFolders = folders; }
    QString applicationsRoot() const { return m_applicationsRoot; }
    void setApplicationsRoot(const QString &path) { m_applicationsRoot = path; }
    void setClock(Clock clock);
    QDateTime now() const;
    // The access service an analyzer scan reports to; nullptr: FDAService::shared(). Not owned.
    void setAccessService(FDAService *service) { m_accessService = service; }
    // Replaces the size walk of whole items for every DiskService; nullptr restores it. Not owned.
    static void setSizeProbe(const SizeProbe *probe);
    static bool hasSizeProbe();

Q_SIGNALS:
    void storageBreakdownChanged(); // cachedCategories, isScanningStorage, lastBreakdownScan
    void largestDirectoriesChanged(); // cachedLargeDirs, isScanningLargestDirs
    // analyzerRoot, analyzerScanPath, isScanningAnalyzer, lastAnalyzerScan, isTrashingAnalyzerItem
    void analyzerChanged();
    // A move of an analyzer item ended, after the tree lost the item when it moved and after
    // isTrashingAnalyzerItem() turned false; a failure is in analyzerTrash().failure().
    void analyzerTrashFinished(const FileEntryTree::Removal &removal, bool moved);

private:
    enum class BreakdownStamp { Set, Keep };

    bool isFresh(const std::optional<QDateTime> &stamp) const;
    void startStorageBreakdown(BreakdownStamp stamp);
    void startLargestDirectories();
    QHash<QString, SizeWalk::Totals> measureOneByOne(const QStringList &paths, ProbeContext context, quint64 job);
    void endAnalyzerTrash(const FileEntryTree::Removal &removal, bool moved);

    KnownFolders m_folders;
    QStringList m_softwareFolders;
    QString m_applicationsRoot;
    Clock m_clock;
    FDAService *m_accessService = nullptr;

    QList<StorageCategory> m_cachedCategories;
    QList<LargeDirectory> m_cachedLargeDirs;
    bool m_isScanningStorage = false;
    bool m_isScanningLargestDirs = false;
    bool m_hasPublishedLargeDirs = false;
    std::optional<QDateTime> m_lastBreakdownScan;
    std::optional<FileEntry> m_analyzerRoot;
    QString m_analyzerScanPath;
    bool m_isScanningAnalyzer = false;
    std::optional<QDateTime> m_lastAnalyzerScan;
    std::optional<QString> m_analyzerLastScannedPath;
    bool m_analyzerPartial = false;
    int m_analyzerScanGeneration = 0;

    // The ProcessRegistry token of each running computation; 0 once it was stopped or has published.
    quint64 m_storageJob = 0;
    quint64 m_largestDirsJob = 0;
    quint64 m_analyzerJob = 0;
    QString m_analyzerJobPath; // what the running scan measures; pages may point analyzerScanPath elsewhere
    // Files of the program's own that the breakdown's folders may hold and no row counts: the history's space reserve.
    QStringList m_ownFiles;

    // Not made with the service, which a worker may be first to ask for: a run lives on the GUI thread.
    std::unique_ptr<AnalyzerTrashRun> m_trash;
    // An analyzer scan asked for during a move: it runs once the move has ended.
    std::optional<QString> m_waitingScanPath;
    bool m_waitingScanForced = false;
};
