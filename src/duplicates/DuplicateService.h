#pragma once

// The Duplicate Finder's engine: scan folders, ignore rules and minimum size, the groups of the last
// scan with their keep marks, scan progress, and moving marked copies to the Trash. One instance for
// the process (shared()); lives on the GUI thread, where all its published state changes. Scans run on
// the blocking-jobs pool and hand every change back to the GUI thread; a newer scan's generation
// drops whatever an older one still sends.

#include "duplicates/DuplicateFileGroup.h"
#include "duplicates/DuplicateScanner.h"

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

class DuplicateService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMinFileSize = 102400;
    static constexpr QLatin1String MinFileSizeKey{"settings.duplicateMinSize"};
    static constexpr QLatin1String AccessContext{"Duplicate Finder"};
    static constexpr QLatin1String HashingText{"Comparing file hashes..."};
    static constexpr QLatin1String CancelledText{"Cancelled"};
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
    bool isScanning() const { return m_isScanning; }
    double progress() const { return m_progress; }
    QString currentPath() const { return m_currentPath; }
    QSet<QString> markedForDeletion() const { return m_markedForDeletion; }
    int hashFailureCount() const { return m_hashFailureCount; }
    QStringList scanPaths() const { return m_scanPaths; }
    QStringList ignorePaths() const { return m_ignorePaths; }
    qint64 minFileSize() const { return m_minFileSize; }
    // The copies beyond the first of every group: what the sidebar badge counts.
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
    // A scan still running is superseded: it is cancelled and nothing more of it is published.
    void startScan();
    // The running scan stops at its next check; without one, nothing changes.
    void cancelScan();

    // Marks by rule, over one group (by id; an unknown id changes nothing) or every group.
    // markedForDeletion is left as it is.
    void keepNewest(const QUuid &groupId);
    void keepOldest(const QUuid &groupId);
    void selectAllDuplicates();
    void selectNone();
    void keepNewestInAllGroups();
    void keepOldestInAllGroups();

    // One file, by group and file id: flips its mark and records the hand mark in markedForDeletion.
    void toggleKeep(const QUuid &groupId, const QUuid &fileId);
    // Keeps that file and marks every other copy of its group; markedForDeletion is left as it is.
    void keepOnlyThis(const QUuid &groupId, const QUuid &fileId);

    // The marked copies of the given groups, and the bytes their removal frees: what deleteMarked moves.
    int markedCount(const QList<QUuid> &groupIds) const;
    qint64 markedBytes(const QList<QUuid> &groupIds) const;
    QList<QUuid> groupIds() const;

    struct Deletion {
        qint64 freedBytes = 0; // the scan's size of every copy moved
        QStringList movedPaths;
        QStringList failureLines; // "path: reason", one per copy that stayed
        QString errorText; // empty without failures
        bool success() const { return failureLines.isEmpty(); }
    };
    static constexpr QLatin1String ErrorDomain{"Quillmere.DuplicateService"};
    static constexpr int DeletionErrorCode = 1;
    static constexpr int HistoryPathLimit = 200;
    static constexpr int ReportedFailureLimit = 5;

    // Moves the marked copies of the given groups (by id) to the Trash, one by one on the GUI thread,
    // each only after DuplicateDeletionCheck passed it right before its move (a copy it refuses is a
    // failure line, and a group never loses every copy); then drops the moved copies from every group
    // and every group left with fewer than two files, forgets the moved paths' hand marks, writes one
    // log line and one history entry. A copy that fails to move stays in its group, still marked.
    // Refused (an empty Deletion) while a background deletion runs.
    Deletion deleteMarked(const QList<QUuid> &groupIds);
    // The same on the blocking-jobs pool: the re-checks and moves run there, and the outcome is applied
    // on the GUI thread in one step, then deletionFinished. Until then isDeleting() is true and marking,
    // scans and a second deletion are refused. False when refused.
    bool startDeletion(const QList<QUuid> &groupIds);
    bool isDeleting() const { return m_isDeleting; }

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
    void deletionFinished(const DuplicateService::Deletion &deletion);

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
    void setDeleting(bool deleting);
    // Re-checks and moves; touches no member, so it runs on any thread.
    static Deletion moveMarked(const QList<DuplicateFileGroup> &groups, const QList<QUuid> &groupIds);
    // Drops the moved copies, forgets their hand marks, fills errorText, writes the log line and history.
    void applyDeletion(Deletion &deletion);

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
    bool m_isDeleting = false;

    quint64 m_generation = 0;
    // The running scan's own stop flag, shared with its worker.
    std::shared_ptr<std::atomic<bool>> m_cancelRequested;
    std::function<void(ScanStep)> m_scanStepHook;
};
