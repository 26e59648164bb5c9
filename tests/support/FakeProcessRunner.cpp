/*
 * Becomes the process runner while it lives. run and startDetached each record a Call and copy the
 * handler under the mutex, then answer outside the lock, so a slow handler holds up no other
 * caller.
 */
#include "FakeProcessRunner.h"

#include "PoolJobs.h"

FakeProcessRunner::FakeProcessRunner()
{
    ProcessRunner::setInstance(this);
}

FakeProcessRunner::~FakeProcessRunner()
{
    PoolJobs::waitForAll();
    ProcessRunner::setInstance(nullptr);
}

void FakeProcessRunner::setHandler(Handler handler)
{
    QMutexLocker locker(&m_mutex);
    m_handler = std::move(handler);
}

ProcessResult FakeProcessRunner::output(const QByteArray &bytes)
{
    ProcessResult result;
    result.started = true;
    result.exitCode = 0;
    result.output = bytes;
    return result;
}

QList<FakeProcessRunner::Call> FakeProcessRunner::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

ProcessResult FakeProcessRunner::run(const QString &program, const QStringList &arguments, const ProcessTag &tag)
{
    Call call{program, arguments, tag, {}, false};
    Handler handler;
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(call);
        handler = m_handler;
    }
    // With no handler, run answers as a started process that exited 0 with empty output.
    return handler ? handler(call) : output({});
}

bool FakeProcessRunner::startDetached(const QString &program, const QStringList &arguments,
                                      const QString &workingDirectory)
{
    Call call{program, arguments, {}, workingDirectory, true};
    Handler handler;
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(call);
        handler = m_handler;
    }
    // With no handler a detached start reports success; with one, only the result's started flag
    // is used.
    return handler ? handler(call).started : true;
}
