#include "AnalyzerTrashRun.h"

#include "foundation/DisplayName.h"
#include "foundation/FailureCauses.h"
#include "foundation/FileSystemService.h"
#include "foundation/RunControl.h"
#include "platform/FileStatus.h"
#include "platform/ItemIdentity.h"

#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace {

// The very item scanned (device and inode), and a file also unchanged (size and modification time).
ItemIdentity scannedIdentity(const FileEntry &scanned)
{
    return ItemIdentity{.known = true,
                        .isDirectory = scanned.isDirectory,
                        .device = scanned.device,
                        .inode = scanned.inode,
                        .size = scanned.fileSize,
                        .modified = scanned.modified};
}

} // namespace

AnalyzerTrashRun::AnalyzerTrashRun(QObject *parent)
    : QObject(parent)
{
    connect(&m_run, &FileRun::runningChanged, this, &AnalyzerTrashRun::runningChanged);
    connect(&m_run, &FileRun::ended, this, [this] {
        if (std::exchange(m_item, std::nullopt))
            Q_EMIT finished(std::exchange(m_removal, {}), m_moved);
    });
}

bool AnalyzerTrashRun::start(const FileEntry &entry, const FileEntryTree::Removal &removal)
{
    if (m_run.isRunning() || entry.path.isEmpty())
        return false;
    FileEntry scanned = entry;
    scanned.children.reset(); // the item alone is checked; its subtree stays with the tree
    // Set first: pages show which item moves as soon as the run says it started.
    m_item = scanned;
    m_removal = removal;
    m_removal.path = scanned.path;
    m_moved = false;
    m_gone = false;
    // The finish runs only while the run, a member of this object, exists.
    const bool started = m_run.start(0, QStringLiteral("Moving an item to the Trash"), 1,
                                     [this, scanned](RunControl &control) -> FileRun::Finish {
                                         control.setDone(0);
                                         if (control.stopRequested())
                                             return {};
                                         bool gone = false;
                                         const std::optional<FileError> error = move(scanned, &gone);
                                         // Said off the GUI thread: the cause is looked at on the item's disk.
                                         const QString failure = error ? failureText(*error, scanned.path) : QString();
                                         control.setDone(1);
                                         return [this, error, failure, gone] {
                                             m_moved = !error;
                                             m_gone = gone;
                                             if (error)
                                                 m_failure.set(failure);
                                             else
                                                 Q_EMIT moved(m_removal);
                                         };
                                     },
                                     {QFileInfo(scanned.path).path()});
    if (!started) {
        m_item.reset();
        m_removal = {};
    }
    return started;
}

std::optional<FileError> AnalyzerTrashRun::move(const FileEntry &scanned, bool *gone)
{
    // Re-checked right before the move: the row may describe an item that was replaced since the scan. One
    // already gone is what the user asked for: it leaves the map as a moved one does.
    const FileStatus now = FileStatus::of(scanned.path);
    if (gone)
        *gone = now.isMissing();
    if (now.isMissing())
        return std::nullopt;
    if (!now.exists)
        return FileError::posix(now.error);
    if (!scannedIdentity(scanned).matches(now))
        return FileError::posix(ESTALE, QStringLiteral("it changed since the scan"));
    return FileSystemService::shared().moveToTrash(scanned.path, scannedIdentity(scanned));
}

QString AnalyzerTrashRun::failureText(const FileError &error, const QString &path)
{
    return QStringLiteral("Couldn't move to trash: ")
        + DisplayName::of(FailureCauses::reasonOf(error, FailureCauses::Target::Trash, path));
}

#include "moc_AnalyzerTrashRun.cpp"
