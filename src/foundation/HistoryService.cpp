#include "HistoryService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryJson.h"
#include "platform/FileLock.h"
#include "platform/JobPools.h"
#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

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

QMutex loadHookMutex;

std::function<void()> &loadHook()
{
    static std::function<void()> hook;
    return hook;
}

// The entries of another list (another copy's, a file's) go in among list's by their time, each list keeping its own
// order: an entry is never moved above one that was above it, whatever a clock set back stamped it with.
QList<HistoryEntry> mergedNewestFirst(const QList<HistoryEntry> &list, const QList<HistoryEntry> &incoming)
{
    QList<HistoryEntry> merged;
    merged.reserve(list.size() + incoming.size());
    auto own = list.cbegin();
    auto other = incoming.cbegin();
    while (own != list.cend() && other != incoming.cend())
        merged.append(other->timestamp > own->timestamp ? *other++ : *own++);
    std::copy(own, list.cend(), std::back_inserter(merged));
    std::copy(other, incoming.cend(), std::back_inserter(merged));
    return merged;
}

} // namespace

HistoryService &HistoryService::shared()
{
    static HistoryService *const service = [] {
        auto *made = new HistoryService(defaultFolder(), nullptr, Loading::Later);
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

void HistoryService::setLoadHook(std::function<void()> hook)
{
    const QMutexLocker locker(&loadHookMutex);
    loadHook() = std::move(hook);
}

HistoryService::HistoryService(const QString &folder, QObject *parent, Loading loading)
    : QObject(parent)
    , m_files(folder)
    , m_roomCheck(new QTimer(this))
{
    // A writer on a worker may be the first user; the published list belongs to the GUI thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());
    m_roomCheck->setInterval(RoomCheckMs);
    connect(m_roomCheck, &QTimer::timeout, this, &HistoryService::checkRoom);
    if (loading == Loading::Later)
        return;
    {
        const QMutexLocker writing(&m_writing);
        loadLocked();
    }
    if (onGuiThread()) {
        m_shown = m_entries;
        m_shownLoaded = true;
    }
    if (m_changes != 0 || !onGuiThread())
        publish();
}

HistoryService::~HistoryService()
{
    while (m_writes.load() > 0)
        QThread::msleep(1);
}

void HistoryService::startLoading()
{
    {
        const QMutexLocker locker(&m_mutex);
        if (m_loaded)
            return;
    }
    if (m_loadQueued.exchange(true))
        return;
    ++m_writes;
    JobPools::blocking().start([this] {
        loadOnWorker();
        --m_writes;
    });
}

void HistoryService::loadOnWorker()
{
    bool loadedHere = false;
    {
        const QMutexLocker writing(&m_writing);
        loadedHere = loadLocked();
    }
    if (loadedHere)
        publish();
}

bool HistoryService::loadLocked()
{
    {
        const QMutexLocker locker(&m_mutex);
        if (m_loaded)
            return false;
    }
    std::function<void()> hook;
    {
        const QMutexLocker locker(&loadHookMutex);
        hook = loadHook();
    }
    if (hook)
        hook();
    // Failure is left to the first write, which reports it.
    QString ignored;
    int ignoredCode = 0;
    m_files.makeFolder(&ignored, &ignoredCode);
    QByteArray bytes;
    QString error;
    Read read = m_files.readFile(&bytes, &error);
    QList<HistoryEntry> loaded;
    if (read == Read::Loaded)
        read = HistoryFiles::decode(bytes, &loaded, &error);
    logLoadFailure(error);
    const HistoryFiles::LeftBehindRead leftBehind = readLeftBehind();
    keepReserve(bytes.size());

    const QMutexLocker locker(&m_mutex);
    m_loaded = true;
    m_syncedRead = read;
    m_syncedBytes = bytes;
    // Unreadable is an empty history, but the file may still hold someone's records: keep it.
    if (read == Read::Unreadable)
        m_fileNeedsSettingAside = true;
    for (const HistoryEntry &entry : std::as_const(loaded))
        m_syncedIds.insert(entry.id);
    // A clear asked for before the file was read clears what it holds.
    if (std::exchange(m_clearedBeforeLoad, false))
        return true;
    // The list's own limit: a longer file keeps its newest, the rest goes with the next write.
    if (loaded.size() > MaxEntries)
        loaded.resize(MaxEntries);
    QList<HistoryEntry> recorded = std::exchange(m_entries, std::move(loaded));
    // What another copy or a cut write left is shown at once and written with the first write.
    if (takeIn(leftBehind.files))
        ++m_changes;
    // Records made since the service was made are newer than anything it read, whatever their stamps say: they stay
    // on top, in their order.
    QSet<QUuid> held;
    for (const HistoryEntry &entry : std::as_const(m_entries))
        held.insert(entry.id);
    recorded.removeIf([&held](const HistoryEntry &entry) { return held.contains(entry.id); });
    m_entries = recorded + m_entries;
    if (m_entries.size() > MaxEntries)
        m_entries.resize(MaxEntries);
    return true;
}

HistoryFiles::LeftBehindRead HistoryService::readLeftBehind()
{
    const HistoryFiles::LeftBehindRead read = m_files.readLeftBehind(MaxEntries, &m_leftBehindSeen);
    // One message for the whole reading: an alert for each file would stack them over one another.
    QStringList parts;
    if (const qsizetype count = read.undecodable.size(); count > 0)
        parts.append(read.undecodable.join(u'\n')
                     + (count == 1 ? QStringLiteral("\n\nThat file is kept as it is; the actions it records are not in "
                                                    "the activity history.")
                                   : QStringLiteral("\n\nThose files are kept as they are; the actions they record are "
                                                    "not in the activity history.")));
    if (const qsizetype count = read.later.size(); count > 0 && !std::exchange(m_saidLater, true))
        parts.append(count == 1
                         ? QStringLiteral("1 more file of recorded actions waits in %1, more than Quillmere reads "
                                          "at once. It is read the next time the activity history is written.")
                               .arg(m_files.folder())
                         : QStringLiteral("%1 more files of recorded actions wait in %2, more than Quillmere reads "
                                          "at once. They are read a part at a time, each time the activity "
                                          "history is written.")
                               .arg(count)
                               .arg(m_files.folder()));
    if (!parts.isEmpty())
        Q_EMIT leftBehindUnread(parts.join(QStringLiteral("\n\n")));
    return read;
}

bool HistoryService::keepReserve(qint64 historyBytes)
{
    const bool standing = m_files.keepReserve(historyBytes);
    noteReserve(standing);
    return standing;
}

void HistoryService::noteReserve(bool standing)
{
    if (m_reserveMissing.exchange(!standing) == !standing)
        return;
    // The flag as it is when the call runs: notes from two threads may arrive in either order.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_reserveMissing)
                m_roomCheck->start();
            else
                m_roomCheck->stop();
        },
        Qt::QueuedConnection);
}

