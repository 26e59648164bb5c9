#include "OrganizerService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryService.h"
#include "foundation/TildePath.h"
#include "organizer/OrganizeRun.h"
#include "organizer/OrganizerPreview.h"
#include "platform/UniqueStringList.h"

#include <utility>

namespace {

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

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

bool OrganizerService::organize(const QString &folder, const QList<PreviewGroup> &groups, const QSet<QUuid> &excluded,
                                qint64 count, const QString &home)
{
    if (isRunning())
        return false;
    // The files leave folder and arrive in the destinations of the groups they are in: both change while the run goes.
    QStringList folders{folder};
    for (const PreviewGroup &group : groups) {
        bool included = false;
        for (qsizetype i = 0; i < group.size() && !included; ++i)
            included = !excluded.contains(group.fileId(i));
        const QString destination = TildePath::expand(group.rule.destination, home);
        if (included && !folders.contains(destination))
            folders.append(destination);
    }
    // Set before the start, which tells pages: a page built during the run shows the run's folder.
    const QString lastFolder = std::exchange(m_runFolder, folder);
    // The finish runs only while the run, a member of this service, still exists.
    const bool started = m_run.start(
        int(RunKind::Organize), QStringLiteral("Organizing files"), count,
        [this, groups, excluded, home](RunControl &control) -> FileRun::Finish {
            // Each file is made whole only as its turn comes: a run over a million files holds two numbers for each.
            const QList<OrganizerPreview::Place> places =
                OrganizerPreview::places(groups, [&excluded](const QUuid &id) { return !excluded.contains(id); });
            const OrganizeOutcome outcome = OrganizeRun::organize(
                places.size(), [&](qsizetype i) { return OrganizerPreview::item(groups, places.at(i)); }, home,
                &control);
            AppLog::organizer().info(OrganizeRun::logLine(outcome));
            HistoryService::shared().record(OrganizeRun::historyEntry(outcome));
            // Worded here: naming the disk of a cause looks at the disks.
            const QString failure = OrganizeRun::failureText(outcome);
            return [this, outcome, failure] {
                // Only the last run can be undone: one that moved nothing leaves nothing to undo.
                m_lastMovePairs = outcome.pairs;
                m_runOutcome.set({outcome.moved, outcome.total, failure, outcome.gone});
                m_undoMessage.clear();
                Q_EMIT stateChanged();
            };
        },
        folders);
    if (!started)
        m_runFolder = lastFolder;
    return started;
}

bool OrganizerService::undoLastOrganize()
{
    if (m_lastMovePairs.isEmpty())
        return false;
    // Tens of thousands of pairs, each folder once.
    UniqueStringList folders;
    for (const MovePair &pair : std::as_const(m_lastMovePairs)) {
        folders.add(parentOf(pair.oldPath()));
        folders.add(parentOf(pair.newPath()));
    }
    return m_run.start(
        int(RunKind::Undo), QStringLiteral("Moving organized files back"), m_lastMovePairs.size(),
        [this, pairs = m_lastMovePairs](RunControl &control) -> FileRun::Finish {
            const UndoOutcome outcome = OrganizeRun::undo(pairs, &control);
            const QString message = OrganizeRun::undoMessage(outcome);
            return [this, outcome, pairs, message] {
                // Moves a stop kept the undo from reaching stay in the record.
                m_lastMovePairs = pairs.mid(outcome.restored + outcome.notRestored);
                m_runOutcome.clear();
                m_undoMessage.set(message);
                Q_EMIT stateChanged();
            };
        },
        folders.list());
}

void OrganizerService::acknowledge(quint64 runSerial, quint64 undoSerial)
{
    const bool run = m_runOutcome.acknowledge(runSerial);
    const bool undo = m_undoMessage.acknowledge(undoSerial);
    if (run || undo)
        Q_EMIT stateChanged();
}

#include "moc_OrganizerService.cpp"
