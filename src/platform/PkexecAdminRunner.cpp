#include "PkexecAdminRunner.h"

#include "platform/ProcessRunner.h"

#include <atomic>

namespace {

std::atomic<AdminRunner *> s_replacement{nullptr};

constexpr int DismissedExitCode = 126;
constexpr int NotAuthorizedExitCode = 127;

} // namespace

AdminRunner &AdminRunner::instance()
{
    static PkexecAdminRunner pkexec;
    AdminRunner *replacement = s_replacement.load();
    return replacement ? *replacement : pkexec;
}

void AdminRunner::setInstance(AdminRunner *replacement)
{
    s_replacement.store(replacement);
}

AdminOutcome PkexecAdminRunner::execute(const QStringList &argv)
{
    const QString program = QStringLiteral("/usr/bin/pkexec");
    return outcomeFor(ProcessRunner::instance().run(program, argv), program);
}

AdminOutcome PkexecAdminRunner::outcomeFor(const ProcessResult &result, const QString &program)
{
    AdminOutcome outcome;
    outcome.exitCode = result.exitCode;
    if (!result.started) {
        outcome.message = QStringLiteral("Couldn't start %1: %2").arg(program, result.error);
    } else if (result.crashed) {
        outcome.message = QStringLiteral("The administrator command was stopped (%1)").arg(result.error);
    } else if (result.exitCode == 0) {
        outcome.ok = true;
    } else if (result.exitCode == DismissedExitCode) {
        outcome.cancelled = true;
        outcome.message = QStringLiteral("The administrator password prompt was dismissed");
    } else if (result.exitCode == NotAuthorizedExitCode) {
        // Standard error is not kept, so the exit code is all there is to go on.
        outcome.message = QStringLiteral("Administrator move failed: not authorized (exit code %1)")
                                  .arg(result.exitCode);
    } else {
        outcome.message = QStringLiteral("Administrator move failed (exit code %1)").arg(result.exitCode);
    }
    return outcome;
}
