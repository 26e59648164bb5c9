/*
 * Makes a real folder look case-insensitive to CaseOnlyRename. storedPath() resolves a name to the
 * entry that matches it in any case. The lambdas in calls() share State through a shared_ptr, so
 * failures and records still work after calls() has returned and the copies outlive the call.
 */
#include "FakeCaseInsensitiveVolume.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <QDir>

#include <cerrno>

// failAt counts rename calls down to the one that fails, failCode is its errno, and renames logs
// every call, the failed ones too.
struct FakeCaseInsensitiveVolume::State {
    int failAt = 0;
    int failCode = 0;
    QStringList renames;
};

namespace {

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/'));
}

// The stored path that the volume finds for a path, or the path itself when nothing matches.
QString storedPath(const QString &path)
{
    const QString folder = folderOf(path);
    const QString name = nameOf(path);
    const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // The first match in listing order wins; when two names differ only in case, whichever is
        // listed first is found.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    }
    return path;
}

} // namespace

FakeCaseInsensitiveVolume::FakeCaseInsensitiveVolume() : m_state(std::make_shared<State>()) { }

CaseOnlyRename::Calls FakeCaseInsensitiveVolume::calls() const
{
    CaseOnlyRename::Calls calls = CaseOnlyRename::systemCalls();
    const std::shared_ptr<State> state = m_state;
    calls.rename = [state](const QString &from, const QString &to) {
        state->renames << nameOf(from) + QStringLiteral(" -> ") + nameOf(to);
        // failRename(2, EIO): the first call brings failAt to 1 and passes, the second brings it
        // to 0 and fails with EIO, and later calls pass because failAt stays 0.
        if (state->failAt > 0 && --state->failAt == 0) {
            MoveOutcome outcome;
            outcome.errorCode = state->failCode;
            outcome.message = QStringLiteral("failed on purpose");
            return outcome;
        }
        // A target found under any case counts as existing; renaming "a" to "A" resolves "A" to
        // "a" itself and gets EEXIST, as on a real case-folding volume.
        if (FileStatus::of(storedPath(to)).exists) {
            MoveOutcome outcome;
            outcome.errorCode = EEXIST;
            outcome.message = QStringLiteral("%1 already exists").arg(to);
            return outcome;
        }
        // Only the source is resolved to its stored name; the target keeps the case that was asked
        // for.
        return NoReplaceMove::rename(storedPath(from), to);
    };
    calls.identity = [](const QString &path, quint64 *device, quint64 *inode) {
        // Identity is read through the stored name, so two names differing only in case report the
        // same device and inode.
        const FileStatus status = FileStatus::of(storedPath(path));
        *device = status.device;
        *inode = status.inode;
        return status.exists;
    };
    return calls;
}

void FakeCaseInsensitiveVolume::failRename(int nth, int code)
{
    m_state->failAt = nth;
    m_state->failCode = code;
}

QStringList FakeCaseInsensitiveVolume::renames() const
{
    return m_state->renames;
}