bool HistoryService::giveUpReserve()
{
    const bool given = m_files.giveUpReserve();
    if (given)
        noteReserve(false);
    return given;
}

void HistoryService::checkRoom()
{
    if (m_roomCheckQueued.exchange(true))
        return;
    ++m_writes;
    JobPools::blocking().start([this] {
        bool standing = false;
        {
            const QMutexLocker writing(&m_writing);
            qint64 bytes = 0;
            {
                const QMutexLocker locker(&m_mutex);
                bytes = m_syncedBytes.size();
            }
            standing = keepReserve(bytes);
        }
        bool waiting = false;
        {
            const QMutexLocker locker(&m_mutex);
            waiting = m_failing && m_changes != m_writtenChanges;
        }
        // Room again: what a full disk kept back is written now, not only with the next change.
        if (standing && waiting)
            QMetaObject::invokeMethod(this, &HistoryService::scheduleWrite, Qt::QueuedConnection);
        m_roomCheckQueued = false;
        --m_writes;
    });
}

bool HistoryService::takeIn(const QList<HistoryFiles::LeftBehind> &leftBehind)
{
    QSet<QUuid> known = m_syncedIds;
    for (const HistoryEntry &entry : std::as_const(m_entries))
        known.insert(entry.id);
    bool added = false;
    for (const HistoryFiles::LeftBehind &file : leftBehind) {
        QList<HistoryEntry> incoming;
        for (const HistoryEntry &entry : file.entries) {
            if (known.contains(entry.id))
                continue;
            known.insert(entry.id);
            incoming.append(entry);
        }
        if (incoming.isEmpty())
            continue;
        m_entries = mergedNewestFirst(m_entries, incoming);
        added = true;
    }
    if (!added)
        return false;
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
        read = HistoryFiles::decode(bytes, &onDisk, &error);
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
    QList<HistoryEntry> kept;
    QSet<QUuid> keptIds;
    for (const HistoryEntry &entry : std::as_const(m_entries)) {
        if (!m_syncedIds.contains(entry.id) || diskIds.contains(entry.id)) {
            kept.append(entry);
            keptIds.insert(entry.id);
        }
    }
    QList<HistoryEntry> added;
    for (const HistoryEntry &entry : std::as_const(onDisk)) {
        if (!m_syncedIds.contains(entry.id) && !keptIds.contains(entry.id)) {
            added.append(entry);
            keptIds.insert(entry.id);
        }
    }
    QList<HistoryEntry> merged = mergedNewestFirst(kept, added);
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
        m_clearedBeforeLoad = !m_loaded;
        // What this service kept beside the file goes too, with the next write.
        m_forgottenPending += std::exchange(m_ownPending, {});
        ++m_clears;
        m_keptIds.clear();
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
            bool loaded = false;
            {
                const QMutexLocker locker(&m_mutex);
                m_shown = m_entries;
                unwritten = m_changes != m_writtenChanges;
                loaded = m_loaded;
            }
            const bool firstLoad = loaded && !std::exchange(m_shownLoaded, true);
            Q_EMIT entriesChanged();
            if (firstLoad)
                Q_EMIT this->loaded();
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

qsizetype HistoryService::unsavedCount() const
{
    const QMutexLocker locker(&m_mutex);
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [this](const HistoryEntry &entry) { return !m_syncedIds.contains(entry.id); });
}

