#include "RenameService.h"

#include <utility>

RenameService &RenameService::shared()
{
    static RenameService *service = new RenameService;
    return *service;
}

RenameService::RenameService(QObject *parent)
    : QObject(parent)
{
    connect(&m_run, &FileRun::runningChanged, this, &RenameService::stateChanged);
    connect(&m_run, &FileRun::ended, this, [this](int kind) { Q_EMIT runFinished(RunKind(kind)); });
}

bool RenameService::rename(const QString &folder, const QList<RenamePair> &pairs, const CaseOnlyRename::Calls &calls)
{
    if (pairs.isEmpty() || folder.isEmpty() || isRunning())
        return false;
    // Set before the start, which tells pages: the last run's result gives way to the one under way.
    const QString lastFolder = std::exchange(m_runFolder, folder);
    const PendingOutcome<Outcome> lastOutcome = m_outcome;
    m_outcome.clear();
    // The finish runs only while the run, a member of this service, still exists.
    const bool started = m_run.start(int(RunKind::Rename), QStringLiteral("Renaming files"), pairs.size(),
            [this, folder, pairs, calls](RunControl &control) -> FileRun::Finish {
                const RenameRunResult result = RenameRun::rename(folder, pairs, calls, &control);
                return [this, result] {
                    // Only the last run can be undone: one that renamed nothing leaves nothing to undo.
                    m_lastRenamePairs = result.record;
                    m_undoFolder = result.record.isEmpty() ? QString() : result.folder;
                    m_outcome.set({RenameRun::runText(result), result.failed > 0});
                };
            },
            {folder});
    if (!started) {
        m_runFolder = lastFolder;
        m_outcome = lastOutcome;
    }
    return started;
}

bool RenameService::undoLastRename(const CaseOnlyRename::Calls &calls)
{
    if (m_lastRenamePairs.isEmpty() || isRunning())
        return false;
    const QString lastFolder = std::exchange(m_runFolder, m_undoFolder);
    const bool started = m_run.start(int(RunKind::Undo), QStringLiteral("Renaming files back"),
            m_lastRenamePairs.size(),
            [this, folder = m_undoFolder, record = m_lastRenamePairs, calls](RunControl &control) -> FileRun::Finish {
                const RenameRunResult result = RenameRun::undo(folder, record, calls, &control);
                return [this, result, record] {
                    // The undo goes last first: the entries a stop kept it from reaching stay to undo.
                    m_lastRenamePairs = record.mid(0, result.left());
                    if (m_lastRenamePairs.isEmpty())
                        m_undoFolder.clear();
                    m_outcome.set({RenameRun::undoText(result), result.failed > 0});
                };
            },
            {m_undoFolder});
    if (!started)
        m_runFolder = lastFolder;
    return started;
}

void RenameService::acknowledge(quint64 serial)
{
    if (m_outcome.acknowledge(serial))
        Q_EMIT stateChanged();
}

#include "moc_RenameService.cpp"
