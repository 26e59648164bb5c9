#pragma once

// An administrator runner for tests: records each argv and runs it directly with the test's own rights
// through ProcessRunner::instance() (no pkexec, so argv[0] runs itself), or answers with the outcome
// of a given pkexec exit code without running anything. Installs itself as AdminRunner::instance()
// for its lifetime; thread-safe.

#include "platform/AdminRunner.h"

#include <QMutex>

#include <functional>
#include <optional>

class FakeAdminRunner : public AdminRunner
{
public:
    FakeAdminRunner();
    ~FakeAdminRunner() override;

    // Answer every call as pkexec would with this exit code (126: the prompt was dismissed).
    void setExitCode(int exitCode);
    // Back to running each argv directly.
    void runDirectly();

    // Runs at the start of each call, outside the fake's lock, on the caller's thread.
    void setBeforeCall(const std::function<void(const QStringList &argv)> &hook);

    QList<QStringList> calls() const;

    AdminOutcome execute(const QStringList &argv) override;

private:
    mutable QMutex m_mutex;
    std::optional<int> m_exitCode;
    QList<QStringList> m_calls;
    std::function<void(const QStringList &argv)> m_beforeCall;
};
