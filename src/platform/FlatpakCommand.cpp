/*
 * Turns a deployment into a flatpak uninstall command and runs it, either directly through
 * ProcessRunner or with administrator rights through AdminRunner, and boils the result down to an
 * Outcome. Both paths first build the argument vector with uninstallArguments; an empty vector
 * means nothing runs, and refusal says why. A failed run's message is the last non-blank line of
 * flatpak's error output with any leading "error:" removed, and for a direct run that text alone
 * decides permissionDenied. The name helpers check and show a further installation's name the way
 * flatpak's configuration reading would take it.
 */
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
    // Walks back from the end past blank lines: output ending in "\n" splits into a final empty
    // element, which is skipped.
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
    // Case-insensitive, so "Error: No such ref" also loses its first six characters, the length of
    // "error:", and is trimmed to "No such ref".
    if (message.startsWith(QLatin1String("error:"), Qt::CaseInsensitive))
        message = message.mid(6).trimmed();
    return message;
}

// flatpak ignores an installations.d entry whose name is longer than this.
constexpr qsizetype MaxNameLength = 80;
// A name longer than this is shown cut short.
constexpr qsizetype ShownNameLength = 40;

// The only characters flatpak takes in an installation's name.
bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
        || c == u'.';
}

// "a space", "a control character", "“é”": the first character of name flatpak does not take, as a message says it.
QString refusedCharacter(const QString &name)
{
    // Only the first refused character is reported, even when the name holds several.
    const auto found = std::find_if_not(name.cbegin(), name.cend(), isNameCharacter);
    if (found == name.cend())
        return {};
    if (found->isSpace())
        return QStringLiteral("a space");
    // A character beyond the first plane is written in two halves: shown whole.
    const qsizetype at = found - name.cbegin();
    // A high surrogate followed by a low one takes both units, so a character beyond the first
    // plane appears whole inside the quotes.
    const qsizetype length =
        found->isHighSurrogate() && at + 1 < name.size() && name.at(at + 1).isLowSurrogate() ? 2 : 1;
    // A lone surrogate, with no partner to form a character, is reported like a control character
    // rather than shown.
    if (length == 1 && (found->category() == QChar::Other_Control || found->isSurrogate()))
        return QStringLiteral("a control character");
    return QStringLiteral("\u201c%1\u201d").arg(name.mid(at, length));
}

// Why nothing ran: the installation's name, or else the ref.
QString refusal(const FlatpakDeployment &app, const QString &name)
{
    // With no name, or a name nameRefusal accepts, the message blames the application id.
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
    // Only direct runs come through here; permissionDenied is decided from the message text alone.
    outcome.permissionDenied = FlatpakCommand::isPermissionError(message);
    return outcome;
}

} // namespace

QString FlatpakCommand::program()
{
    // An empty variable counts as unset, so the PATH search is used.
    const QByteArray chosen = qgetenv(ProgramVariable);
    if (!chosen.isEmpty())
        return FileName::decode(chosen);
    return QStandardPaths::findExecutable(QStringLiteral("flatpak"));
}

QString FlatpakCommand::nameRefusal(const QString &name)
{
    // flatpak skips such an entry of installations.d, so the name would reach its own installations or none.
    if (name == QLatin1String("default"))
        return QStringLiteral("flatpak takes \u201cdefault\u201d for the system installation");
    if (name == QLatin1String("user") || name == QLatin1String("system"))
        return QStringLiteral("flatpak keeps the name \u201c%1\u201d for its own installation").arg(name);
    if (name.isEmpty())
        return QStringLiteral("it has no name");
    if (const QString character = refusedCharacter(name); !character.isEmpty())
        return QStringLiteral("its name holds %1, and flatpak takes only ASCII letters, digits, \u201c-\u201d, "
                              "\u201c_\u201d and \u201c.\u201d")
            .arg(character);
    if (name.size() > MaxNameLength)
        return QStringLiteral("its name is longer than %1 characters").arg(MaxNameLength);
    return {};
}

QString FlatpakCommand::shownName(const QString &name)
{
    QString shown = name;
    if (shown.size() > ShownNameLength) {
        // Example: a 45-unit name with a high surrogate at index 39 is cut to 39 units so the pair
        // is not split; otherwise it is cut to 40. Either way an ellipsis is added.
        shown.truncate(shown.at(ShownNameLength - 1).isHighSurrogate() ? ShownNameLength - 1 : ShownNameLength);
        shown += QChar(0x2026);
    }
    for (QChar &c : shown) {
        // Control characters and line or paragraph separators become U+FFFD, so the shown name
        // stays on one line.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar(0xFFFD);
    }
    return QStringLiteral("\u201c%1\u201d").arg(shown);
}

QStringList FlatpakCommand::uninstallArguments(const FlatpakDeployment &app, Installation installation,
                                               const QString &name)
{
    const QString ref = FlatpakInstallation::ref(app);
    // A name is allowed only for the System installation and only when nameRefusal accepts it; an
    // empty ref, meaning an invalid id, arch or branch, also refuses.
    if (ref.isEmpty() || (!name.isEmpty() && (installation != Installation::System || !nameRefusal(name).isEmpty())))
        return {};
    // A name takes precedence over the installation flag; without one, System gives --system and
    // User gives --user.
    const QString where = !name.isEmpty()      ? QStringLiteral("--installation=") + name
        : installation == Installation::System ? QStringLiteral("--system")
                                               : QStringLiteral("--user");
    return {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"), where, QStringLiteral("--"), ref};
}

bool FlatpakCommand::isPermissionError(const QString &message)
{
    // The system helper's polkit refusal, polkit failing to ask, and a direct write without rights.
    for (const char *marker :
         {"not allowed for user", "Authorization error", "Permission denied", "Operation not permitted"}) {
        if (message.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

FlatpakCommand::Outcome FlatpakCommand::uninstall(const FlatpakDeployment &app, Installation installation,
                                                  const QString &name)
{
    const QStringList arguments = uninstallArguments(app, installation, name);
    // All three flags false: a refusal is never marked as a permission problem.
    if (arguments.isEmpty())
        return {false, false, false, refusal(app, name)};
    const QString flatpak = program();
    if (flatpak.isEmpty())
        return {false, false, false, QStringLiteral("The flatpak program was not found.")};
    ProcessTag tag;
    tag.errorOutputLimit = ErrorOutputLimit;
    // The tag carries ErrorOutputLimit (8192) to ProcessRunner for the error output; only its last
    // line is used.
    const ProcessResult result = ProcessRunner::instance().run(flatpak, arguments, tag);
    if (result.succeeded())
        return {true, false, false, QString()};
    // A start failure bypasses failure(), so permissionDenied stays false and ProcessRunner's own
    // error text is passed on when it has one.
    if (!result.started)
        return {false, false, false,
                result.error.isEmpty() ? QStringLiteral("flatpak could not be started.") : result.error};
    QString message = errorMessage(result.errorOutput);
    // Used only when the error output has no non-blank line, e.g. "flatpak ended with status 1.".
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
    // The user dismissing the prompt is reported as cancelled, with AdminRunner's message, not as
    // a failure.
    if (outcome.cancelled)
        return {false, true, false, outcome.message};
    // Flatpak's own error when it ran; pkexec's message when it refused or could not start it (127).
    const QString message =
        outcome.exitCode > 0 && outcome.exitCode != 127 ? errorMessage(outcome.errorOutput) : QString();
    // A flatpak failure that wrote no error text falls back to AdminRunner's message.
    return {false, false, false, message.isEmpty() ? outcome.message : message};
}
