#include "PoolJobs.h"

#include "RunGate.h"

#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

void PoolJobs::waitForAll()
{
    if (JobPools::waitForDone(0))
        return;
    // Far past any job of a test's small fixtures: only one that waits for something that never comes gets there.
    const QDeadlineTimer deadline(120000);
    do {
        // A job held at a gate, or measuring with a probe that sleeps, would otherwise keep the fixture waiting;
        // each round, as a job let go may start another.
        RunGate::releaseAll();
        ProcessRegistry::instance().terminateAll();
        // A job may wait for the GUI thread (a blocking queued call).
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (deadline.hasExpired())
            qFatal("A job the test started still runs after two minutes, as its fixture goes");
    } while (!JobPools::waitForDone(10));
}
