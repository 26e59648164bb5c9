/*
 * Plays the administrator runner for tests. The constructor installs it, and the destructor waits
 * for pool jobs before removing it. execute() records each argv and then either turns a set exit
 * code into an outcome or runs the program through ProcessRunner; both paths go through
 * PkexecAdminRunner::outcomeFor.
 */
#include "FakeAdminRunner.h"

#include "PoolJobs.h"
#include "platform/PkexecAdminRunner.h"
#include "platform/ProcessRunner.h"

FakeAdminRunner::FakeAdminRunner()
{
    AdminRunner::setInstance(this);
}

FakeAdminRunner::~FakeAdminRunner()
{
    PoolJobs::waitForAll();
    AdminRunner::setInstance(nullptr);
}

void FakeAdminRunner::setExitCode(int exitCode)
{
    QMutexLocker locker(&m_mutex);
    m_exitCode = exitCode;
}

void FakeAdminRunner::runDirectly()
{
    QMutexLocker locker(&m_mutex);
    m_exitCode.reset();
}

void FakeAdminRunner::setBeforeCall(const std::function<void(const QStringList &argv)> &hook)
{
    QMutexLocker locker(&m_mutex);
    m_beforeCall = hook;
}

QList<QStringList> FakeAdminRunner::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

AdminOutcome FakeAdminRunner::execute(const QStringList &argv)
{
    std::optional<int> exitCode;
    // The settings are copied under the lock and the hook is called after the lock is released, so
    // a hook that calls back into the fake does not block on the non-recursive mutex.
    std::function<void(const QStringList &)> beforeCall;
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(argv);
        exitCode = m_exitCode;
        beforeCall = m_beforeCall;
    }
    if (beforeCall)
        beforeCall(argv);
    const QString program = argv.value(0);
    if (exitCode) {
        ProcessResult answered;
        answered.started = true;
        answered.exitCode = *exitCode;
        return PkexecAdminRunner::outcomeFor(answered, program);
    }
    // The same limit on error output as the real runner, so long stderr is cut the same way.
    ProcessTag tag;
    tag.errorOutputLimit = PkexecAdminRunner::ErrorOutputLimit;
    return PkexecAdminRunner::outcomeFor(ProcessRunner::instance().run(program, argv.mid(1), tag), program);
}
