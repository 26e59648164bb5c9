#include "FileRun.h"

#include "foundation/DisplayLocale.h"
#include "foundation/RunTracker.h"
#include "platform/FileName.h"
#include "platform/InFlightRecord.h"
#include "platform/JobPools.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QRunnable>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// The workers in flight, by their controls, for an end of the process that cannot wait through the event loop.
// Made once and never destroyed: the end of the process may reach it from any thread.
struct Workers
{
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::shared_ptr<RunControl>> controls;
    bool exiting = false;
};

Workers &workers()
{
    static Workers *const made = new Workers;
    return *made;
}

// Under all.mutex. Once: a worker that ended its run from inside an end of the process is gone already.
void forgetWorker(Workers &all, const RunControl *control)
{
    const auto found =
        std::find_if(all.controls.begin(), all.controls.end(),
                     [control](const std::shared_ptr<RunControl> &held) { return held.get() == control; });
    if (found != all.controls.end())
        all.controls.erase(found);
    all.ended.notify_all();
}

// The run whose work the current thread is doing.
thread_local RunControl *currentControl = nullptr;

// Whether path (absolute, as outermost() gives it) or a folder above it is one of folders: the folder of folders that
// holds path. Looked up by views into path, so thousands of folders cost no copies.
QByteArray holderIn(const QSet<QByteArray> &folders, const QByteArray &path)
{
    if (folders.contains(path))
        return path;
    for (qsizetype slash = path.lastIndexOf('/'); slash >= 0; slash = path.lastIndexOf('/', slash - 1)) {
        const QByteArray above = QByteArray::fromRawData(path.constData(), slash == 0 ? 1 : slash);
        if (folders.contains(above))
            return QByteArray(above.constData(), above.size());
        if (slash == 0)
            break;
    }
    return {};
}

} // namespace

FileRun::FileRun(QObject *parent)
    : QObject(parent)
{
    // A service may be made first on a worker; its run and the run's timer belong to the GUI thread all the same.
    m_progressTimer.setParent(this);
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread() && !parent)
        moveToThread(app->thread());
    // The worker only counts; pages hear of it at most ten times a second.
    m_progressTimer.setInterval(ProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &FileRun::publishProgress);
    RunTracker::shared().add(this);
}

FileRun::~FileRun()
{
    // A worker still going keeps its control; what it sends back finds no run and is dropped.
    if (m_control)
        m_control->requestStop();
    RunTracker::shared().remove(this);
}

bool FileRun::start(int kind, const QString &description, qint64 total, Work work, const QStringList &folders)
{
    m_refusedBy.clear();
    if (m_running || !work || RunTracker::shared().isStopping())
        return false;
    {
        const std::lock_guard<std::mutex> lock(workers().mutex);
        if (workers().exiting)
            return false;
    }
    const QStringList changed = outermost(folders);
    for (const FileRun *other : RunTracker::shared().runningRuns()) {
        const QString theirs = other->folderOverlapping(changed);
        if (theirs.isEmpty())
            continue;
        m_refusedBy = other;
        m_refusedByStart = other->m_starts;
        m_refusedIn = theirs;
        return false;
    }
    m_running = true;
    ++m_starts;
    m_kind = kind;
    m_folders = changed;
    m_folderKeys.clear();
    for (const QString &folder : changed)
        m_folderKeys.insert(FileName::encode(folder));
    m_description = description;
    m_done = 0;
    m_total = total;
    m_control = std::make_shared<RunControl>();
    m_control->setTotal(total);
    m_progressTimer.start();
    Q_EMIT runningChanged(true);
    Q_EMIT progressChanged(m_done, m_total);
    RunTracker::shared().runChanged();
    launch(std::move(work));
    return true;
}

bool FileRun::continueWith(const QString &description, Work work)
{
    if (!m_finishing || !work || m_control->stopRequested())
        return false;
    m_description = description;
    m_next = std::move(work);
    return true;
}

bool FileRun::changes(const QString &folder) const
{
    return !folderOverlapping(outermost({folder})).isEmpty();
}

QString FileRun::folderOverlapping(const QStringList &folders) const
{
    if (!m_running || folders.isEmpty())
        return {};
    QList<QByteArray> asked;
    asked.reserve(folders.size());
    for (const QString &folder : folders) {
        const QByteArray key = FileName::encode(folder);
        // One of this run's folders holds it (or is it).
        if (const QByteArray mine = holderIn(m_folderKeys, key); !mine.isEmpty())
            return FileName::decode(mine);
        asked.append(key);
    }
    // One of this run's folders lies inside one asked for: a page asks for one folder, ten times a second, and
    // compares it with each; a run's long list looks up each of this run's folders' parents instead.
    constexpr qsizetype FewAsked = 4;
    const QSet<QByteArray> askedSet =
        asked.size() > FewAsked ? QSet<QByteArray>(asked.cbegin(), asked.cend()) : QSet<QByteArray>();
    for (const QByteArray &mine : m_folderKeys) {
        const bool inside = asked.size() > FewAsked
            ? !holderIn(askedSet, mine).isEmpty()
            : std::any_of(asked.cbegin(), asked.cend(),
                          [&mine](const QByteArray &key) { return PathBytes::liesIn(mine, key); });
        if (inside)
            return FileName::decode(mine);
    }
    return {};
}

QString FileRun::refusal() const
{
    if (!m_refusedBy || !m_refusedBy->isRunning() || m_refusedBy->m_starts != m_refusedByStart)
        return {};
    const QString name = m_refusedIn == u'/' ? m_refusedIn : m_refusedIn.section(u'/', -1);
    return QStringLiteral("%1 in %2").arg(m_refusedBy->description(), name);
}

