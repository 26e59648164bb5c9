#pragma once

// The Duplicate Finder's engine: scan folders, ignore rules and minimum size, the groups of the last
// scan with their keep marks, scan progress, and moving marked copies to the Trash through its FileRun,
// with the deletion's outcome until a page has shown it. One instance for the process (shared()), so a
// deletion outlives every page; lives on the GUI thread, where all its published state changes. Scans run
// on the blocking-jobs pool and hand every change back to the GUI thread; a newer scan's generation
// drops whatever an older one still sends. A scan asked for during a deletion waits for its end.

#include "duplicates/DuplicateDeletionCheck.h"
#include "duplicates/DuplicateFileGroup.h"
#include "duplicates/DuplicateScanner.h"
#include "foundation/FailureCauses.h"
#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DuplicateService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMinFileSize = 102400;
    static constexpr QLatin1String MinFileSizeKey{"settings.duplicateMinSize"};
    static constexpr QLatin1String AccessContext{"Duplicate Finder"};
    static constexpr QLatin1String HashingText{"Comparing file hashes..."};
    static constexpr QLatin1String CancelledText{"Cancelled"};
    // Where the folder being walked shows, while a scan waits for the deletion in flight.
    static constexpr QLatin1String WaitingText{"Waiting for the move to the Trash to finish..."};
    // At most this many milliseconds between two progress or folder updates the GUI thread gets.
    static constexpr int PublishIntervalMs = 100;

    // Created on first use; never destroyed.
    static DuplicateService &shared();

    // Home as the one scan folder, the default ignore rules, the minimum size from the settings, which
    // it follows from then on.
    explicit DuplicateService(QObject *parent = nullptr);
    ~DuplicateService() override;

    // Published state.
    QList<DuplicateFileGroup> groups() const { return m_groups; }
    // A scan runs, or waits for the deletion in flight to end.
    bool isScanning() const { return m_isScanning; }
    bool isScanWaiting() const { return m_scanWaits; }
    double progress() const { return m_progress; }
    QString currentPath() const { return m_currentPath; }
    QSet<QString> markedForDeletion() const { return m_markedForDeletion; }
    int hashFailureCount() const { return m_hashFailureCount; }
    QStringList scanPaths() const { return m_scanPaths; }
    QStringList ignorePaths() const { return m_ignorePaths; }
    qint64 minFileSize() const { return m_minFileSize; }
    // The copies in the scan folders beyond the first of every group: what the sidebar badge counts.
    int duplicateCopyCount() const { return m_duplicateCopyCount; }

    void setScanPaths(const QStringList &paths);
    void setIgnorePaths(const QStringList &rules);
    // Also stores the value under MinFileSizeKey; applies from the next scan.
    void setMinFileSize(qint64 bytes);

    // The app-data folders, the home Trash and ~/DerivedData as path rules, then the name rules, home read anew.
    static QStringList defaultIgnorePaths();
    // $HOME as bytes decoded without loss (the password database's home when HOME is unset or empty),
    // without a trailing "/".
    static QString homePath();

    // Starts a scan of a snapshot of the scan folders, ignore rules, minimum size and hand marks.
    // A scan still running is superseded: it is cancelled and nothing more of it is published. During a
    // deletion the scan waits, once however often asked, with the groups as they are, and starts at its end.
    void startScan();
    // The running scan stops at its next check, or the waiting one is dropped; without one, nothing changes.
    void cancelScan();

    // Marks by rule, over one group (by id; an unknown id changes nothing) or every group, among the copies in the
    // scan folders: a copy outside them is kept. markedForDeletion is left as it is.
    void keepNewest(const QUuid &groupId);
    void keepOldest(const QUuid &groupId);
    void selectAllDuplicates();
    void selectNone();
    void keepNewestInAllGroups();
    void keepOldestInAllGroups();

    // One file, by group and file id: flips its mark and records the hand mark in markedForDeletion.
    void toggleKeep(const QUuid &groupId, const QUuid &fileId);
    // Keeps that file and marks every other copy of its group in the scan folders; markedForDeletion is left as it is.
    void keepOnlyThis(const QUuid &groupId, const QUuid &fileId);

    // The marked copies of the given groups, and the disk space their removal frees as the scan found them:
    // what a deletion of them moves.
    int markedCount(const QList<QUuid> &groupIds) const;
    qint64 markedBytes(const QList<QUuid> &groupIds) const;
    // Of those, what a deletion would move: the marked copies of the groups that keep a copy, and the disk space the
    // scan found them holding; and the marked copies that stay because their group keeps none (a group never loses
    // its last copy).
    struct Movable
    {
        int count = 0;
        qint64 bytes = 0;
        int heldBack = 0;
    };
    Movable movable(const QList<QUuid> &groupIds) const;
    QList<QUuid> groupIds() const;

    struct Deletion {
        // The disk space of the copies moved, as each was right before its move: its blocks (a sparse copy
        // counts what it held), none for a copy whose other name keeps them.
        qint64 freedBytes = 0;
        // The copies this deletion moved to the Trash.
        QStringList movedPaths;
        // Marked copies already gone from their paths when their turn came: done, freeing nothing, never trashed here.
        qint64 goneCount = 0;
        QStringList failureLines; // "path: reason", one per copy that stayed
        FailureCauses causes; // of the copies that stayed
        // Those of them the deletion's own check kept, by its reason.
        DuplicateDeletionCheck::Refusals refusals;
        // Copies found gone or no longer the files the scan read: they leave their groups.
        QList<QUuid> outdatedFileIds;
        QString errorText; // empty without failures
        qint64 leftCount = 0; // marked copies a stop left as they were
        // A stop is no failure: only a copy that stayed when its turn came is one.
        bool success() const { return failureLines.isEmpty(); }
    };
    static constexpr QLatin1String ErrorDomain{"Quillmere.DuplicateService"};
    static constexpr int DeletionErrorCode = 1;
    static constexpr int HistoryPathLimit = 200;
    static constexpr int ReportedFailureLimit = 5;

    // Moves the marked copies of the given groups (by id) to the Trash on the blocking-jobs pool through the
    // service's FileRun, each only after DuplicateDeletionCheck passed it right before its move (a copy it
    // refuses is a failure line, and a group never loses every copy; one already gone counts as done); a stop
    // ends it between two copies. It writes one log line and one history entry for what it did. Then, on the
    // GUI thread in one step, the moved copies and those found gone or changed leave every group, every group
    // left with fewer than two files goes, their paths' hand marks are forgotten; a copy that failed to move
    // while still the file the scan read stays in its group, still marked. Until then
    // isDeleting() is true and marking and a second deletion are refused. False when refused: while a
    // deletion or a scan runs, while another run changes a folder holding a marked copy (run().refusal() says
    // which), or while the program quits.
    bool startDeletion(const QList<QUuid> &groupIds);
    bool isDeleting() const { return m_run.isRunning(); }
    // The deletion in flight: copies done of copies marked.
    const FileRun &run() const { return m_run; }
    // The last deletion's outcome, from its end until a page has shown it.
    const PendingOutcome<Deletion> &deletionOutcome() const { return m_deletionOutcome; }
    // A page showed (or dismissed) the outcome of this serial: it goes, unless a newer one came meanwhile.
    void acknowledgeDeletion(quint64 serial);

    // For tests: called on a scanning thread at each step, before the step is published.
    enum class ScanStep { FolderEntered, HashingStarted, BucketSettled };
    void setScanStepHook(std::function<void(ScanStep)> hook) { m_scanStepHook = std::move(hook); }

