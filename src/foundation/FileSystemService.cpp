/*
 * Implements the shared file-system service, run on the caller's thread, turning platform results
 * into FileItem records, FileEntry trees or a FileError. Listings and single lookups both build
 * items through itemFrom, so each path's status is read once; a link is followed only to tell
 * whether it leads to a folder. Rename and new folder check the name with checkName before
 * touching the disk. A Trash move counts as done once nothing is left at the path, even when the
 * Trash reported an error. The scan stop flag is the only state, read by each scan's size walk.
 */
#include "FileSystemService.h"

#include "foundation/DiskService.h"
#include "foundation/DistantPast.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/AdminRunner.h"
#include "platform/CaseOnlyRename.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessRegistry.h"
#include "platform/TerminalLauncher.h"
#include "platform/Trash.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

namespace {

// The code returned when the user dismisses the administrator prompt.
constexpr int AdminCancelledCode = -128;
// Returned when the Trash gave no reason of its own, or when the admin move reported success but
// the item is still at its path.
constexpr int StillInPlaceCode = -2;

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// EEXIST and ENOTEMPTY both become EEXIST with a message naming the item; any other code passes
// through without a message.
FileError existingItemError(int code, const QString &name)
{
    if (code == EEXIST || code == ENOTEMPTY)
        return FileError::posix(EEXIST, QStringLiteral("An item named %1 already exists.").arg(quoted(name)));
    return FileError::posix(code);
}

// Gone means nothing at all is at the path: a dangling link is still an item, and an unreadable
// parent proves nothing.
bool isGone(const QString &path)
{
    return FileStatus::of(path).isMissing();
}

// Keeps a lone "/": "/a//" becomes "/a", and "/" stays "/".
QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Builds one item from a status already read, so a listing needs no second look per entry except
// to follow a link. Each call gives a fresh random id, a date the status lacks becomes
// distantPast(), and a folder's size is 0.
FileItem itemFrom(const QString &path, const QString &name, const FileStatus &status)
{
    FileItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.path = path;
    item.isSymlink = status.kind == FileStatus::Kind::SymbolicLink;
    // A link to a folder lists and opens as the folder it leads to.
    item.isDirectory =
        status.kind == FileStatus::Kind::Directory || (item.isSymlink && FileStatus::ofTarget(path).isDirectory());
    item.size = item.isDirectory ? 0 : status.size;
    item.modified = status.modified.isValid() ? status.modified : distantPast();
    item.created = status.created.isValid() ? status.created : distantPast();
    item.ext = FileSystemService::pathExtension(name);
    // Hidden is decided only by a leading dot, not by any flag of the file system.
    item.isHidden = name.startsWith(u'.');
    item.identity = ItemIdentity::from(status);
    return item;
}

} // namespace

// A function-local static is built on the first call in a thread-safe way; the private constructor
// keeps it the only instance.
FileSystemService &FileSystemService::shared()
{
    static FileSystemService service;
    return service;
}

std::optional<FileItem> FileSystemService::makeFileItem(const QString &path) const
{
    const FileStatus status = FileStatus::of(path);
    // Nothing when the status shows no item, whether the path is absent or cannot be looked at.
    if (!status.exists)
        return std::nullopt;
    return itemFrom(path, lastPathComponent(path), status);
}

QList<FileItem> FileSystemService::listDirectory(const QString &path, bool showHidden) const
{
    QList<FileItem> items;
    // The reader drops dot names unless showHidden; an empty optional means the folder could not
    // be read, which callers get as an empty list.
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(path, showHidden);
    if (!entries)
        return items;
    items.reserve(entries->size());
    for (const DirectoryEntry &entry : *entries) {
        // Entries whose status look failed are left out rather than listed with empty fields.
        if (entry.status.exists)
            items.append(itemFrom(joinPath(path, entry.name), entry.name, entry.status));
    }
    return items;
}

FileEntry FileSystemService::scanTree(const QString &path, int depth, int maxDepth, quint64 job,
                                      const FolderTreeScanner::Within &within)
{
    using Context = DiskService::ProbeContext;
    // The walk reads the service's shared stop flag, so setScanCancelled(true) ends every running
    // scan.
    SizeWalk walk(&m_scanCancelled);
    // Registered under job for the walk's whole lifetime, so the registry can stop this scan
    // through its own flag; the registration ends when this function returns.
    const ProcessRegistry::StopRegistration registration(walk.stopFlag(),
                                                         DiskService::probeContextName(Context::Generic), job);
    FolderTreeScanner::SizeProbe probe;
    // Without a size probe, probe stays empty and the scanner measures the folders at maxDepth
    // with the walk itself.
    if (DiskService::hasSizeProbe())
        probe = [job](const QString &folder) { return DiskService::shared().duSize(folder, Context::Generic, job); };
    return FolderTreeScanner(walk, probe).scan(path, depth, maxDepth, within);
}

std::optional<FileError> FileSystemService::moveToTrash(const QString &path,
                                                        const std::optional<ItemIdentity> &expected, bool *gone) const
{
    const TrashOutcome outcome = Trash::instance().moveToTrash(path, expected);
    // A move that succeeded needs no look.
    const bool wasGone = !outcome.ok && isGone(path);
    if (gone)
        *gone = wasGone;
    if (outcome.ok || wasGone)
        return std::nullopt;
    // A reason from the Trash wins; only a failure that gave neither code nor message falls back
    // to the generic message.
    if (outcome.errorCode != 0 || !outcome.message.isEmpty())
        return FileError::posix(outcome.errorCode, outcome.message);
    return FileError{QString::fromLatin1(FileError::TrashDomain), StillInPlaceCode,
                     QStringLiteral("Couldn't move %1 to the Trash. If it's an app, make sure it's quit first. "
                                    "Some apps in /Applications also need admin permission to remove.")
                         .arg(quoted(lastPathComponent(path)))};
}

