#include "HistoryFiles.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryJsonStream.h"
#include "platform/FileName.h"
#include "platform/FileReplacer.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/LocalFiles.h"
#include "platform/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

const QString HistoryFileName = QStringLiteral("history.json");
const QString PendingPrefix = QStringLiteral("history.json.pending-");
const QString ReserveName = QStringLiteral("disk-space-reserve");

// The name FileReplacer gives the new file of a write of history.json: what a write cut short leaves.
bool isCutWriteName(const QString &name)
{
    static const QRegularExpression cut(QStringLiteral("^\\.history\\.json\\.[0-9a-z]+\\.new$"));
    return cut.match(name).hasMatch();
}

void logLoadFailure(const QString &reason)
{
    if (!reason.isEmpty())
        AppLog::general().error(QStringLiteral("Failed to load history.json: ") + reason);
}

bool newerThan(const HistoryEntry &a, const HistoryEntry &b)
{
    return a.timestamp > b.timestamp;
}

// Adds entry to entries, which keep their newest once they hold twice as many as the history keeps.
void keepNewestOf(QList<HistoryEntry> *entries, HistoryEntry &&entry, qsizetype keepNewest)
{
    entries->append(std::move(entry));
    if (keepNewest > 0 && entries->size() >= 2 * keepNewest) {
        std::stable_sort(entries->begin(), entries->end(), newerThan);
        entries->resize(keepNewest);
    }
}

// Drops from files every entry older than the keepNewest newest of all of them; how many stay.
qsizetype keepNewestOfAll(QList<HistoryFiles::LeftBehind> *files, qsizetype keepNewest)
{
    QList<QDateTime> times;
    for (const HistoryFiles::LeftBehind &file : std::as_const(*files)) {
        for (const HistoryEntry &entry : file.entries)
            times.append(entry.timestamp);
    }
    std::nth_element(times.begin(), times.begin() + (keepNewest - 1), times.end(), std::greater<>());
    const QDateTime oldestKept = times.at(keepNewest - 1);
    qsizetype kept = 0;
    for (HistoryFiles::LeftBehind &file : *files) {
        file.entries.removeIf([&](const HistoryEntry &entry) { return entry.timestamp < oldestKept; });
        kept += file.entries.size();
    }
    return kept;
}

} // namespace

HistoryFiles::HistoryFiles(const QString &folder)
    : m_folder(folder)
    , m_filePath(QDir(folder).filePath(HistoryFileName))
    , m_reserve(QDir(folder).filePath(ReserveName))
{
}

HistoryFiles::Read HistoryFiles::readFile(QByteArray *bytes, QString *error, std::optional<LookedAtItem> *looked) const
{
    bytes->clear();
    // Held from here: setting an unreadable file aside moves this very file.
    const LookedAtItem named = LookedAtItem::at(FileName::encode(m_filePath));
    if (looked)
        *looked = named.found() ? std::optional<LookedAtItem>(named) : std::nullopt;
    if (!named.found() && (named.error() == ENOENT || named.error() == ENOTDIR))
        return Read::Missing;

    // Opened without blocking and only as a regular file: a FIFO or a device here must not hang start-up.
    QFile file;
    if (!LocalFiles::openRegularFile(m_filePath, file))
        return Read::Unreadable;
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("the file is larger than %1 MiB").arg(MaxFileBytes / MiB);
        return Read::Unreadable;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Read::Unreadable;
    return Read::Loaded;
}

HistoryFiles::Read HistoryFiles::decode(const QByteArray &bytes, QList<HistoryEntry> *entries, QString *error)
{
    if (!HistoryJson::decode(bytes, entries, error)) {
        entries->clear();
        return Read::Unreadable;
    }
    return Read::Loaded;
}