qsizetype HistoryService::unkeptCount() const
{
    const QMutexLocker locker(&m_mutex);
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [this](const HistoryEntry &entry) {
        return !m_syncedIds.contains(entry.id) && !m_keptIds.contains(entry.id);
    });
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
    Failure failure;
    const Write result = write(&listChanged, &failure);
    if (listChanged)
        publish();
    if (result == Write::Written)
        Q_EMIT written();
    if (result == Write::Failed)
        keepAfterFailure(failure);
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

FailureCauses::Cause HistoryService::causeOf(const Failure &failure) const
{
    // Looked at on the disk of the history's folder: a full one may have inodes left, or none.
    return FailureCauses::causeOf(failure.code, m_files.folder());
}

void HistoryService::keepAfterFailure(const Failure &failure)
{
    // Beside the file, the entries outlive whatever ends the process before the next write that succeeds: a logout,
    // a signal. The space reserve's room serves for that.
    Failure why;
    const bool kept = keepPending(&why, false) != Write::Failed;
    bool say = false;
    bool keptBeside = false;
    {
        const QMutexLocker locker(&m_mutex);
        keptBeside = kept && std::all_of(m_entries.cbegin(), m_entries.cend(), [this](const HistoryEntry &entry) {
                         return m_syncedIds.contains(entry.id) || m_keptIds.contains(entry.id);
                     });
        // Said again when what was said no longer holds.
        say = !std::exchange(m_failing, true) || (m_saidKept && !keptBeside);
        if (say)
            m_saidKept = keptBeside;
    }
    if (say)
        Q_EMIT saveFailed(failure.reason, causeOf(failure), keptBeside);
}

HistoryService::Write HistoryService::writeNow(QString *failure, FailureCauses::Cause *cause)
{
    {
        const QMutexLocker locker(&m_mutex);
        if (m_changes == m_keptChanges && m_changes != m_writtenChanges)
            return Write::Nothing;
    }
    bool listChanged = false;
    Failure why;
    Write result = write(&listChanged, &why);
    // Nothing comes after this write to take the entries along: they wait beside the file instead.
    if (result == Write::Busy || result == Write::Failed) {
        Failure keptWhy;
        const Write kept = keepPending(&keptWhy, true);
        if (kept == Write::Kept)
            result = Write::Kept;
        else if (kept == Write::Failed && result == Write::Busy)
            std::tie(result, why) = std::make_pair(Write::Failed, keptWhy);
    }
    if (failure)
        *failure = result == Write::Failed ? why.reason : QString();
    if (cause)
        *cause = result == Write::Failed ? causeOf(why) : FailureCauses::Cause::None;
    // Seen by whatever reads the list before the process ends; nothing is told.
    if (listChanged && onGuiThread()) {
        const QMutexLocker locker(&m_mutex);
        m_shown = m_entries;
        m_shownLoaded = m_loaded;
    }
    return result;
}

HistoryService::Write HistoryService::keepPending(Failure *failure, bool logFailure)
{
    const QMutexLocker writing(&m_writing);
    QList<HistoryEntry> unwritten;
    quint64 changes = 0;
    quint64 clears = 0;
    {
        const QMutexLocker locker(&m_mutex);
        changes = m_changes;
        clears = m_clears;
        for (const HistoryEntry &entry : std::as_const(m_entries)) {
            if (!m_syncedIds.contains(entry.id) && !m_keptIds.contains(entry.id))
                unwritten.append(entry);
        }
    }
    if (unwritten.isEmpty())
        return Write::Nothing;
    QString path;
    const bool kept = m_files.keepPending(unwritten, &path, &failure->reason, &failure->code);
    if (kept)
        keepReserve(m_syncedBytes.size());
    else
        noteReserve(m_files.hasReserve());
    if (!kept) {
        if (logFailure)
            logSaveFailure(failure->reason);
        return Write::Failed;
    }
    AppLog::general().info(
        QStringLiteral("History: kept %1 entries in %2 for the next write").arg(unwritten.size()).arg(path));
    const QMutexLocker locker(&m_mutex);
    // Cleared while they were written: the file goes with the next write, never to be taken in again.
    if (m_clears != clears) {
        m_forgottenPending.append(QFileInfo(path).fileName());
        return Write::Kept;
    }
    for (const HistoryEntry &entry : std::as_const(unwritten))
        m_keptIds.insert(entry.id);
    m_ownPending.append(QFileInfo(path).fileName());
    m_keptChanges = changes;
    return Write::Kept;
}