Q_SIGNALS:
    void groupsChanged();
    void isScanningChanged(bool scanning);
    void progressChanged(double progress);
    void currentPathChanged(const QString &path);
    void markedForDeletionChanged();
    void hashFailureCountChanged(int count);
    void scanPathsChanged();
    void ignorePathsChanged();
    void minFileSizeChanged(qint64 bytes);
    void duplicateCopyCountChanged(int count);
    void isDeletingChanged(bool deleting);
    // The deletion has ended (isDeleting is false again); a scan that waited starts right after.
    void deletionFinished(const DuplicateService::Deletion &deletion);
    void deletionOutcomeChanged();

private:
    enum class Rule { Newest, Oldest };

    void finishScan(const DuplicateScanner::Result &result);
    void resetScanState();

    void setGroups(const QList<DuplicateFileGroup> &groups);
    void setScanning(bool scanning);
    void setProgress(double progress);
    void setCurrentPath(const QString &path);
    void setHashFailureCount(int count);
    void keepBy(DuplicateFileGroup &group, Rule rule);
    void runScan();
    // Re-checks and moves, counting copies in control and stopping between them once asked; touches no
    // member, so it runs on any thread.
    static Deletion moveMarked(const QList<DuplicateFileGroup> &groups, const QList<QUuid> &groupIds,
                               RunControl &control);
    // Fills errorText, writes the log line and the history entry; any thread.
    static void record(Deletion &deletion);
    // Drops the moved copies and forgets their hand marks.
    void applyDeletion(const Deletion &deletion);
    void endDeletion();

    QList<DuplicateFileGroup> m_groups;
    bool m_isScanning = false;
    double m_progress = 0.0;
    QString m_currentPath;
    QSet<QString> m_markedForDeletion;
    int m_hashFailureCount = 0;
    QStringList m_scanPaths;
    QStringList m_ignorePaths;
    qint64 m_minFileSize = DefaultMinFileSize;
    int m_duplicateCopyCount = 0;
    bool m_scanWaits = false;
    FileRun m_run;
    PendingOutcome<Deletion> m_deletionOutcome;
    std::optional<Deletion> m_lastDeletion;

    quint64 m_generation = 0;
    // The running scan's own stop flag, shared with its worker.
    std::shared_ptr<std::atomic<bool>> m_cancelRequested;
    std::function<void(ScanStep)> m_scanStepHook;
};
