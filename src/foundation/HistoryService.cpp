#include "HistoryService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryJson.h"
#include "platform/FileLock.h"
#include "platform/KnownFolders.h"
#include "platform/FileReplacer.h"
#include "platform/JobPools.h"
#include "platform/LocalFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

const QString HistoryFileName = QStringLiteral("history.json");
// Entries a copy of the program kept beside the file when it ended while another copy held the lock.
const QString PendingPrefix = QStringLiteral("history.json.pending-");

void logSaveFailure(const QString &reason)
{
    AppLog::general().error(QStringLiteral("Failed to save history: ") + reason);
}

void logLoadFailure(const QString &reason)
{
    if (!reason.isEmpty())
        AppLog::general().error(QStringLiteral("Failed to load history.json: ") + reason);
}

std::atomic<HistoryService *> sharedService{nullptr};

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

HistoryService &HistoryService::shared()
{
    static HistoryService *const service = [] {
        auto *made = new HistoryService(defaultFolder());
        sharedService.store(made);
        return made;
    }();
    return *service;
}

HistoryService *HistoryService::sharedIfMade()
{
    return sharedService.load();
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

HistoryService::~HistoryService()
{
    while (m_writes.load() > 0)
        QThread::msleep(1);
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

void HistoryService::load()
{
    QByteArray bytes;
    QString error;
    Read read = readBytes(&bytes, &error);
    QList<HistoryEntry> loaded;
    if (read == Read::Loaded)
        read = decode(bytes, &loaded, &error);
    logLoadFailure(error);
    {
        const QMutexLocker locker(&m_mutex);
        m_syncedRead = read;
        m_syncedBytes = bytes;
        // Unreadable is an empty history, but the file may still hold someone's records: keep it.
        if (read == Read::Unreadable)
            m_fileNeedsSettingAside = true;
        for (const HistoryEntry &entry : std::as_const(loaded))
            m_syncedIds.insert(entry.id);
        // Records made on this thread from now on go above the loaded ones.
        m_entries = std::move(loaded);
        // What another copy could not write is shown at once and written with the first write.
        if (takeIn(readPending()))
            ++m_changes;
    }
    if (onGuiThread())
        m_shown = m_entries;
    if (m_changes != 0 || (!onGuiThread() && !m_entries.isEmpty()))
        publish();
}

QList<std::pair<QString, QList<HistoryEntry>>> HistoryService::readPending() const
{
    QList<std::pair<QString, QList<HistoryEntry>>> pending;
    const QStringList names = QDir(m_folder).entryList({PendingPrefix + u'*'},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        QFile file;
        const QString path = QDir(m_folder).filePath(name);
        if (!LocalFiles::openRegularFile(path, file) || file.size() > MaxFileBytes)
            continue;
        QList<HistoryEntry> entries;
        QString error;
        // One that cannot be read stays where it is, for someone to look at.
        if (decode(file.readAll(), &entries, &error) != Read::Loaded) {
            logLoadFailure(name + QStringLiteral(": ") + error);
            continue;
        }
        pending.append({name, entries});
    }
    return pending;
}

bool HistoryService::takeIn(const QList<std::pair<QString, QList<HistoryEntry>>> &pending)
{
    QSet<QUuid> known = m_syncedIds;
    for (const HistoryEntry &entry : std::as_const(m_entries))
        known.insert(entry.id);
    bool added = false;
    for (const auto &[name, entries] : pending) {
        for (const HistoryEntry &entry : entries) {
            if (known.contains(entry.id))
                continue;
            known.insert(entry.id);
            m_entries.append(entry);
            added = true;
        }
    }
    if (!added)
        return false;
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.timestamp > b.timestamp; });
    if (m_entries.size() > MaxEntries)
        m_entries.resize(MaxEntries);
    return true;
}

bool HistoryService::mergeChangesOnDisk(Read read, const QByteArray &bytes, QString error)
{
    // The bytes, not a stamp: another write within the same millisecond, of the same size, may even reuse the
    // inode, and an entry of ours taken for removed elsewhere would be lost.
    if (read == m_syncedRead && bytes == m_syncedBytes)
        return false;
    QList<HistoryEntry> onDisk;
    if (read == Read::Loaded)
        read = decode(bytes, &onDisk, &error);
    logLoadFailure(error);
    if (read == Read::Unreadable) {
        m_fileNeedsSettingAside = true;
        return false;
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
    return true;
}

void HistoryService::record(const HistoryEntry &entry)
{
    {
        const QMutexLocker locker(&m_mutex);
        if (!prepend(entry))
            return;
        ++m_changes;
    }
    changed();
}

void HistoryService::clear()
{
    {
        const QMutexLocker locker(&m_mutex);
        m_entries.clear();
        ++m_changes;
    }
    changed();
}

void HistoryService::recordAll(const QList<HistoryEntry> &entries)
{
    {
        const QMutexLocker locker(&m_mutex);
        bool added = false;
        for (const HistoryEntry &entry : entries)
            added = prepend(entry) || added;
        if (!added)
            return;
        ++m_changes;
    }
    changed();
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

void HistoryService::changed()
{
    // Shown, and then written, on the GUI thread's next turn; an ending process writes it at once.
    publish();
}

void HistoryService::publish()
{
    if (m_publishQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_publishQueued = false;
            bool unwritten = false;
            {
                const QMutexLocker locker(&m_mutex);
                m_shown = m_entries;
                unwritten = m_changes != m_writtenChanges;
            }
            Q_EMIT entriesChanged();
            if (unwritten)
                scheduleWrite();
        },
        Qt::QueuedConnection);
}

bool HistoryService::isSettled() const
{
    const QMutexLocker locker(&m_mutex);
    return m_changes == m_writtenChanges && m_writes.load() == 0 && !m_publishQueued.load();
}

void HistoryService::scheduleWrite()
{
    // One write queued at a time: a change during a write queues the next one, which takes all changes along.
    if (m_writeQueued.exchange(true))
        return;
    ++m_writes;
    JobPools::blocking().start([this] {
        m_writeQueued = false;
        writeOnWorker();
        --m_writes;
    });
}

void HistoryService::writeOnWorker()
{
    bool listChanged = false;
    QString failure;
    const Write result = write(&listChanged, &failure);
    if (listChanged)
        publish();
    if (result == Write::Written)
        Q_EMIT written();
    if (result == Write::Failed) {
        bool first = false;
        {
            const QMutexLocker locker(&m_mutex);
            first = !std::exchange(m_failing, true);
        }
        if (first)
            Q_EMIT saveFailed(failure);
    }
    if (result == Write::Busy && !m_retryQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                QTimer::singleShot(RetryMs, this, [this] {
                    m_retryQueued = false;
                    scheduleWrite();
                });
            },
            Qt::QueuedConnection);
    }
}

