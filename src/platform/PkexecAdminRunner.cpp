/*
 * Runs administrator commands through pkexec and turns each finished run into an AdminOutcome.
 * AdminRunner::instance returns the runner stored by setInstance, or one static PkexecAdminRunner
 * when none is stored. execute hands argv to the shared process runner, with the kept standard
 * error capped at ErrorOutputLimit. outcomeFor maps a failed start, a crash or an exit code to ok,
 * cancelled or a message.
 */
#include "PkexecAdminRunner.h"

#include "platform/ProcessRunner.h"

#include <atomic>
#include <cerrno>

namespace {

// Atomic, so setInstance and instance may run on different threads; null selects the pkexec
// runner.
std::atomic<AdminRunner *> s_pkexecAdminRunnerReplacement{nullptr};

constexpr int DismissedExitCode = 126;
constexpr int NotAuthorizedExitCode = 127;
constexpr char PkexecPath[] = "/usr/bin/pkexec";

// What pkexec or the command wrote to standard error, on one line; empty when nothing.
QString errorText(const ProcessResult &result)
{
    return QString::fromUtf8(result.errorOutput).simplified();
}

QString withErrorText(const QString &message, const ProcessResult &result)
{
    const QString text = errorText(result);
    return text.isEmpty() ? message : message + QStringLiteral(": ") + text;
}

} // namespace

AdminRunner &AdminRunner::instance()
{
    static PkexecAdminRunner pkexec;
    AdminRunner *replacement = s_pkexecAdminRunnerReplacement.load();
    return replacement ? *replacement : pkexec;
}

void AdminRunner::setInstance(AdminRunner *replacement)
{
    s_pkexecAdminRunnerReplacement.store(replacement);
}

AdminOutcome PkexecAdminRunner::execute(const QStringList &argv)
{
    const QString program = QString::fromLatin1(PkexecPath);
    ProcessTag tag;
    tag.errorOutputLimit = ErrorOutputLimit;
    return outcomeFor(ProcessRunner::instance().run(program, argv, tag), program);
}

AdminOutcome PkexecAdminRunner::outcomeFor(const ProcessResult &result, const QString &program)
{
    AdminOutcome outcome;
    outcome.exitCode = result.exitCode;
    outcome.errorOutput = result.errorOutput;
    // Checked first: only an ENOENT start of pkexec itself means it is not installed; another
    // program or another error gets the generic start message.
    if (!result.started && result.launchError == ENOENT && program == QLatin1String(PkexecPath)) {
        outcome.message = QStringLiteral("Administrator moves need pkexec, which is not installed.");
    } else if (!result.started) {
        outcome.message = QStringLiteral("Couldn't start %1: %2").arg(program, result.error);
    } else if (result.crashed) {
        outcome.message = QStringLiteral("The administrator command was stopped (%1)").arg(result.error);
    } else if (result.exitCode == 0) {
        outcome.ok = true;
    } else if (result.exitCode == DismissedExitCode) {
        outcome.cancelled = true;
        outcome.message = QStringLiteral("The administrator password prompt was dismissed");
    } else if (result.exitCode == NotAuthorizedExitCode) {
        outcome.message = withErrorText(
                QStringLiteral("Administrator move failed: not authorized (exit code %1)").arg(result.exitCode), result);
    } else if (result.exitCode < 0) {
        outcome.message = withErrorText(QStringLiteral("Administrator move failed: %1").arg(result.error), result);
    } else {
        outcome.message =
                withErrorText(QStringLiteral("Administrator move failed (exit code %1)").arg(result.exitCode), result);
    }
    return outcome;
}
