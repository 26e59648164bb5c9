#include "HistoryService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryJson.h"
#include "platform/FileStatus.h"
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

HistoryService::Stamp HistoryService::stamp() const
{
    const FileStatus status = FileStatus::of(m_filePath);
    Stamp stamp;
    if (!status.exists)
        return stamp;
    stamp.exists = true;
    stamp.device = status.device;
    stamp.inode = status.inode;
    stamp.size = status.size;
    stamp.modified = status.modified;
    return stamp;
}

HistoryService::Read HistoryService::readFile(QList<HistoryEntry> *entries) const
{
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink())
        return Read::Missing;

    // Opened without blocking and only as a regular file: a FIFO or a device here must not hang start-up.
    QFile file;
    if (!LocalFiles::openRegularFile(m_filePath, file))
        return Read::Unreadable;
    QString error;
    if (file.size() > MaxFileBytes) {
        error = QStringLiteral("the file is larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024));
    } else {
        const QByteArray text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Read::Unreadable;
        HistoryJson::decode(text, entries, &error);
    }
    if (!error.isEmpty()) {
        AppLog::general().error(QStringLiteral("Failed to load history.json: ") + error);
        return Read::Unreadable;
    }
    return Read::Loaded;
}

void HistoryService::noteSynced()
{
    m_syncedStamp = stamp();
    m_syncedIds.clear();
    for (const HistoryEntry &entry : std::as_const(m_entries))
        m_syncedIds.insert(entry.id);
}

void HistoryService::load()
{
    QList<HistoryEntry> loaded;
    const Read read = readFile(&loaded);
    m_syncedStamp = stamp();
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
    if (stamp() == m_syncedStamp)
        return;
    QList<HistoryEntry> onDisk;
    const Read read = readFile(&onDisk);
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
    // The folder may have been removed since start-up.
    QDir().mkpath(m_folder);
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
    noteSynced();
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
