#include "platform/FlatpakCommand.h"

#include "platform/FileName.h"
#include "platform/FlatpakInstallation.h"
#include "platform/ProcessRunner.h"

#include <QStandardPaths>

namespace {

constexpr qsizetype ErrorOutputLimit = 8192;

// Flatpak ends with "error: ..." on its last line; earlier lines are progress.
QString lastLine(const QByteArray &output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            return QString::fromUtf8(trimmed);
    }
    return {};
}

} // namespace

QString FlatpakCommand::program()
{
    const QByteArray chosen = qgetenv(ProgramVariable);
    if (!chosen.isEmpty())
        return FileName::decode(chosen);
    return QStandardPaths::findExecutable(QStringLiteral("flatpak"));
}

QStringList FlatpakCommand::uninstallArguments(const QString &appId, Installation installation)
{
    return {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"),
            installation == Installation::System ? QStringLiteral("--system") : QStringLiteral("--user"), appId};
}

FlatpakCommand::Outcome FlatpakCommand::uninstall(const QString &appId, Installation installation)
{
    if (!FlatpakInstallation::isValidId(appId))
        return {false, QStringLiteral("\"%1\" is not a Flatpak application id.").arg(appId)};
    const QString flatpak = program();
    if (flatpak.isEmpty())
        return {false, QStringLiteral("The flatpak program was not found.")};
    ProcessTag tag;
    tag.errorOutputLimit = ErrorOutputLimit;
    const ProcessResult result = ProcessRunner::instance().run(flatpak, uninstallArguments(appId, installation), tag);
    if (result.succeeded())
        return {true, QString()};
    if (!result.started)
        return {false, result.error.isEmpty() ? QStringLiteral("flatpak could not be started.") : result.error};
    QString message = lastLine(result.errorOutput);
    if (message.startsWith(QLatin1String("error:"), Qt::CaseInsensitive))
        message = message.mid(6).trimmed();
    if (message.isEmpty())
        message = result.crashed ? QStringLiteral("flatpak was stopped.")
                                 : QStringLiteral("flatpak ended with status %1.").arg(result.exitCode);
    return {false, message};
}
