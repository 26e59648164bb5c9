#pragma once

// The Bulk Rename page's working state: the rule chain, the chosen folder and
// its listing, the exclusions and the preview derived from them. Owned by the
// page and dropped with it; GUI thread. The run and the undo, their result and
// the undo record belong to RenameService, which outlives the page: this model
// passes them on and lists its folder again when a run ends. A listing asked
// for while a run changes names, or while another area's run changes the
// folder, waits for that run's end; the folder is listed again once another
// area's run over it has ended.

#include "platform/CaseOnlyRename.h"
#include "rename/RenamePreview.h"
#include "rename/RenameRule.h"
#include "rename/RenameRun.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class FileRun;
class RenameService;

class BulkRenameModel : public QObject
{
    Q_OBJECT

public:
    explicit BulkRenameModel(QObject *parent = nullptr);
    // With another service than RenameService::shared() (tests). Built while a
    // run is in flight or its result is still unseen, it takes that run's folder.
    explicit BulkRenameModel(RenameService &service, QObject *parent = nullptr);
    ~BulkRenameModel() override;

    RenameService &service() const { return m_service; }

    // The chain, first rule applied first. A fresh model holds one empty Find &
    // Replace rule.
    const QList<RenameRule> &rules() const { return m_rules; }
    std::optional<RenameRule> rule(const QUuid &id) const;
    QUuid addRule(RenameRule::RuleType type);
    void removeRule(const QUuid &id);
    // Stores the rule in place of the one with its id; nothing when that rule is
    // gone.
    void setRule(const RenameRule &rule);
    // The Add Rule menu's enabling: no second empty Find/Prefix/Suffix rule, one
    // of each other type.
    bool canAddRule(RenameRule::RuleType type) const;

    const std::optional<QString> &sourceFolder() const { return m_sourceFolder; }
    // The folder panel's answer: chooses the folder and lists it. Rules,
    // exclusions and the result stay.
    void setSourceFolder(const QString &path);
    // Replaces the listing with that folder's names (see RenameListing). While a
    // run is in flight the listing is empty and waits for the run's end.
    void loadFiles(const QString &path);
    const QStringList &sourceFiles() const { return m_sourceFiles; }
    bool isListingHeldBack() const { return m_listingWaits; }
    // The run the listing waits for: this service's, or another that changes the folder.
    const FileRun *listingWaitsFor() const;

    // Exclusions are by name (compared in NFC) and outlive relisting and the
    // choice of another folder.
    bool isExcluded(const QString &name) const;
    void setExcluded(const QString &name, bool excluded);
    // included: how the row looked when it was clicked.
    void toggleExclusion(bool included, const QString &name);
    void includeAll();
    // Excludes exactly the names that change now.
    void selectNone();
    qsizetype excludedCount() const { return m_excluded.size(); }

    // Computed from the current state; cached until the state or the day changes.
    const QList<RenamePair> &previewPairs() const { return preview().pairs; }
    qsizetype changedCount() const { return preview().changedCount; }
    // Why some of those renames will fail, as the preview warns of it; empty when none will for its name.
    QString refusedNamesText() const { return preview().refusalText(); }
    const QSet<QUuid> &noEffectRuleIDs() const { return preview().noEffectRuleIDs; }
    const QSet<QUuid> &handledEarlierRuleIDs() const { return preview().handledEarlierRuleIDs; }

    bool showConfirm() const { return m_showConfirm; }
    // Refused (stays false) while a run is in flight.
    void setShowConfirm(bool shown);
    // A run or an undo of the service is in flight, whichever page started it.
    bool isRenaming() const;
    // Starts a run over the changed, included pairs; false (nothing happens)
    // without a folder or such a pair, while a run or an undo is under way, or
    // while another run changes the folder (refusal() then says which).
    bool performRename();
    // Starts the undo of the last run in that run's folder; false when there is
    // nothing to undo, a job is under way or another run changes that folder.
    bool undoLastRename();
    // While the run that refused the last rename or undo is in flight: which
    // run it is and where.
    std::optional<QString> refusal() const;

    // The result of the last run or undo until a page has shown it.
    std::optional<QString> renameResult() const;
    // The last run or undo counted a failure: the result is shown as an error.
    bool resultIsFailure() const;
    // The result was dismissed.
    void clearResult();
    // The page showed the result: it goes once this model does.
    void noteResultShown();
    const QList<RenameRecordEntry> &lastRenamePairs() const;
    const QString &undoFolder() const;

    // Test seams: the day Date Prefix uses, and the file-system calls of runs and
    // undos.
    void setClock(std::function<QDate()> clock);
    void setRenameCalls(const CaseOnlyRename::Calls &calls) { m_calls = calls; }

Q_SIGNALS:
    void rulesChanged();
    // The folder or its listing changed: rows are new.
    void filesChanged();
    // Names, counts or exclusions may differ; rows are the same.
    void previewChanged();
    // Confirmation, running flag, result or record changed.
    void runStateChanged();
    // A run or an undo ended and the chosen folder is listed again.
    void jobFinished();

private:
    const RenamePreview &preview() const;
    void invalidatePreview();
    void finishRun();
    void clearListing();
    void otherRunsChanged();
    const FileRun *otherRunChanging(const QString &folder) const;

    RenameService &m_service;

    QList<RenameRule> m_rules;
    std::optional<QString> m_sourceFolder;
    QStringList m_sourceFiles;
    QList<ItemIdentity> m_sourceIdentities; // what the listing found under each name
    QStringList m_composedFiles;
    QSet<QString> m_excluded; // NFC forms
    bool m_listingWaits = false;
    bool m_folderChangedByOtherRun = false;
    // What the user asked for when a run over the same folder refused it:
    // "rename" or "undo".
    QString m_refusedAction;
    bool m_showConfirm = false;
    // The serial of the result this page showed, 0 for none.
    quint64 m_shownResult = 0;

    std::function<QDate()> m_clock;
    CaseOnlyRename::Calls m_calls;
    mutable std::optional<RenamePreview> m_preview;
    mutable QDate m_previewDay;
    mutable QElapsedTimer m_dayChecked;
};