HistoryFiles::LeftBehindRead HistoryFiles::readLeftBehind(qsizetype keepNewest, LeftBehindSeen *seen,
                                                          qint64 maxBytes) const
{
    LeftBehindRead found;
    const QDir folder(m_folder);
    const QFileInfoList infos =
        folder.entryInfoList({PendingPrefix + u'*', QStringLiteral(".history.json.*.new")},
                             QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    qint64 taken = 0;
    qsizetype kept = 0;
    for (const QFileInfo &info : infos) {
        const QString name = info.fileName();
        const bool cut = isCutWriteName(name);
        if (!cut && !name.startsWith(PendingPrefix))
            continue;
        const FileStatus status = FileStatus::of(folder.filePath(name));
        if (status.kind != FileStatus::Kind::Regular)
            continue;
        const QString identity = QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(name)
                                     .arg(status.size)
                                     .arg(status.modified.toMSecsSinceEpoch())
                                     .arg(status.device)
                                     .arg(status.inode);
        // Known by device and inode: a file of these is removed only under the lock, which the write holds.
        const LookedAtItem item(status.device, status.inode);
        if (seen->undecodable.contains(identity))
            continue;
        if (seen->takenIn.contains(identity)) {
            found.files.append({name, {}, identity, item});
            continue;
        }
        if (taken > 0 && taken + info.size() > maxBytes) {
            if (!cut)
                found.later.append(name);
            continue;
        }
        QFile file;
        if (!LocalFiles::openRegularFile(folder.filePath(name), file))
            continue;
        // The file listed, not one that took its name since.
        const FileStatus opened = FileStatus::ofOpen(file.handle());
        if (opened.device != status.device || opened.inode != status.inode)
            continue;
        QList<HistoryEntry> entries;
        QString error;
        const bool decoded =
            file.size() <= MaxFileBytes
            && HistoryJsonStream::decode(
                file, [&](HistoryEntry &&entry) { keepNewestOf(&entries, std::move(entry), keepNewest); }, &error);
        taken += info.size();
        if (!decoded) {
            entries.clear();
            // A pending file that cannot be read stays where it is, for someone to look at, said once and not read
            // again; a cut write holds only part of a file and goes.
            if (!cut) {
                if (error.isEmpty())
                    error = QStringLiteral("the file is larger than %1 MiB").arg(MaxFileBytes / MiB);
                logLoadFailure(name + QStringLiteral(": ") + error);
                seen->undecodable.insert(identity);
                found.undecodable.append(QStringLiteral("Couldn't read %1: %2").arg(folder.filePath(name), error));
                continue;
            }
        }
        kept += entries.size();
        found.files.append({name, entries, identity, item});
        seen->takenIn.insert(identity);
        if (keepNewest > 0 && kept > keepNewest)
            kept = keepNewestOfAll(&found.files, keepNewest);
    }
    return found;
}

void HistoryFiles::remove(const QList<LeftBehind> &files) const
{
    const FolderHandle folder = FolderHandle::reach(FileName::encode(m_folder));
    if (!folder.isOpen())
        return;
    for (const LeftBehind &file : files) {
        const QByteArray name = FileName::encode(file.name);
        // A name alone: the file there now, once looked at, and only a file.
        const LookedAtItem item = file.item ? *file.item : LookedAtItem::at(folder.descriptor(), name);
        if (file.item || (item.found() && S_ISREG(item.status().st_mode)))
            item.remove(folder.descriptor(), name);
    }
}

bool HistoryFiles::makeFolder(QString *error, int *code) const
{
    // The lock and the file would only say that they found no folder: the folder's own failure says why.
    *code = LocalFiles::makeFolderPath(m_folder);
    if (*code == 0)
        return true;
    *error = QStringLiteral("Couldn't make the folder %1: %2").arg(m_folder, SystemError::text(*code));
    return false;
}

FileLock::State HistoryFiles::lock(FileLock &lock, int waitMs, QString *failure, int *code) const
{
    QString aside;
    const FileLock::State state = lock.lockSettingAside(waitMs, &aside);
    if (!aside.isEmpty())
        AppLog::general().error(
            QStringLiteral("Kept the unusable %1.lock as %2 and made a new one").arg(HistoryFileName, aside));
    if (state != FileLock::State::Locked && state != FileLock::State::Busy) {
        *code = lock.error();
        *failure = QStringLiteral("Couldn't lock %1: %2").arg(lockFilePath(), SystemError::text(*code));
    }
    return state;
}

bool HistoryFiles::setUnreadableFileAside(const std::optional<LookedAtItem> &looked, QString *error, int *code) const
{
    if (!looked)
        return true;
    const FolderHandle folder = FolderHandle::reach(FileName::encode(m_folder));
    const QByteArray base = FileName::encode(HistoryFileName + QStringLiteral(".unreadable-"));
    QByteArray aside = LookedAtItem::stampedName(base, 1);
    // Never overwrite it: without the move, nothing is written. Only the file looked at moves.
    const int moved = folder.isOpen()
        ? looked->moveAsideStamped(folder.descriptor(), FileName::encode(HistoryFileName), base, &aside)
        : (folder.error() != 0 ? folder.error() : EIO);
    const QString name = FileName::decode(aside);
    if (moved == ENOENT)
        return true;
    if (moved != 0) {
        *code = moved == LookedAtItem::Replaced ? 0 : moved;
        *error = QStringLiteral("couldn't keep the unreadable %1 as %2: %3")
                     .arg(HistoryFileName, name,
                          moved == LookedAtItem::Replaced ? QStringLiteral("another file took its place meanwhile")
                                                          : SystemError::text(moved));
        return false;
    }
    AppLog::general().error(QStringLiteral("Kept the unreadable %1 as %2").arg(HistoryFileName, name));
    return true;
}

bool HistoryFiles::withReserve(const std::function<bool()> &write, const QString &what, QString *error, int *code) const
{
    if (write())
        return true;
    const QString firstError = *error;
    const int firstCode = *code;
    // Whatever the cause: a reserve given up for nothing is made again after the next write that succeeds.
    if (!m_reserve.release())
        return false;
    if (!write()) {
        *error = firstError;
        *code = firstCode;
        return false;
    }
    AppLog::general().info(
        QStringLiteral("History: the disk was full; %1 written in the room of %2").arg(what, m_reserve.path()));
    return true;
}

FileReplacer::SpareFile HistoryFiles::spareFile(const QString &what) const
{
    // No inode left: the reserve is the program's own file, and its inode holds the record instead; a record kept
    // with room to spare is kept so with no inode left too.
    return [this, what](int folder, const QByteArray &name) {
        FileDescriptor file = m_reserve.handOver(folder, name);
        if (file.isOpen())
            AppLog::general().info(QStringLiteral("History: no inode left on the disk; %1 written in that of %2")
                                       .arg(what, m_reserve.path()));
        return file;
    };
}

bool HistoryFiles::replace(const QByteArray &text, QString *error, int *code) const
{
    // Written beside the file and renamed over it only when every byte is on the disk: a full disk keeps the
    // old file as it was.
    return withReserve(
        [&] {
            return FileReplacer::replace(m_filePath, text, error, FileReplacer::Sync::Durable,
                                         FileReplacer::NewFile::Private, code, spareFile(HistoryFileName));
        },
        HistoryFileName, error, code);
}

bool HistoryFiles::keepPending(const QList<HistoryEntry> &entries, QString *path, QString *error, int *code) const
{
    QByteArray text;
    if (!HistoryJson::encode(entries, &text, error))
        return false;
    *path = QDir(m_folder).filePath(PendingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    return withReserve(
        [&] {
            return FileReplacer::replace(*path, text, error, FileReplacer::Sync::Durable,
                                         FileReplacer::NewFile::Private, code, spareFile(QFileInfo(*path).fileName()));
        },
        QFileInfo(*path).fileName(), error, code);
}

qint64 HistoryFiles::reserveBytesFor(qint64 historyBytes)
{
    const qint64 wanted = (historyBytes + MiB + MiB - 1) / MiB * MiB;
    return std::clamp(wanted, MinReserveBytes, MaxReserveBytes);
}

bool HistoryFiles::keepReserve(qint64 historyBytes) const
{
    QString aside;
    const bool kept = m_reserve.ensure(reserveBytesFor(historyBytes), &aside);
    if (!aside.isEmpty())
        AppLog::general().error(
            QStringLiteral("Kept what was in place of %1 as %2 and made the reserve anew").arg(ReserveName, aside));
    return kept;
}

bool HistoryFiles::giveUpReserve() const
{
    return m_reserve.release();
}
