/*
 * Installs a step hook on RunControl that counts the worker's calls and spins while the gate
 * holds; the counter and flags live in a State shared by gate and hook. Every gate's State is
 * listed weakly so releaseAll can open any gate still alive.
 */
#include "RunGate.h"

#include "foundation/RunControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <vector>

namespace {

// Guards the list of gates, which constructors change and releaseAll reads.
QMutex s_gatesMutex;

} // namespace

std::vector<std::weak_ptr<RunGate::State>> &RunGate::gates()
{
    static std::vector<std::weak_ptr<State>> live;
    return live;
}

RunGate::RunGate(int holdWhenDone)
    : m_state(std::make_shared<State>())
{
    // A run counts its items once before each item: the n-th count comes with n - 1 done.
    m_state->holdAtStep = holdWhenDone + 1;
    // The hook keeps its own shared_ptr, so the State outlives the gate while a worker is still in
    // it. With holdWhenDone 2, holdAtStep is 3 and the third count holds, after two items are
    // done.
    RunControl::setStepHook([state = m_state] {
        if (state->steps.fetch_add(1) + 1 != state->holdAtStep)
            return;
        state->reached.store(true);
        // Polls every 2 ms, so a release from any thread ends the wait.
        while (state->hold.load())
            QThread::msleep(2);
    });
    const QMutexLocker locker(&s_gatesMutex);
    // Drops the entries of gates already gone before adding this one, so the list does not grow
    // test after test.
    std::erase_if(gates(), [](const std::weak_ptr<State> &gate) { return gate.expired(); });
    gates().push_back(m_state);
}

RunGate::~RunGate()
{
    // Releasing first lets a held worker leave the loop before the hook is removed.
    release();
    RunControl::setStepHook({});
}

void RunGate::releaseAll()
{
    const QMutexLocker locker(&s_gatesMutex);
    for (const std::weak_ptr<State> &gate : gates()) {
        if (const std::shared_ptr<State> state = gate.lock())
            state->hold.store(false);
    }
}

bool RunGate::waitUntilReached(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!isReached()) {
        if (deadline.hasExpired())
            return false;
        // Keeps this thread's events flowing while the worker makes its way to the gate.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
