#include "HistoryService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryJson.h"
#include "platform/FileLock.h"
#include "platform/KnownFolders.h"
#include "platform/LocalFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <algorithm>

namespace {

const QString HistoryFileName = QStringLiteral("history.json");

void logSaveFailure(const QString &reason)
{
    AppLog::general().error(QStringLiteral("Failed to save history: ") + reason);
}

void logLoadFailure(const QString &reason)
{
    if (!reason.isEmpty())
        AppLog::general().error(QStringLiteral("Failed to load history.json: ") + reason);
}

} // namespace

HistoryService &HistoryService::shared()
{
    static HistoryService *const service = new HistoryService(defaultFolder());
    return *service;
}

QString HistoryService::defaultFolder()
{
    // $XDG_DATA_HOME, and with HOME unset the real home's data folder rather than "/.local/share".
    return KnownFolders::fromEnvironment().dataHome() + QStringLiteral("/Quillmere");
}

HistoryService::HistoryService(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_filePath(QDir(folder).filePath(HistoryFileName))
{
    // A writer on a worker may be the first user; the published list belongs to the GUI thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());

    // Failure is left to the first write, which reports it.
    QDir().mkpath(m_folder);
    load();
}

QString HistoryService::lockFilePath() const
{
    return m_filePath + QStringLiteral(".lock");
}

HistoryService::Read HistoryService::readBytes(QByteArray *bytes, QString *error) const
{
    bytes->clear();
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink())
        return Read::Missing;

    // Opened without blocking and only as a regular file: a FIFO or a device here must not hang start-up.
    QFile file;
    if (!LocalFiles::openRegularFile(m_filePath, file))
        return Read::Unreadable;
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("the file is larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024));
        return Read::Unreadable;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Read::Unreadable;
    return Read::Loaded;
}

HistoryService::Read HistoryService::decode(const QByteArray &bytes, QList<HistoryEntry> *entries, QString *error)
{
    if (!HistoryJson::decode(bytes, entries, error)) {
        entries->clear();
        return Read::Unreadable;
    }
    return Read::Loaded;
}

void HistoryService::noteSynced(Read read, const QByteArray &bytes)
{
    m_syncedRead = read;
    m_syncedBytes = bytes;
    m_syncedIds.clear();
    for (const HistoryEntry &entry : std::as_const(m_entries))
        m_syncedIds.insert(entry.id);
}

void HistoryService::load()
{
    QByteArray bytes;
    QString error;
    Read read = readBytes(&bytes, &error);
    QList<HistoryEntry> loaded;
    if (read == Read::Loaded)
        read = decode(bytes, &loaded, &error);
    logLoadFailure(error);
    m_syncedRead = read;
    m_syncedBytes = bytes;
    // Unreadable is an empty history, but the file may still hold someone's records: keep it.
    if (read == Read::Unreadable)
        m_fileNeedsSettingAside = true;
    for (const HistoryEntry &entry : std::as_const(loaded))
        m_syncedIds.insert(entry.id);
    if (loaded.isEmpty())
        return;

    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        m_entries = std::move(loaded);
        return;
    }
    // Queued before any record() this thread makes next, so newer entries end up above the loaded ones.
    QMetaObject::invokeMethod(
        this,
        [this, loaded = std::move(loaded)] {
            m_entries = loaded;
            Q_EMIT entriesChanged();
        },
        Qt::QueuedConnection);
}

