/*
 * Builds a case-only rename from three injected calls: a no-replace rename, an identity lookup and
 * an exact-byte folder listing. Normally one rename does it. Only when that fails with EEXIST,
 * both paths name the same device and inode in one folder, and the folder lists no entry with the
 * target's exact bytes, does the item go through a temporary name to the target. If that last step
 * fails, the item is renamed back.
 */
#include "CaseOnlyRename.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr qsizetype MaxNameBytes = 255;
constexpr int MaxTemporaryAttempts = 100;

QString folderOf(const QString &path)
{
    // A path without a slash lies in "."; one directly under the root has "/" as its folder, not
    // an empty string.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

MoveOutcome failure(int code, const QString &message)
{
    MoveOutcome outcome;
    outcome.errorCode = code;
    outcome.message = message;
    return outcome;
}

} // namespace

CaseOnlyRename::Calls CaseOnlyRename::systemCalls()
{
    Calls calls;
    calls.rename = [](const QString &from, const QString &to) { return NoReplaceMove::rename(from, to); };
    calls.identity = [](const QString &path, quint64 *device, quint64 *inode) {
        const FileStatus status = FileStatus::of(path);
        *device = status.device;
        *inode = status.inode;
        return status.exists;
    };
    calls.hasEntry = [](const QString &folder, const QString &name) {
        const QByteArray wanted = FileName::encode(name);
        RawDirectory directory(FileName::encode(folder));
        if (!directory.isOpen())
            return false;
        RawDirectory::Type type;
        qsizetype length = 0;
        // Raw bytes are compared, so an entry differing only in case never matches, even on a
        // volume that folds case.
        while (const char *entry = directory.nextEntry(&type, &length)) {
            if (length == wanted.size() && std::memcmp(entry, wanted.constData(), size_t(length)) == 0)
                return true;
        }
        return false;
    };
    return calls;
}

MoveOutcome CaseOnlyRename::rename(const QString &from, const QString &to)
{
    // Built once, on first use; the language makes initialising a function-local static
    // thread-safe.
    static const Calls calls = systemCalls();
    return rename(from, to, calls);
}

MoveOutcome CaseOnlyRename::rename(const QString &from, const QString &to, const Calls &calls)
{
    // The no-replace rename is the existence test; the target is looked at only after EEXIST.
    MoveOutcome direct = calls.rename(from, to);
    if (direct.ok || direct.errorCode != EEXIST || from == to)
        return direct;

    quint64 sourceDevice = 0, sourceInode = 0, targetDevice = 0, targetInode = 0;
    // Different items, or a path where nothing is found, mean a real collision, so the EEXIST
    // stands.
    if (!calls.identity(from, &sourceDevice, &sourceInode) || !calls.identity(to, &targetDevice, &targetInode)
        || sourceDevice != targetDevice || sourceInode != targetInode)
        return direct;
    // The same item under the target: a hard link has its own entry with exactly that name, while a
    // volume that folds case lists only the source's own entry.
    const QString folder = folderOf(to);
    if (folderOf(from) != folder || calls.hasEntry(folder, nameOf(to)))
        return direct;

    const QString prefix = folder == QStringLiteral("/") ? folder : folder + u'/';
    QString temporary;
    MoveOutcome first;
    // Tries " (renaming)", then " (renaming 2)" and so on. Any outcome other than EEXIST ends the
    // loop; after 100 collisions the last EEXIST is returned.
    for (int attempt = 1; attempt <= MaxTemporaryAttempts; ++attempt) {
        temporary = prefix + temporaryName(nameOf(from), attempt);
        first = calls.rename(from, temporary);
        if (first.errorCode != EEXIST)
            break;
    }
    if (!first.ok)
        return first;

    MoveOutcome second = calls.rename(temporary, to);
    if (second.ok)
        return second;
    // The message names the temporary path, because that is where the item is left when restoring
    // fails.
    const MoveOutcome back = calls.rename(temporary, from);
    if (!back.ok)
        return failure(second.errorCode,
                       QStringLiteral("%1 Its old name could not be restored; it is now %2.")
                               .arg(second.message, temporary));
    return second;
}

QString CaseOnlyRename::temporaryName(const QString &name, int attempt)
{
    const QString marker = attempt <= 1 ? QStringLiteral(" (renaming)")
                                        : QStringLiteral(" (renaming %1)").arg(attempt);
    QString kept = name;
    // For example, " (renaming)" is 11 bytes, so the old name is cut to at most 244 encoded bytes.
    const qsizetype room = MaxNameBytes - FileName::encode(marker).size();
    // Shorten the old name a character at a time so no encoded sequence is cut in half.
    while (FileName::encode(kept).size() > room) {
        kept.chop(1);
        // Chopping only the low surrogate would leave a lone high surrogate, so the whole pair
        // goes.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    return kept + marker;
}
