/*
 * Keeps the list of live FileRun pointers that FileRun adds, removes and reports changes through,
 * and turns a stop request into a single allEnded signal. stopAll sets the stopping flag and asks
 * each run to stop. From then on, every removal or change checks whether no run is still running,
 * and the first time that holds, allEnded is emitted. resume clears both flags.
 */
#include "RunTracker.h"

#include "foundation/FileRun.h"

#include <QCoreApplication>

RunTracker &RunTracker::shared()
{
    // The tracker is built on the first call and never deleted; the static local makes that first
    // creation happen only once, even across threads.
    static RunTracker *tracker = [] {
        auto *made = new RunTracker;
        // Its queued calls and signals belong to the GUI thread, whichever thread made the first run.
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *tracker;
}

bool RunTracker::isAnyRunning() const
{
    return std::any_of(m_runs.cbegin(), m_runs.cend(), [](const FileRun *run) { return run->isRunning(); });
}

QList<const FileRun *> RunTracker::runningRuns() const
{
    QList<const FileRun *> running;
    for (const FileRun *run : m_runs) {
        if (run->isRunning())
            running.append(run);
    }
    return running;
}

const FileRun *RunTracker::runChanging(const QStringList &folders) const
{
    const QStringList asked = FileRun::outermost(folders);
    for (const FileRun *run : m_runs) {
        if (!run->folderOverlapping(asked).isEmpty())
            return run;
    }
    return nullptr;
}

void RunTracker::stopAll()
{
    m_stopping = true;
    for (FileRun *run : std::as_const(m_runs))
        run->requestStop();
    Q_EMIT changed();
    // Queued: whoever asked connects to allEnded before it can come.
    QMetaObject::invokeMethod(this, &RunTracker::announceIfAllEnded, Qt::QueuedConnection);
}

void RunTracker::resume()
{
    m_stopping = false;
    m_announced = false;
    FileRun::resumeWorkers();
    Q_EMIT changed();
}

void RunTracker::add(FileRun *run)
{
    m_runs.append(run);
}

void RunTracker::remove(FileRun *run)
{
    m_runs.removeAll(run);
    if (m_stopping)
        announceIfAllEnded();
}

void RunTracker::runChanged()
{
    Q_EMIT changed();
    if (m_stopping)
        announceIfAllEnded();
}

void RunTracker::announceIfAllEnded()
{
    // m_announced limits allEnded to one emission per stop, even when both the queued check and a
    // later remove find nothing running.
    if (!m_stopping || m_announced || isAnyRunning())
        return;
    m_announced = true;
    Q_EMIT allEnded();
}

#include "moc_RunTracker.cpp"
