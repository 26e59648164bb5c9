#pragma once

// Bulk Rename's runs that change names: renaming a folder's chosen entries and undoing the last rename,
// one at a time whatever page asked, through a FileRun. Holds what outlives the page: the one-level undo
// record with its folder, and the last outcome until a page has shown it. One instance for the process
// (shared()); GUI thread.

#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"
#include "platform/CaseOnlyRename.h"
#include "rename/RenamePair.h"
#include "rename/RenameRun.h"

#include <QList>
#include <QObject>
#include <QString>

class RenameService : public QObject
{
    Q_OBJECT

public:
    enum class RunKind { Rename, Undo };

    // The result line of a run or an undo.
    struct Outcome {
        QString text;
        bool failure = false; // some item failed: the line is shown as an error
    };

    static RenameService &shared();
    explicit RenameService(QObject *parent = nullptr);

    const FileRun &run() const { return m_run; }
    bool isRunning() const { return m_run.isRunning(); }
    // The folder the run in flight works in, else that of the last one.
    const QString &runFolder() const { return m_runFolder; }

    // Renames the pairs inside folder, in order, and makes its renames the undo record, also none; false,
    // and nothing starts, while a run is in flight, another run changes folder (run().refusal() says
    // which) or without pairs. The last outcome goes at once.
    bool rename(const QString &folder, const QList<RenamePair> &pairs, const CaseOnlyRename::Calls &calls);
    // Renames the last record's entries back in the record's folder; false while a run is in flight,
    // another run changes that folder, or without a record.
    bool undoLastRename(const CaseOnlyRename::Calls &calls);

    // The renames of the last run, in order; what an undo left of them.
    const QList<RenameRecordEntry> &lastRenamePairs() const { return m_lastRenamePairs; }
    const QString &undoFolder() const { return m_undoFolder; }
    const PendingOutcome<Outcome> &outcome() const { return m_outcome; }
    // A page showed the outcome of that serial.
    void acknowledge(quint64 serial);

Q_SIGNALS:
    // Running, the record or the outcome changed.
    void stateChanged();
    // A run ended and its outcome is published: pages list their folders again.
    void runFinished(RenameService::RunKind kind);

private:
    FileRun m_run;
    QString m_runFolder;
    QList<RenameRecordEntry> m_lastRenamePairs;
    QString m_undoFolder;
    PendingOutcome<Outcome> m_outcome;
};
