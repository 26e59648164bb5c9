#include "OrganizerService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryService.h"
#include "organizer/OrganizeRun.h"


OrganizerService &OrganizerService::shared()
{
    static OrganizerService *service = new OrganizerService;
    return *service;
}

OrganizerService::OrganizerService(QObject *parent)
    : QObject(parent)
{
    connect(&m_run, &FileRun::runningChanged, this, &OrganizerService::stateChanged);
    connect(&m_run, &FileRun::ended, this, [this](int kind) { Q_EMIT runFinished(RunKind(kind)); });
}

bool OrganizerService::organize(const QList<OrganizeItem> &items, const QString &home)
{
    if (items.isEmpty())
        return false;
    // The finish runs only while the run, a member of this service, still exists.
    return m_run.start(int(RunKind::Organize), QStringLiteral("Organizing files"), items.size(),
                       [this, items, home](RunControl &control) -> FileRun::Finish {
                           const OrganizeOutcome outcome = OrganizeRun::organize(items, home, &control);
                           AppLog::organizer().info(OrganizeRun::logLine(outcome));
                           HistoryService::shared().record(OrganizeRun::historyEntry(outcome));
                           return [this, outcome] {
                               // A run that moved nothing leaves the last record to undo as it was.
                               if (outcome.moved > 0)
                                   m_lastMovePairs = outcome.pairs;
                               m_runOutcome.set({outcome.moved, outcome.total});
                               m_undoMessage.clear();
                               Q_EMIT stateChanged();
                           };
                       });
}

bool OrganizerService::undoLastOrganize()
{
    if (m_lastMovePairs.isEmpty())
        return false;
    return m_run.start(int(RunKind::Undo), QStringLiteral("Moving organized files back"), m_lastMovePairs.size(),
                       [this, pairs = m_lastMovePairs](RunControl &control) -> FileRun::Finish {
                           const UndoOutcome outcome = OrganizeRun::undo(pairs, &control);
                           return [this, outcome, pairs] {
                               // Moves a stop kept the undo from reaching stay in the record.
                               m_lastMovePairs = pairs.mid(outcome.restored + outcome.notRestored);
                               m_runOutcome.clear();
                               m_undoMessage.set(OrganizeRun::undoMessage(outcome));
                               Q_EMIT stateChanged();
                           };
                       });
}

void OrganizerService::acknowledge(quint64 runSerial, quint64 undoSerial)
{
    const bool run = m_runOutcome.acknowledge(runSerial);
    const bool undo = m_undoMessage.acknowledge(undoSerial);
    if (run || undo)
        Q_EMIT stateChanged();
}

#include "moc_OrganizerService.cpp"