HistoryService::Write HistoryService::write(bool *listChanged, Failure *failure)
{
    const QMutexLocker writing(&m_writing);
    // Nothing to write reads nothing: an end with no change must not wait for a long file.
    {
        const QMutexLocker locker(&m_mutex);
        if (m_changes == m_writtenChanges)
            return Write::Nothing;
    }
    // A write before the file was read reads it first: what it holds is merged, never written over.
    *listChanged = loadLocked();
    // The folder may have been removed since start-up; one that cannot be made is why nothing can be written.
    if (!m_files.makeFolder(&failure->reason, &failure->code)) {
        logSaveFailure(failure->reason);
        return Write::Failed;
    }
    // Read, merge and write as one step against the other processes on this home, and never without the lock:
    // a writer that read the file before this one wrote would drop what it wrote.
    FileLock lock(lockFilePath());
    const FileLock::State state = m_files.lock(lock, LockWaitMs, &failure->reason, &failure->code);
    if (state == FileLock::State::Busy) {
        AppLog::general().error(
            QStringLiteral("History: %1 stayed locked for %2 ms; the entries wait for the next write")
                .arg(lockFilePath())
                .arg(LockWaitMs));
        return Write::Busy;
    }
    if (state != FileLock::State::Locked) {
        logSaveFailure(failure->reason);
        return Write::Failed;
    }
    QStringList forgotten;
    {
        const QMutexLocker locker(&m_mutex);
        forgotten = std::exchange(m_forgottenPending, {});
    }
    // Cleared since they were kept: never to be taken in again.
    for (const QString &name : std::as_const(forgotten))
        m_files.remove({{name, {}, {}, {}}});
    QByteArray bytes;
    QString error;
    std::optional<LookedAtItem> looked;
    const Read read = m_files.readFile(&bytes, &error, &looked);
    const HistoryFiles::LeftBehindRead leftBehind = readLeftBehind();
    QByteArray text;
    quint64 changes = 0;
    QSet<QUuid> ids;
    bool setAside = false;
    {
        const QMutexLocker locker(&m_mutex);
        *listChanged = mergeChangesOnDisk(read, bytes, error) || *listChanged;
        *listChanged = takeIn(leftBehind.files) || *listChanged;
        error.clear();
        if (!HistoryJson::encode(m_entries, &text, &error)) {
            logSaveFailure(error);
            failure->reason = error;
            return Write::Failed;
        }
        changes = m_changes;
        for (const HistoryEntry &entry : std::as_const(m_entries))
            ids.insert(entry.id);
        setAside = m_fileNeedsSettingAside;
    }
    if (setAside) {
        if (!m_files.setUnreadableFileAside(looked, &failure->reason, &failure->code)) {
            logSaveFailure(failure->reason);
            return Write::Failed;
        }
        const QMutexLocker locker(&m_mutex);
        m_fileNeedsSettingAside = false;
        m_syncedRead = Read::Missing;
        m_syncedBytes.clear();
    }
    const bool replaced = m_files.replace(text, &failure->reason, &failure->code);
    // Given up for the write, or never made: made again for a file of this size while the disk has room.
    if (replaced)
        keepReserve(text.size());
    else
        noteReserve(m_files.hasReserve());
    if (!replaced) {
        logSaveFailure(failure->reason);
        return Write::Failed;
    }
    // The file holds them now; the lock keeps another copy from taking them in meanwhile.
    m_files.remove(leftBehind.files);
    const QMutexLocker locker(&m_mutex);
    for (const HistoryFiles::LeftBehind &file : leftBehind.files) {
        m_ownPending.removeOne(file.name);
        m_leftBehindSeen.takenIn.remove(file.identity);
    }
    m_syncedRead = Read::Loaded;
    m_syncedBytes = text;
    m_syncedIds = std::move(ids);
    m_keptIds.clear();
    m_writtenChanges = changes;
    m_failing = false;
    m_saidKept = false;
    return Write::Written;
}

#include "moc_HistoryService.cpp"
