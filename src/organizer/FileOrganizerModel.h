#pragma once

// The Organizer page's working state: the rules, the source folder, the preview with its exclusions and
// collapsed groups. Owned by the page and dropped with it; lives on the GUI thread. The organize and undo
// runs, their outcomes and the undo record belong to OrganizerService, which outlives the page: this
// model passes them on, and lists its folder again when a run ends. Built during a run, or before its
// outcome was seen, it shows that run's folder. A preview asked for while a run moves files, or while
// another area's run changes the source folder, waits for that run's end. The preview is made on a worker (the
// folder listed, matched, grouped and each group sorted), and so is a new sort of a large preview: no folder holds up
// the window.

#include "organizer/MovePair.h"
#include "organizer/OrganizeItem.h"
#include "organizer/OrganizerRule.h"
#include "organizer/PreviewGroup.h"
#include "organizer/PreviewSort.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

class FileRun;
class OrganizerService;

class FileOrganizerModel : public QObject
{
    Q_OBJECT

public:
    explicit FileOrganizerModel(QObject *parent = nullptr);
    // With another service than OrganizerService::shared() (tests).
    explicit FileOrganizerModel(OrganizerService &service, QObject *parent = nullptr);
    ~FileOrganizerModel() override;

    OrganizerService &service() const { return m_service; }

    QList<OrganizerRule> rules() const { return m_rules; }
    QString sourceDirectory() const { return m_sourceDirectory; }
    bool isDryRun() const { return m_isDryRun; }
    // How many files the preview took.
    qsizetype previewCount() const { return m_previewCount; }
    // The preview's files made whole with their rules, in preview order: for a few files only.
    QList<OrganizeItem> previewResults() const;
    // A run of the service is in flight, whichever page started it.
    bool isRunning() const;
    // The last organize's outcome is shown: "N moved".
    bool hasRun() const;
    qint64 movedCount() const;
    // "N moved", and how many files were already gone when their turn came.
    QString movedText() const;
    PreviewSort previewSortBy() const { return m_previewSortBy; }
    QSet<QUuid> excludedFileIDs() const { return m_excludedFileIDs; }
    QList<MovePair> lastMovePairs() const;
    std::optional<QString> undoMessage() const;
    // Why files of the last organize stayed where they were, while its outcome is shown and some did.
    std::optional<QString> runFailure() const;
    // While the run that refused the last organize or undo is in flight: which run it is and where.
    std::optional<QString> refusal() const;
    // The run the preview waits for: this service's, or another that changes the source folder.
    const FileRun *previewWaitsFor() const;
    QSet<QUuid> collapsedGroups() const { return m_collapsedGroups; }
    QString home() const { return m_home; }

    // Lists the source folder and gives each loose file to the first enabled rule that takes it; every
    // group opens and every file is included again. While a run is in flight, once it has ended. On a worker: another
    // folder's preview goes at once, the same folder's stays until the new one comes.
    void runPreview();
    // A preview, or a new sort of a large one, is being made.
    bool isPreviewing() const { return m_previewJob != 0 || m_sortJob != 0; }
    // How many previews have come: a new one is told apart from the last even when it reads the same.
    quint64 previewSerial() const { return m_previewSerial; }
    // The preview shown was asked for (not the folder listed again after a run, whose outcome is what is heard).
    bool previewWasAsked() const { return m_previewWasAsked; }
    // A preview up to this many files is sorted at once, on the GUI thread.
    static constexpr qsizetype SortAtOnceLimit = 5000;
    // The page showed the service's outcomes: they go once this model does.
    void noteOutcomesShown();
    // Grouped once per preview: the results redraw far more often than the preview changes.
    QList<PreviewGroup> groupedPreview() const;
    // The rule's group, its files in the order the preview is sorted by (each group is kept sorted).
    PreviewGroup group(const QUuid &ruleId) const;

