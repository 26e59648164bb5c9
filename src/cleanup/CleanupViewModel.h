#pragma once

// The whole state of Smart Cleanup: the scanned categories with their check marks, the scan and its
// stop, freshness, file previews with their chosen files and review marks, the totals the page shows,
// and the cleaning run with its outcome until a page has shown it. One instance for the process
// (shared()), shared by the Smart Cleanup page and the Dashboard, so a clean outlives every page. Lives on
// the GUI thread, where every published value changes; scans and listings go to JobPools::blocking() and
// come back through MainThread::post, the clean goes through its FileRun. A scan's generation drops
// whatever an older scan or a listing made before it still sends. A scan asked for during a clean waits
// for its end, shown as scanning meanwhile: the clean moves what the scan would list and clear.

#include "cleanup/CleaningRun.h"
#include "cleanup/CleanupCategory.h"
#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CleanupViewModel : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr QLatin1String AccessContext{"Smart Cleanup"};
    // Preview rows shown before any paging, and how many more each "Show more" adds.
    static constexpr int DefaultVisibleRows = 50;
    static constexpr int MoreRowsStep = 100;

    // Created on first use; never destroyed.
    static CleanupViewModel &shared();

    explicit CleanupViewModel(QObject *parent = nullptr);

    // Published state.
    QList<CleanupCategory> categories() const { return m_categories; }
    // A scan runs, or waits for the clean in flight to end.
    bool isScanning() const { return m_isScanning; }
    bool isScanWaiting() const { return m_scanWaits; }
    bool isCleaning() const { return m_run.isRunning(); }
    // The clean in flight: its items done of its items planned.
    const FileRun &run() const { return m_run; }
    std::optional<QDateTime> lastScanTime() const { return m_lastScanTime; }
    bool showConfirmClean() const { return m_showConfirmClean; }
    void setShowConfirmClean(bool show);
    QHash<QString, bool> reviewedUnsafe() const { return m_reviewedUnsafe; }
    QHash<QString, bool> expandedPreviews() const { return m_expandedPreviews; }
    QHash<QString, QList<CleanupPreviewEntry>> previewFiles() const { return m_previewFiles; }
    QHash<QString, int> previewVisibleCount() const { return m_previewVisibleCount; }
    QHash<QString, QSet<QString>> selectedFilePaths() const { return m_selectedFilePaths; }
    // Items done over items planned of the running clean, 0 to 1.
    double cleanProgress() const;
    std::optional<CleaningRun::Result> lastCleanResult() const { return m_lastCleanResult; }
    // The last run's outcome, from its end until a page has shown it, it is dismissed or another run starts.
    const PendingOutcome<CleaningRun::Result> &cleanOutcome() const { return m_cleanOutcome; }
    bool showsCleanResult() const { return m_cleanOutcome.isPending(); }
    void dismissCleanResult();
    // A page showed the outcome of this serial: it goes, unless a newer one came meanwhile.
    void acknowledgeCleanResult(quint64 serial);

    // Non-empty categories scanned less than the cache lifetime ago.
    bool hasFreshScan() const;
    void scanIfNeeded();
    // Starts a scan; one still running is superseded (its probes end, its result is dropped). During a clean
    // it waits, once however often asked, and runs when the clean has ended.
    void scan();
    // Ends only this scan's probes and counts, or drops the scan that waits; the old list and time stay.
    void cancelScan();

    void selectAll();
    void deselectAll();
    // Does nothing while a scan or a clean is in progress, or while the program quits. Nothing starts either while
    // another run changes a folder the clean would change: run().refusal() then names it.
    void clean();

    // By category id and path; an id not in the list changes nothing.
    void toggleFile(const QString &categoryId, const QString &path);
    void selectAllFiles(const QString &categoryId);
    void deselectAllFiles(const QString &categoryId);
    void syncCategoryCheck(const QString &categoryId);
    // The allocated bytes of the category's chosen files, a file with two chosen names once: what their clean frees,
    // every listed file chosen or not. The row keeps the category's own measure.
    qint64 selectedBytes(const QString &categoryId) const;
    void loadPreview(const QString &categoryId);
    qint64 totalSelectedBytes() const;
    int selectedCategoryCount() const;
    QStringList selectedCategoryNames() const;

    // What the page's cards and previews do, by id.
    std::optional<CleanupCategory> category(const QString &categoryId) const;
    bool isReviewed(const QString &categoryId) const { return m_reviewedUnsafe.value(categoryId); }
    bool isExpanded(const QString &categoryId) const { return m_expandedPreviews.value(categoryId); }
    // Unsafe and not reviewed: its check box does nothing.
    bool isLockedForReview(const QString &categoryId) const;
    // Flips the check; checking chooses every loaded file or starts the listing, unchecking empties the choice.
    void toggleCategory(const QString &categoryId);
    void togglePreview(const QString &categoryId);
    void setReviewed(const QString &categoryId, bool reviewed);
    // Rows of the preview shown now: the stored count (50 when none) bounded by the list.
    int visibleRowCount(const QString &categoryId) const;
    void showMorePreviewRows(const QString &categoryId);
    void showAllPreviewRows(const QString &categoryId);

    // For tests: "now" for freshness and the 30-day cutoff.
    void setClock(Clock clock);
    QDateTime now() const;
    // The running scan's process token, 0 when none runs.
    quint64 scanJob() const { return m_scanJob; }

Q_SIGNALS:
    void categoriesChanged(); // the list was replaced
    void scanningChanged();   // isScanning, lastScanTime
    void selectionChanged();  // check marks, chosen files, review marks
    void previewsChanged();   // expansion, loaded listings, visible rows
    void cleaningChanged();   // isCleaning, cleanProgress, showConfirmClean, showsCleanResult
    // The clean has ended (isCleaning is false again) and the rescan after it has started.
    void cleanFinished(const CleaningRun::Result &result);

private:
    qsizetype indexOf(const QString &categoryId) const;
    void startScan();
    void finishScan(quint64 generation, const QList<CleanupCategory> &categories);
    void finishClean(const CleaningRun::Result &result);
    void endClean();
    void clearPerCategoryState();

    QList<CleanupCategory> m_categories;
    bool m_isScanning = false;
    bool m_scanWaits = false;
    bool m_showConfirmClean = false;
    QHash<QString, bool> m_reviewedUnsafe;
    QHash<QString, bool> m_expandedPreviews;
    QHash<QString, QList<CleanupPreviewEntry>> m_previewFiles;
    QHash<QString, int> m_previewVisibleCount;
    QHash<QString, QSet<QString>> m_selectedFilePaths;
    std::optional<QDateTime> m_lastScanTime;
    bool m_cancelRequested = false;
    std::optional<CleaningRun::Result> m_lastCleanResult;
    PendingOutcome<CleaningRun::Result> m_cleanOutcome;
    FileRun m_run;

    Clock m_clock;
    quint64 m_scanGeneration = 0;
    quint64 m_scanJob = 0;
    QSet<QString> m_loadingPreviews;
};
