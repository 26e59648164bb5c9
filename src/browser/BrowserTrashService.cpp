#include "BrowserTrashService.h"

#include "browser/FileItemActions.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"

#include <QPointer>
#include <QRunnable>

BrowserTrashService &BrowserTrashService::shared()
{
    static BrowserTrashService *service = new BrowserTrashService;
    return *service;
}

BrowserTrashService::BrowserTrashService(QObject *parent)
    : QObject(parent)
{
    // The worker only counts; the count reaches the page at most ten times a second.
    m_progressTimer.setInterval(ProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &BrowserTrashService::publishProgress);
}

bool BrowserTrashService::start(const QStringList &paths, const QString &folder, Kind kind)
{
    if (m_running || paths.isEmpty())
        return false;
    m_running = true;
    m_done = 0;
    m_total = int(paths.size());
    const quint64 batch = ++m_batch;
    auto done = std::make_shared<std::atomic<int>>(0);
    m_workerDone = done;
    m_progressTimer.start();
    Q_EMIT runningChanged(true);
    Q_EMIT progressChanged(m_done, m_total);

    const QPointer<BrowserTrashService> self = MainThread::guard(this);
    JobPools::blocking().start(QRunnable::create([self, paths, folder, kind, batch, done] {
        Outcome outcome;
        outcome.batch = batch;
        outcome.folder = folder;
        if (kind == Kind::SingleItem) {
            outcome.failure = FileItemActions::moveToTrash(paths.constFirst());
            // A single item that failed left the folder as it was: the page keeps its listing and selection.
            outcome.changed = !outcome.failure;
            done->store(1);
        } else {
            outcome.failure = FileItemActions::moveAllToTrash(paths, [done](int count) { done->store(count); });
        }
        MainThread::post(self,
                         [outcome = std::move(outcome)](BrowserTrashService *service) { service->finish(outcome); });
    }));
    return true;
}

void BrowserTrashService::publishProgress()
{
    const int done = m_workerDone ? m_workerDone->load() : m_done;
    if (done == m_done)
        return;
    m_done = done;
    Q_EMIT progressChanged(m_done, m_total);
}

void BrowserTrashService::finish(const Outcome &outcome)
{
    m_progressTimer.stop();
    m_workerDone.reset();
    m_running = false;
    m_done = m_total;
    if (outcome.failure)
        m_unseenFailure = outcome;
    Q_EMIT progressChanged(m_done, m_total);
    Q_EMIT runningChanged(false);
    Q_EMIT finished(outcome);
}

void BrowserTrashService::acknowledgeFailure(quint64 batch)
{
    if (m_unseenFailure && m_unseenFailure->batch == batch)
        m_unseenFailure.reset();
}

#include "moc_BrowserTrashService.cpp"