    // What a folder panel answered: an empty path (cancelled) changes nothing.
    void setSourceDirectory(const QString &path);
    void setDestination(qsizetype index, const QString &path);
    // Looks the rule up by id at the time of the call; an unknown id does nothing.
    void changeGroupDestination(const QUuid &ruleId, const QString &path);
    qsizetype ruleIndex(const QUuid &ruleId) const;
    // Stores the flag; previews again only while a preview lists files.
    void setRuleEnabled(qsizetype index, bool enabled);
    void copyDestinationPath(const OrganizerRule &rule) const;
    // A path as every label, tooltip and the run read it.
    QString expandedPath(const QString &path) const;

    void setDryRun(bool dryRun);
    void setPreviewSortBy(PreviewSort sort);

    // Derived counts of the results header.
    qsizetype selectedCount() const;
    bool isIncluded(const QUuid &fileId) const { return !m_excludedFileIDs.contains(fileId); }
    bool isCollapsed(const QUuid &ruleId) const { return m_collapsedGroups.contains(ruleId); }
    bool allGroupsCollapsed() const;

    void toggleGroupCollapsed(bool collapsed, const QUuid &ruleId);
    void toggleAllGroups(bool allCollapsed);
    void includeGroup(const PreviewGroup &group);
    void excludeGroup(const PreviewGroup &group);
    void toggleFileExclusion(bool included, const QUuid &fileId);
    void includeFile(const QUuid &fileId);
    void excludeFile(const QUuid &fileId);

    // Dry run: previews only. Otherwise organizes.
    void performMainAction();
    // Organizes the chosen files, also none. False, and nothing starts, while a run is in flight or
    // another run changes the folders involved (refusal() then says which).
    bool organize();
    // False, and nothing starts, while a run is in flight, another changes the folders involved, or
    // without an undo record.
    bool undoLastOrganize();

Q_SIGNALS:
    void rulesChanged();
    void sourceDirectoryChanged();
    void previewChanged();
    void exclusionsChanged();
    void collapsedGroupsChanged();
    void previewSortChanged();
    // isPreviewing changed.
    void previewingChanged();
    // isDryRun, isRunning, hasRun, movedCount, lastMovePairs or undoMessage changed.
    void runStateChanged();
    // A run or an undo ended and the folder is previewed again.
    void jobFinished();

private:
    void finishRun();
    void otherRunsChanged();
    const FileRun *otherRunChangingSource() const;
    void setExcluded(const QList<QUuid> &ids, bool excluded);
    void setGroupExcluded(const PreviewGroup &group, bool excluded);
    void takePreview(quint64 job, PreviewSort sortedBy, QList<PreviewGroup> groups);
    void sortPreview();
    static void sortGroups(QList<PreviewGroup> &groups, PreviewSort sort);

    OrganizerService &m_service;

    QList<OrganizerRule> m_rules;
    QString m_sourceDirectory;
    bool m_isDryRun = true;
    // Each group's files sorted by m_previewSortBy: the one copy of the preview.
    QList<PreviewGroup> m_groups;
    qsizetype m_previewCount = 0;
    QString m_previewedFolder;
    quint64 m_previewJob = 0;
    quint64 m_sortJob = 0;
    quint64 m_jobs = 0;
    quint64 m_previewSerial = 0;
    // Asks the preview under way to stop.
    std::shared_ptr<std::atomic<bool>> m_previewStop;
    // jobFinished waits for the folder previewed again.
    bool m_finishAfterPreview = false;
    bool m_nextPreviewAsked = true;
    bool m_previewWasAsked = true;
    bool m_previewWaits = false;
    bool m_sourceChangedByOtherRun = false;
    // What the user asked for when a run over the same folders refused it: "organize" or "undo".
    QString m_refusedAction;
    // The serials of the outcomes this page showed, 0 for none.
    quint64 m_shownRunSerial = 0;
    quint64 m_shownUndoSerial = 0;
    PreviewSort m_previewSortBy = PreviewSort::Size;
    QSet<QUuid> m_excludedFileIDs;
    QSet<QUuid> m_collapsedGroups;
    QString m_home;
};