HistoryService::Write HistoryService::writeNow()
{
    bool listChanged = false;
    QString failure;
    Write result = write(&listChanged, &failure);
    // Nothing comes after this write to take the entries along: they wait beside the file instead.
    if (result == Write::Busy)
        result = keepPending();
    // Seen by whatever reads the list before the process ends; nothing is told.
    if (listChanged && onGuiThread()) {
        const QMutexLocker locker(&m_mutex);
        m_shown = m_entries;
    }
    return result;
}

HistoryService::Write HistoryService::keepPending()
{
    const QMutexLocker writing(&m_writing);
    QList<HistoryEntry> unwritten;
    {
        const QMutexLocker locker(&m_mutex);
        for (const HistoryEntry &entry : std::as_const(m_entries)) {
            if (!m_syncedIds.contains(entry.id))
                unwritten.append(entry);
        }
    }
    if (unwritten.isEmpty())
        return Write::Nothing;
    QByteArray text;
    QString error;
    const QString path = QDir(m_folder).filePath(PendingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!HistoryJson::encode(unwritten, &text, &error)
        || !FileReplacer::replace(path, text, &error, FileReplacer::Sync::Durable)) {
        logSaveFailure(error);
        return Write::Failed;
    }
    AppLog::general().info(QStringLiteral("History: kept %1 entries in %2 for the next write").arg(unwritten.size()).arg(path));
    return Write::Kept;
}

HistoryService::Write HistoryService::write(bool *listChanged, QString *failure)
{
    const QMutexLocker writing(&m_writing);
    {
        const QMutexLocker locker(&m_mutex);
        if (m_changes == m_writtenChanges)
            return Write::Nothing;
    }
    // The folder may have been removed since start-up.
    QDir().mkpath(m_folder);
    // Read, merge and write as one step against the other processes on this home, and never without the lock:
    // a writer that read the file before this one wrote would drop what it wrote. A lock file that cannot be
    // made (a read-only folder) goes unsaid: the write fails there too and says so.
    FileLock lock(lockFilePath());
    if (lock.lock(LockWaitMs) == FileLock::State::Busy) {
        AppLog::general().error(QStringLiteral("History: %1 stayed locked for %2 ms; the entries wait for the next write")
                                    .arg(lockFilePath())
                                    .arg(LockWaitMs));
        return Write::Busy;
    }
    QByteArray bytes;
    QString error;
    const Read read = readBytes(&bytes, &error);
    const QList<std::pair<QString, QList<HistoryEntry>>> pending = readPending();
    QByteArray text;
    quint64 changes = 0;
    QSet<QUuid> ids;
    bool setAside = false;
    {
        const QMutexLocker locker(&m_mutex);
        *listChanged = mergeChangesOnDisk(read, bytes, error);
        *listChanged = takeIn(pending) || *listChanged;
        error.clear();
        if (!HistoryJson::encode(m_entries, &text, &error)) {
            logSaveFailure(error);
            *failure = error;
            return Write::Failed;
        }
        changes = m_changes;
        for (const HistoryEntry &entry : std::as_const(m_entries))
            ids.insert(entry.id);
        setAside = m_fileNeedsSettingAside;
    }
    if (setAside) {
        if (!setUnreadableFileAside(&error)) {
            logSaveFailure(error);
            *failure = error;
            return Write::Failed;
        }
        const QMutexLocker locker(&m_mutex);
        m_fileNeedsSettingAside = false;
        m_syncedRead = Read::Missing;
        m_syncedBytes.clear();
    }
    // Written beside the file and renamed over it only when every byte is on the disk: a full disk keeps the
    // old file as it was.
    if (!FileReplacer::replace(m_filePath, text, &error, FileReplacer::Sync::Durable)) {
        logSaveFailure(error);
        *failure = error;
        return Write::Failed;
    }
    // The file holds them now; the lock keeps another copy from taking them in meanwhile.
    for (const auto &[name, entries] : pending)
        QFile::remove(QDir(m_folder).filePath(name));
    const QMutexLocker locker(&m_mutex);
    m_syncedRead = Read::Loaded;
    m_syncedBytes = text;
    m_syncedIds = std::move(ids);
    m_writtenChanges = changes;
    m_failing = false;
    return Write::Written;
}

bool HistoryService::setUnreadableFileAside(QString *error)
{
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink())
        return true;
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
    AppLog::general().error(QStringLiteral("Kept the unreadable %1 as %2").arg(HistoryFileName, name));
    return true;
}

#include "moc_HistoryService.cpp"
