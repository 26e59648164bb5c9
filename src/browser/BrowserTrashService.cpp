#include "BrowserTrashService.h"

#include "browser/FileItemActions.h"
#include "foundation/RunControl.h"

#include <utility>

BrowserTrashService &BrowserTrashService::shared()
{
    static BrowserTrashService *service = new BrowserTrashService;
    return *service;
}

BrowserTrashService::BrowserTrashService(QObject *parent)
    : QObject(parent)
{
    connect(&m_run, &FileRun::runningChanged, this, &BrowserTrashService::runningChanged);
    connect(&m_run, &FileRun::progressChanged, this,
            [this](qint64 done, qint64 total) { Q_EMIT progressChanged(int(done), int(total)); });
    connect(&m_run, &FileRun::ended, this, [this] {
        if (const std::optional<Outcome> outcome = std::exchange(m_lastOutcome, std::nullopt))
            Q_EMIT finished(*outcome);
    });
}

bool BrowserTrashService::start(const QStringList &paths, const QString &folder, Kind kind,
                                const QList<std::optional<ItemIdentity>> &expected)
{
    if (paths.isEmpty())
        return false;
    // Moves run on a worker: a long selection, a slow disk or a large trashed folder's checks never stall a page,
    // and leaving the page neither stops the batch nor loses its outcome.
    return m_run.start(int(kind), QStringLiteral("Moving items to the Trash"), paths.size(),
                       [this, paths, folder, kind, expected](RunControl &control) -> FileRun::Finish {
                           Outcome outcome;
                           outcome.folder = folder;
                           outcome.firstPath = paths.constFirst();
                           if (kind == Kind::SingleItem) {
                               control.setDone(0);
                               const bool tried = !control.stopRequested();
                               bool replaced = false;
                               if (tried)
                                   outcome.failure = FileItemActions::moveToTrash(
                                       paths.constFirst(), expected.value(0, std::nullopt), &replaced);
                               if (replaced)
                                   outcome.replaced.append(paths.constFirst());
                               // A single item that failed (or was never tried) left the folder as it was: the
                               // page keeps its listing and selection.
                               outcome.changed = tried && !outcome.failure;
                               outcome.moved = outcome.changed ? 1 : 0;
                               control.setDone(tried ? 1 : 0);
                           } else {
                               outcome.failure =
                                   FileItemActions::moveAllToTrash(paths, expected, &control, &outcome.moved);
                           }
                           // Applied on the GUI thread while the run, a member of this service, exists.
                           return [this, outcome] {
                               if (outcome.failure)
                                   m_unseenFailure.set(outcome);
                               m_lastOutcome = outcome;
                           };
                       },
                       {folder});
}

void BrowserTrashService::acknowledgeFailure(quint64 serial)
{
    m_unseenFailure.acknowledge(serial);
}

#include "moc_BrowserTrashService.cpp"
