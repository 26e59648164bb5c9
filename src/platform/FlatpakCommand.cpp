#include "platform/FlatpakCommand.h"

#include "platform/AdminRunner.h"
#include "platform/FileName.h"
#include "platform/FlatpakInstallation.h"
#include "platform/ProcessRunner.h"

#include <QStandardPaths>

#include <algorithm>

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

QString errorMessage(const QByteArray &errorOutput)
{
    QString message = lastLine(errorOutput);
    if (message.startsWith(QLatin1String("error:"), Qt::CaseInsensitive))
        message = message.mid(6).trimmed();
    return message;
}

constexpr qsizetype MaxNameLength = 255;
// A name longer than this is shown cut short.
constexpr qsizetype ShownNameLength = 40;

// An installation's name as one word of text: anything else is no name installations.d gives.
bool isValidName(const QString &name)
{
    return !name.isEmpty() && name.size() <= MaxNameLength && std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    });
}

// The name flatpak gives the system installation: --installation=default is --system.
bool isReservedName(const QString &name)
{
    return name == QLatin1String("default");
}

// Why nothing ran: the installation's name, or else the ref.
QString refusal(const FlatpakDeployment &app, const QString &name)
{
    const QString why = name.isEmpty() ? QString() : FlatpakCommand::nameRefusal(name);
    if (why.isEmpty())
        return QStringLiteral("\"%1\" is not a Flatpak application.").arg(app.id);
    return QStringLiteral("The Flatpak installation %1 can't be named to flatpak: %2.")
        .arg(FlatpakCommand::shownName(name), why);
}

FlatpakCommand::Outcome failure(const QString &message)
{
    FlatpakCommand::Outcome outcome;
    outcome.message = message;
    outcome.permissionDenied = FlatpakCommand::isPermissionError(message);
    return outcome;
}

} // namespace

QString FlatpakCommand::program()
{
    const QByteArray chosen = qgetenv(ProgramVariable);
    if (!chosen.isEmpty())
        return FileName::decode(chosen);
    return QStandardPaths::findExecutable(QStringLiteral("flatpak"));
}

QString FlatpakCommand::nameRefusal(const QString &name)
{
    if (isReservedName(name))
        return QStringLiteral("flatpak takes \u201cdefault\u201d for the system installation");
    if (name.isEmpty())
        return QStringLiteral("it has no name");
    if (name.size() > MaxNameLength)
        return QStringLiteral("its name is longer than %1 characters").arg(MaxNameLength);
    if (!isValidName(name))
        return QStringLiteral("its name has a space or a control character");
    return {};
}

QString FlatpakCommand::shownName(const QString &name)
{
    QString shown = name;
    if (shown.size() > ShownNameLength) {
        shown.truncate(shown.at(ShownNameLength - 1).isHighSurrogate() ? ShownNameLength - 1 : ShownNameLength);
        shown += QChar(0x2026);
    }
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar(0xFFFD);
    }
    return QStringLiteral("\u201c%1\u201d").arg(shown);
}

QStringList FlatpakCommand::uninstallArguments(const FlatpakDeployment &app, Installation installation,
                                               const QString &name)
{
    const QString ref = FlatpakInstallation::ref(app);
    if (ref.isEmpty() || (!name.isEmpty() && (installation != Installation::System || !nameRefusal(name).isEmpty())))
        return {};
    const QString where = !name.isEmpty()      ? QStringLiteral("--installation=") + name
        : installation == Installation::System ? QStringLiteral("--system")
                                               : QStringLiteral("--user");
    return {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"), where, QStringLiteral("--"), ref};
}

bool FlatpakCommand::isPermissionError(const QString &message)
{
    // The system helper's polkit refusal, polkit failing to ask, and a direct write without rights.
    for (const char *marker : {"not allowed for user", "Authorization error", "Permission denied",
                               "Operation not permitted"}) {
        if (message.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

FlatpakCommand::Outcome FlatpakCommand::uninstall(const FlatpakDeployment &app, Installation installation,
                                                  const QString &name)
{
    const QStringList arguments = uninstallArguments(app, installation, name);
    if (arguments.isEmpty())
        return {false, false, false, refusal(app, name)};
    const QString flatpak = program();
    if (flatpak.isEmpty())
        return {false, false, false, QStringLiteral("The flatpak program was not found.")};
    ProcessTag tag;
    tag.errorOutputLimit = ErrorOutputLimit;
    const ProcessResult result = ProcessRunner::instance().run(flatpak, arguments, tag);
    if (result.succeeded())
        return {true, false, false, QString()};
    if (!result.started)
        return {false, false, false,
                result.error.isEmpty() ? QStringLiteral("flatpak could not be started.") : result.error};
    QString message = errorMessage(result.errorOutput);
    if (message.isEmpty())
        message = result.crashed ? QStringLiteral("flatpak was stopped.")
                                 : QStringLiteral("flatpak ended with status %1.").arg(result.exitCode);
    return failure(message);
}

FlatpakCommand::Outcome FlatpakCommand::uninstallAsAdmin(const FlatpakDeployment &app, const QString &name)
{
    const QStringList arguments = uninstallArguments(app, Installation::System, name);
    if (arguments.isEmpty())
        return {false, false, false, refusal(app, name)};
    const QString flatpak = program();
    // pkexec runs argv[0] as given: only a full path.
    if (!flatpak.startsWith(u'/'))
        return {false, false, false, QStringLiteral("The flatpak program was not found.")};
    const AdminOutcome outcome = AdminRunner::instance().execute(QStringList{flatpak} + arguments);
    if (outcome.ok)
        return {true, false, false, QString()};
    if (outcome.cancelled)
        return {false, true, false, outcome.message};
    // Flatpak's own error when it ran; pkexec's message when it refused or could not start it (127).
    const QString message = outcome.exitCode > 0 && outcome.exitCode != 127 ? errorMessage(outcome.errorOutput)
                                                                            : QString();
    return {false, false, false, message.isEmpty() ? outcome.message : message};
}