void HistoryService::mergeChangesOnDisk()
{
    // The bytes, not a stamp: another write within the same millisecond, of the same size, may even reuse the
    // inode, and an entry of ours taken for removed elsewhere would be lost.
    QByteArray bytes;
    QString error;
    Read read = readBytes(&bytes, &error);
    if (read == m_syncedRead && bytes == m_syncedBytes)
        return;
    QList<HistoryEntry> onDisk;
    if (read == Read::Loaded)
        read = decode(bytes, &onDisk, &error);
    logLoadFailure(error);
    if (read == Read::Unreadable) {
        m_fileNeedsSettingAside = true;
        return;
    }
    m_fileNeedsSettingAside = false;
    // Three ways by id: what was last synced is the base. An entry gone from either side was removed
    // there (a clear, the 500 limit); an entry new on either side is kept.
    QSet<QUuid> diskIds;
    for (const HistoryEntry &entry : std::as_const(onDisk))
        diskIds.insert(entry.id);
    QList<HistoryEntry> merged;
    QSet<QUuid> mergedIds;
    for (const HistoryEntry &entry : std::as_const(m_entries)) {
        if (!m_syncedIds.contains(entry.id) || diskIds.contains(entry.id)) {
            merged.append(entry);
            mergedIds.insert(entry.id);
        }
    }
    for (const HistoryEntry &entry : std::as_const(onDisk)) {
        if (!m_syncedIds.contains(entry.id) && !mergedIds.contains(entry.id)) {
            merged.append(entry);
            mergedIds.insert(entry.id);
        }
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.timestamp > b.timestamp; });
    if (merged.size() > MaxEntries)
        merged.resize(MaxEntries);
    m_entries = std::move(merged);
}

void HistoryService::record(const HistoryEntry &entry)
{
    QMetaObject::invokeMethod(this, [this, entry] { insert(entry); }, Qt::QueuedConnection);
}

void HistoryService::clear()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_entries.clear();
            save();
            Q_EMIT entriesChanged();
        },
        Qt::QueuedConnection);
}

void HistoryService::recordAll(const QList<HistoryEntry> &entries)
{
    if (entries.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, entries] {
            bool added = false;
            for (const HistoryEntry &entry : entries)
                added = prepend(entry) || added;
            if (!added)
                return;
            save();
            Q_EMIT entriesChanged();
        },
        Qt::QueuedConnection);
}

void HistoryService::insert(const HistoryEntry &entry)
{
    if (!prepend(entry))
        return;
    save();
    Q_EMIT entriesChanged();
}

bool HistoryService::prepend(const HistoryEntry &entry)
{
    // An entry the file cannot hold would make every later write fail; refuse that one alone.
    QByteArray probe;
    QString error;
    if (!HistoryJson::encode({entry}, &probe, &error)) {
        logSaveFailure(error);
        return false;
    }
    m_entries.prepend(entry);
    if (m_entries.size() > MaxEntries)
        m_entries.resize(MaxEntries);
    return true;
}

void HistoryService::save()
{
    // The folder may have been removed since start-up.
    QDir().mkpath(m_folder);
    // Read, merge and write as one step against the other processes on this home. A holder that keeps it past
    // the wait must not hang the window: then as without a lock. A lock file that cannot be made (a read-only
    // folder) goes unsaid: the write fails there too and says so.
    FileLock lock(lockFilePath());
    if (lock.lock(LockWaitMs) == FileLock::State::Busy)
        AppLog::general().error(QStringLiteral("History: %1 stayed locked for %2 ms; writing without the lock")
                                    .arg(lockFilePath())
                                    .arg(LockWaitMs));
    mergeChangesOnDisk();
    QByteArray text;
    QString error;
    if (!HistoryJson::encode(m_entries, &text, &error)) {
        logSaveFailure(error);
        return;
    }
    if (m_fileNeedsSettingAside && !setUnreadableFileAside(&error)) {
        logSaveFailure(error);
        return;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        logSaveFailure(file.errorString());
        return;
    }
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        logSaveFailure(reason);
        return;
    }
    if (!file.commit()) {
        logSaveFailure(file.errorString());
        return;
    }
    noteSynced(Read::Loaded, text);
}

bool HistoryService::setUnreadableFileAside(QString *error)
{
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink()) {
        m_fileNeedsSettingAside = false;
        return true;
    }
    const QString base = HistoryFileName + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QDir folder(m_folder);
    QString name = base;
    for (int n = 2; QFileInfo(folder.filePath(name)).exists() || QFileInfo(folder.filePath(name)).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    // Never overwrite it: without the move, nothing is written.
    if (!folder.rename(HistoryFileName, name)) {
        *error = QStringLiteral("couldn't keep the unreadable %1 as %2").arg(HistoryFileName, name);
        return false;
    }
    m_fileNeedsSettingAside = false;
    AppLog::general().error(QStringLiteral("Kept the unreadable %1 as %2").arg(HistoryFileName, name));
    return true;
}

#include "moc_HistoryService.cpp"
