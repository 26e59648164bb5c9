#pragma once

// A process runner for tests: records every call and answers from a handler instead of starting
// anything. Thread-safe, since services call it from workers.

#include "platform/ProcessRunner.h"

#include <QMutex>

#include <functional>

class FakeProcessRunner : public ProcessRunner
{
public:
    struct Call {
        QString program;
        QStringList arguments;
        ProcessTag tag;
        QString workingDirectory;
        bool detached = false;
    };
    using Handler = std::function<ProcessResult(const Call &)>;

    // Installs itself as ProcessRunner::instance() for its lifetime.
    FakeProcessRunner();
    ~FakeProcessRunner() override;

    void setHandler(Handler handler);
    // A result with exit code 0 and this output for every run.
    static ProcessResult output(const QByteArray &bytes);

    QList<Call> calls() const;

    ProcessResult run(const QString &program, const QStringList &arguments, const ProcessTag &tag = {}) override;
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = {}) override;

private:
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<Call> m_calls;
};