QString FileRun::refusalLine(const QString &again) const
{
    const QString busy = refusal();
    return busy.isEmpty() ? QString() : QStringLiteral("%1 \u2014 %2 again when it ends").arg(busy, again);
}

bool FileRun::overlaps(const QString &folder, const QString &other)
{
    const QByteArray one = FileName::encode(folder);
    const QByteArray two = FileName::encode(other);
    return PathBytes::liesIn(two, one) || PathBytes::liesIn(one, two);
}

QStringList FileRun::outermost(const QStringList &folders)
{
    QStringList unique;
    QList<QByteArray> asGiven;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        if (folder.isEmpty() || seen.contains(folder))
            continue;
        seen.insert(folder);
        unique.append(folder);
        asGiven.append(FileName::encode(folder));
    }
    // Links resolved where the folder exists: two names of one folder are one folder.
    const QList<QByteArray> canonical = LocalFiles::canonicalPaths(asGiven);
    // Ended with a slash, the folders inside one sort right after it and before anything else.
    QList<QByteArray> slashed;
    slashed.reserve(unique.size());
    for (qsizetype i = 0; i < unique.size(); ++i) {
        const QByteArray key =
            canonical.at(i).isEmpty() ? FileName::encode(QDir::cleanPath(unique.at(i))) : canonical.at(i);
        slashed.append(key.endsWith('/') ? key : key + '/');
    }
    std::sort(slashed.begin(), slashed.end());
    QStringList kept;
    QByteArray last;
    for (const QByteArray &key : std::as_const(slashed)) {
        if (!last.isEmpty() && key.startsWith(last))
            continue;
        last = key;
        kept.append(FileName::decode(PathBytes::trimmed(key)));
    }
    return kept;
}

void FileRun::requestStop()
{
    if (m_control)
        m_control->requestStop();
}

QString FileRun::stoppedDetail(qint64 left)
{
    return QStringLiteral("Stopped when Quillmere quit: %1 item(s) left as they were.").arg(left);
}

QString FileRun::goneDetail(qint64 gone)
{
    return gone == 1 ? QStringLiteral("1 was no longer there")
                     : QStringLiteral("%1 were no longer there").arg(DisplayLocale::current().toString(gone));
}

QString FileRun::changedDetail(qint64 changed, qint64 stayed)
{
    if (changed == stayed)
        return changed == 1 ? QStringLiteral("It is no longer the item the preview listed and was left as it is.")
                            : QStringLiteral("They are no longer the items the preview listed and were left as they "
                                             "are.");
    return changed == 1
        ? QStringLiteral("1 of them is no longer the item the preview listed and was left as it is.")
        : QStringLiteral("%1 of them are no longer the items the preview listed and were left as they are.")
              .arg(DisplayLocale::current().toString(changed));
}

bool FileRun::stopWorkersAndWait()
{
    const bool own = endOwnRunHere();
    Workers &all = workers();
    std::unique_lock<std::mutex> lock(all.mutex);
    all.exiting = true;
    const bool any = own || !all.controls.empty();
    for (const std::shared_ptr<RunControl> &control : all.controls)
        control->requestStop();
    all.ended.wait(lock, [&all] { return all.controls.empty(); });
    return any;
}

bool FileRun::endOwnRunHere()
{
    RunControl *const control = currentControl;
    if (!control)
        return false;
    currentControl = nullptr;
    control->requestStop();
    control->recordAtExit();
    Workers &all = workers();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.exiting = true;
    forgetWorker(all, control);
    return true;
}

void FileRun::resumeWorkers()
{
    const std::lock_guard<std::mutex> lock(workers().mutex);
    workers().exiting = false;
}

void FileRun::launch(Work work)
{
    // Counted from here, not from when the pool starts it: an end of the process waits for it either way.
    {
        const std::lock_guard<std::mutex> lock(workers().mutex);
        if (workers().exiting)
            m_control->requestStop();
        workers().controls.push_back(m_control);
    }
    const QPointer<FileRun> self = MainThread::guard(this);
    JobPools::blocking().start(QRunnable::create([self, control = m_control, work = std::move(work)] {
        Finish finish;
        {
            // What an item in progress may leave half done is named here, for a start after a crash; the
            // record is gone before the run ends.
            InFlightRecord record;
            const InFlightRecord::Scope scope(&record);
            currentControl = control.get();
            finish = work(*control);
            currentControl = nullptr;
        }
        {
            Workers &all = workers();
            const std::lock_guard<std::mutex> lock(all.mutex);
            forgetWorker(all, control.get());
        }
        MainThread::post(self, [finish = std::move(finish)](FileRun *run) { run->complete(finish); });
    }));
}

void FileRun::complete(const Finish &finish)
{
    m_finishing = true;
    m_next.reset();
    if (finish)
        finish();
    m_finishing = false;
    if (m_next) {
        Work next = std::move(*m_next);
        m_next.reset();
        publishProgress();
        RunTracker::shared().runChanged();
        launch(std::move(next));
        return;
    }
    m_progressTimer.stop();
    m_done = m_control ? m_control->done() : m_done;
    m_control.reset();
    m_running = false;
    m_folders.clear();
    m_folderKeys.clear();
    Q_EMIT progressChanged(m_done, m_total);
    Q_EMIT runningChanged(false);
    RunTracker::shared().runChanged();
    Q_EMIT ended(m_kind);
}

void FileRun::publishProgress()
{
    if (!m_control)
        return;
    const qint64 done = m_control->done();
    const qint64 total = m_control->total();
    if (done == m_done && total == m_total)
        return;
    m_done = done;
    m_total = total;
    Q_EMIT progressChanged(m_done, m_total);
    RunTracker::shared().runChanged();
}

#include "moc_FileRun.cpp"
