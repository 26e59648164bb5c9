#pragma once

// The Organizer's runs that move files: organizing the chosen files of a preview and undoing the last
// organize, one at a time whatever page asked, through a FileRun. Holds what outlives the page: the folder
// of the last run, the one-level undo record, and the last run's and undo's outcomes until a page has shown
// them. One instance for the process (shared()); GUI thread.

#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"
#include "organizer/MovePair.h"
#include "organizer/OrganizeItem.h"
#include "organizer/PreviewGroup.h"

#include <QSet>

#include <QList>
#include <QObject>
#include <QString>

class OrganizerService : public QObject
{
    Q_OBJECT

public:
    enum class RunKind { Organize, Undo };

    // What the page says after an organize: how many files it moved, and why those tried stayed.
    struct RunOutcome
    {
        qint64 moved = 0;
        qint64 total = 0;
        QString failure; // empty when every file tried moved
        qint64 gone = 0; // files already gone when their turn came: done, never moved
    };

    static OrganizerService &shared();
    explicit OrganizerService(QObject *parent = nullptr);

    const FileRun &run() const { return m_run; }
    bool isRunning() const { return m_run.isRunning(); }

    // Moves the items, listed in folder, into their rules' destinations ("~" against home), records the
    // run and makes its moves the undo record, also none. False, and nothing starts, while a run is in
    // flight or another run changes folder or a destination (run().refusal() says which).
    // The preview's files but the excluded ones, count of them, are made whole with their rules on the worker.
    bool organize(const QString &folder, const QList<PreviewGroup> &groups, const QSet<QUuid> &excluded, qint64 count,
                  const QString &home);
    // Moves the last organize's files back; false while a run is in flight, another run changes their
    // folders, or without a record.
    bool undoLastOrganize();

    // The folder the run in flight lists from, else that of the last organize.
    const QString &runFolder() const { return m_runFolder; }
    // The moves of the last organize, in move order; empty after its undo.
    QList<MovePair> lastMovePairs() const { return m_lastMovePairs; }
    const PendingOutcome<RunOutcome> &runOutcome() const { return m_runOutcome; }
    const PendingOutcome<QString> &undoMessage() const { return m_undoMessage; }
    // A page showed these outcomes.
    void acknowledge(quint64 runSerial, quint64 undoSerial);

Q_SIGNALS:
    // Running, the record or an outcome changed.
    void stateChanged();
    // A run ended and its outcome is published: previews list the folders again.
    void runFinished(OrganizerService::RunKind kind);

private:
    FileRun m_run;
    QString m_runFolder;
    QList<MovePair> m_lastMovePairs;
    PendingOutcome<RunOutcome> m_runOutcome;
    PendingOutcome<QString> m_undoMessage;
};
