#pragma once

// All the state of the Bulk Rename page: the rule chain, the chosen folder and
// its listing, the exclusions, the preview derived from them, and the run and
// undo with their record and result. Owned by the page and living on the GUI
// thread; runs and undos go to the blocking pool and come back in one step,
// dropped when the model is gone by then.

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

class BulkRenameModel : public QObject
{
    Q_OBJECT

public:
    explicit BulkRenameModel(QObject *parent = nullptr);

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
    // Replaces the listing with that folder's names (see RenameListing).
    void loadFiles(const QString &path);
    const QStringList &sourceFiles() const { return m_sourceFiles; }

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
    const QSet<QUuid> &noEffectRuleIDs() const { return preview().noEffectRuleIDs; }
    const QSet<QUuid> &handledEarlierRuleIDs() const { return preview().handledEarlierRuleIDs; }

    bool showConfirm() const { return m_showConfirm; }
    void setShowConfirm(bool shown);
    bool isRenaming() const { return m_isRenaming; }
    // Starts a run over the changed, included pairs; false (nothing happens)
    // without a folder or while a run or an undo is under way.
    bool performRename();
    // Starts the undo of the last run in that run's folder; false when there is
    // nothing to undo or a job is under way.
    bool undoLastRename();

    const std::optional<QString> &renameResult() const { return m_renameResult; }
    // The last run or undo counted a failure: the result is shown as an error.
    bool resultIsFailure() const { return m_resultIsFailure; }
    void clearResult();
    const QList<RenameRecordEntry> &lastRenamePairs() const { return m_lastRenamePairs; }
    const QString &undoFolder() const { return m_undoFolder; }

    static QString runResultText(qint64 renamed, qint64 errors);
    static QString undoResultText(qint64 restored, qint64 failed);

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

private:
    const RenamePreview &preview() const;
    void invalidatePreview();
    void finishRename(const RenameRunResult &result);
    void finishUndo(const RenameRunResult &result);

    QList<RenameRule> m_rules;
    std::optional<QString> m_sourceFolder;
    QStringList m_sourceFiles;
    QStringList m_composedFiles;
    QSet<QString> m_excluded; // NFC forms
    bool m_showConfirm = false;
    std::optional<QString> m_renameResult;
    bool m_resultIsFailure = false;
    QList<RenameRecordEntry> m_lastRenamePairs;
    QString m_undoFolder;
    bool m_isRenaming = false;

    std::function<QDate()> m_clock;
    CaseOnlyRename::Calls m_calls;
    mutable std::optional<RenamePreview> m_preview;
    mutable QDate m_previewDay;
    mutable QElapsedTimer m_dayChecked;
};
