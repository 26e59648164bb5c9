#include "RunGate.h"

#include "foundation/RunControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

RunGate::RunGate(int holdWhenDone)
    : m_state(std::make_shared<State>())
{
    // A run counts its items once before each item: the n-th count comes with n - 1 done.
    m_state->holdAtStep = holdWhenDone + 1;
    RunControl::setStepHook([state = m_state] {
        if (state->steps.fetch_add(1) + 1 != state->holdAtStep)
            return;
        state->reached.store(true);
        while (state->hold.load())
            QThread::msleep(2);
    });
}

RunGate::~RunGate()
{
    release();
    RunControl::setStepHook({});
}

bool RunGate::waitUntilReached(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!isReached()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