std::optional<FileError> FileSystemService::moveToTrashAsAdmin(const QString &path) const
{
    const QString domain = QString::fromLatin1(FileError::AdminTrashDomain);
    const AdminOutcome outcome = AdminRunner::instance().moveToTrash(path, Trash::instance());
    // A cancelled prompt is checked first, before any error code the outcome may carry.
    if (outcome.cancelled)
        return FileError{domain, AdminCancelledCode, QStringLiteral("Admin authorization was cancelled.")};
    // The Trash refused a name before any prompt: the system's error says why.
    if (!outcome.ok && outcome.errorCode != 0)
        return FileError::posix(outcome.errorCode, outcome.message);
    if (!outcome.ok) {
        // The helper's nonzero exit code is kept; 0 becomes -1 so the error never carries a
        // success code.
        return FileError{domain, outcome.exitCode != 0 ? outcome.exitCode : -1,
                         outcome.message.isEmpty() ? QStringLiteral("Admin trash failed") : outcome.message};
    }
    // Success is confirmed by a look at the path: anything still there is reported with
    // StillInPlaceCode.
    if (!isGone(path))
        return FileError{domain, StillInPlaceCode,
                         QStringLiteral("Admin trash reported success but the file is still in place.")};
    return std::nullopt;
}

std::optional<FileError> FileSystemService::rename(const QString &path, const QString &newName) const
{
    if (std::optional<FileError> refused = checkName(newName))
        return refused;
    // Trailing slashes go first, so "/a/b/" renames b rather than an empty last component.
    const QString source = withoutTrailingSlashes(path);
    const qsizetype slash = source.lastIndexOf(u'/');
    // A path with no slash, or the root itself, has no parent folder to rename within.
    if (slash < 0 || source == QStringLiteral("/"))
        return FileError::posix(EINVAL, QStringLiteral("%1 can't be renamed.").arg(quoted(source)));
    // Keeps the parent with its slash: "/a/b" and "c" give "/a/c"; "/b" and "c" give "/c".
    const QString destination = source.left(slash + 1) + newName;
    // Its own name: nothing to do, as long as the item is there.
    if (destination == source) {
        const FileStatus status = FileStatus::of(source);
        // A missing item reports the status's own error code.
        return status.exists ? std::nullopt : std::optional<FileError>(FileError::posix(status.error));
    }
    // A rename never copies; a change of letter case alone also works on volumes that ignore case.
    const MoveOutcome outcome = CaseOnlyRename::rename(source, destination);
    // Every failure goes through existingItemError, so a taken name reads as "already exists".
    if (!outcome.ok)
        return existingItemError(outcome.errorCode, newName);
    return std::nullopt;
}

std::optional<FileError> FileSystemService::createFolder(const QString &parentPath, const QString &name) const
{
    if (std::optional<FileError> refused = checkName(name))
        return refused;
    const QString parent = withoutTrailingSlashes(parentPath);
    // After trimming, only "/" ends with a slash: "/" and "x" give "/x", "/a" and "x" give "/a/x".
    const QString folder = parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
    // makeFolder returns 0 on success and an errno value otherwise.
    if (const int code = LocalFiles::makeFolder(folder))
        return existingItemError(code, name);
    return std::nullopt;
}

std::optional<QString> FileSystemService::readTextPreview(const QString &path, qint64 maxBytes) const
{
    const std::optional<QByteArray> bytes = LocalFiles::readRegularFilePrefix(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    // Stateless decodes the bytes as one whole, so a character cut off at maxBytes is an error and
    // the whole preview is refused.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void FileSystemService::openInTerminal(const QString &path) const
{
    QString folder = path;
    // Only "~" alone or followed by "/" is expanded: "~/src" becomes the home path plus "/src";
    // "~bob" is left as it is.
    if (folder == QStringLiteral("~") || folder.startsWith(QStringLiteral("~/")))
        folder.replace(0, 1, LocalFiles::homePath());
    TerminalLauncher::instance().openTerminal(folder);
}

std::optional<FileError> FileSystemService::checkName(const QString &name)
{
    if (name.isEmpty())
        return FileError::posix(EINVAL, QStringLiteral("A name can't be empty."));
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return FileError::posix(EINVAL, QStringLiteral("%1 can't be used as a name.").arg(quoted(name)));
    if (name.contains(u'/'))
        return FileError::posix(EINVAL, QStringLiteral("A name can't contain %1.").arg(quoted(QStringLiteral("/"))));
    if (name.contains(QChar(u'\0')))
        return FileError::posix(EINVAL, QStringLiteral("A name can't contain a null character."));
    // Measured on the encoded form from FileName::encode, not in QChars, so a short name of wide
    // characters can still exceed the limit.
    if (FileName::encode(name).size() > MaxNameBytes)
        return FileError::posix(ENAMETOOLONG, QStringLiteral("A name can't be longer than 255 bytes."));
    return std::nullopt;
}

QString FileSystemService::lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    // Trailing slashes are skipped but never the first character: "///" stops at end 1 and gives
    // "/".
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    // "/a/b/" gives "b" (end 4, slash 2); "name" has no slash and is returned whole; "/a" gives
    // "a".
    if (slash < 0 || end == 1)
        return path.left(end);
    return path.mid(slash + 1, end - slash - 1);
}

QString FileSystemService::pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name that starts with a dot has one too: ".env" is "env", so it gets the text preview.
    if (dot < 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}
