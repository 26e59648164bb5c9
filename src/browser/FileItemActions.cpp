/*
 * Runs the user's create, rename and trash requests through FileSystemService::shared() and turns
 * a returned FileError into alert text, prefixed with what failed and passed through
 * DisplayName::of; success gives nullopt. The batch trash keeps going past failures, collecting
 * one line per item and their causes in FailureCauses, and reports progress and stops through an
 * optional RunControl.
 */
#include "FileItemActions.h"

#include "foundation/DisplayName.h"
#include "foundation/FailureCauses.h"
#include "foundation/FileError.h"
#include "foundation/FileSystemService.h"
#include "foundation/RunControl.h"

#include <cerrno>

QString FileItemActions::typedName(const QString &text)
{
    const auto isBlank = [](QChar ch) { return ch == u'\t' || ch.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    // All-blank text leaves begin equal to end and gives an empty string.
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> FileItemActions::createFolder(const QString &folder, const QString &name)
{
    if (const std::optional<FileError> error = FileSystemService::shared().createFolder(folder, name))
        return QStringLiteral("Couldn't create folder: ") + DisplayName::of(error->message);
    return std::nullopt;
}

std::optional<QString> FileItemActions::rename(const QString &path, const QString &name)
{
    if (const std::optional<FileError> error = FileSystemService::shared().rename(path, name))
        return QStringLiteral("Couldn't rename: ") + DisplayName::of(error->message);
    return std::nullopt;
}

std::optional<QString> FileItemActions::moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected,
                                                    bool *replaced)
{
    const std::optional<FileError> error = FileSystemService::shared().moveToTrash(path, expected);
    // Written on success too: true only for a failure with ESTALE when an expected identity was
    // given.
    if (replaced)
        *replaced = error && expected && error->code == ESTALE;
    if (error)
        return QStringLiteral("Couldn't move to trash: ")
            + DisplayName::of(FailureCauses::reasonOf(*error, FailureCauses::Target::Trash, path));
    return std::nullopt;
}

std::optional<QString> FileItemActions::moveAllToTrash(const QStringList &paths,
                                                       const QList<std::optional<ItemIdentity>> &expected,
                                                       RunControl *control, qint64 *moved)
{
    QStringList failures;
    FailureCauses causes;
    qint64 tried = 0;
    for (const QString &path : paths) {
        if (control) {
            // Checked before each item, so a stop leaves the item in hand done and the rest
            // untouched.
            if (control->stopRequested())
                break;
            control->setDone(tried);
        }
        if (const std::optional<FileError> error =
                FileSystemService::shared().moveToTrash(path, expected.value(tried, std::nullopt))) {
            failures.append(
                DisplayName::of(FileSystemService::lastPathComponent(path) + QStringLiteral(": ") + error->message));
            causes.add(*error, path);
        }
        ++tried;
    }
    // The final count is also reported after a stop.
    if (control)
        control->setDone(tried);
    if (moved)
        *moved = tried - failures.size();
    if (failures.isEmpty())
        return std::nullopt;
    // The cause they all had heads the list of the items that stayed.
    const QString cause = causes.sentence(FailureCauses::Target::Trash);
    // Seven failures give the header with the shared cause if any, five item lines, then "…and 2
    // more".
    QString message = QStringLiteral("Couldn't move %1 item(s) to Trash:").arg(failures.size())
        + (cause.isEmpty() ? QString() : u' ' + cause) + u'\n' + failures.mid(0, MaxListedTrashFailures).join(u'\n');
    if (failures.size() > MaxListedTrashFailures)
        message += QStringLiteral("\n\u2026and %1 more").arg(failures.size() - MaxListedTrashFailures);
    return message;
}
