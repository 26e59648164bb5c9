#pragma once

// One kind of work that changes files (a clean, a move to the Trash, a rename, an organize, an uninstall,
// an undo), as an area's service runs it: at most one run at a time on JobPools::blocking(), whoever asked.
// It publishes whether a run is in flight, its kind and its progress (at most ten times a second), so a
// page built afresh shows the run and cannot start a second one. A run names the folders it changes, and
// no run starts over a folder another run is changing. A quit asks every run, through RunTracker, to stop
// before its next item, and waits for its end. Owned by its service for the life of the process; GUI thread.

#include "foundation/RunControl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class FileRun : public QObject
{
    Q_OBJECT

public:
    // What the worker hands back: applied on the GUI thread, where the run ends right after it.
    using Finish = std::function<void()>;
    // The worker's part; it looks at control.stopRequested() between items and counts them in control.
    using Work = std::function<Finish(RunControl &control)>;

    static constexpr int ProgressIntervalMs = 100;

    explicit FileRun(QObject *parent = nullptr);
    ~FileRun() override;

    bool isRunning() const { return m_running; }
    // The service's own kind of the run in flight, or of the last one.
    int kind() const { return m_kind; }
    // What the quit's note says is being finished ("Organizing files").
    QString description() const { return m_description; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // Whether the run in flight was asked to stop.
    bool isStopping() const { return m_control && m_control->stopRequested(); }

    // Starts work unless a run is in flight, the program is quitting or another run is changing one of
    // folders (each with everything inside it): false then, and nothing runs. folders may name thousands of
    // parents, repeated or nested: they are kept as outermost() gives them.
    bool start(int kind, const QString &description, qint64 total, Work work, const QStringList &folders = {});
    // The folders the run in flight changes, as outermost() gives them.
    const QStringList &folders() const { return m_folders; }
    // The run is in flight and changes folder, something inside it or something holding it.
    bool changes(const QString &folder) const;
    // The folder of the run in flight that is one of folders (as outermost() gives them), holds one or lies in
    // one; empty when none. Costs the depth of each folder, whatever the length of either list.
    QString folderOverlapping(const QStringList &folders) const;
    // While the run that made the last start() refuse is still in flight: what it does and where
    // ("Organizing files in Downloads"). Empty otherwise.
    QString refusal() const;
    // The line a page shows for that refusal: "Organizing files in Downloads — clean again when it ends", with
    // again saying what to do ("clean"). Empty when refusal() is.
    QString refusalLine(const QString &again) const;
    // Called from a finish: the same run goes on with a further stage (an administrator retry after a
    // refusal) instead of ending, unless it was asked to stop, when it ends and this returns false.
    bool continueWith(const QString &description, Work work);
    // The run in flight stops before its next item; its finish is still applied and recorded.
    void requestStop();

    // For a process that ends without its event loop (an exit() from a library, on any thread): asks every run's
    // worker to stop before its next item, refuses new runs from now on, and waits until each worker has ended its
    // item and recorded what it did; the calling thread's own run first records what it did so far
    // (endOwnRunHere()). True when any worker was in flight.
    static bool stopWorkersAndWait();
    // On a run's own worker, for an end of the process from inside its work: the run records what it did so far
    // (RunControl::setExitRecord), is asked to stop, and no longer counts as in flight, so that an end on another
    // thread does not wait for it. False on any other thread.
    static bool endOwnRunHere();
    // Takes runs again after that (RunTracker::resume()).
    static void resumeWorkers();

    // The history's detail of a run a quit stopped: what it left as it was.
    static QString stoppedDetail(qint64 left);
    // Items gone before their turn, which count as done but went nowhere: "300 were no longer there".
    static QString goneDetail(qint64 gone);
    // Why changed of the stayed items a run tried stayed: something else stands at their names since its preview
    // listed them (an edit, a folder or a link in their place), so the run left them.
    static QString changedDetail(qint64 changed, qint64 stayed);
    // Whether two folders are one, or one lies inside the other.
    static bool overlaps(const QString &folder, const QString &other);
    // The folders as runs compare them: links resolved where the folder exists, each folder once, and none that
    // lies inside another of the list.
    static QStringList outermost(const QStringList &folders);

Q_SIGNALS:
    void runningChanged(bool running);
    void progressChanged(qint64 done, qint64 total);
    // The run's finish was applied and isRunning() is false again: scans put off meanwhile start here.
    void ended(int kind);

private:
    void launch(Work work);
    void complete(const Finish &finish);
    void publishProgress();

    bool m_running = false;
    // Counts starts: a refusal holds only while the very run that caused it is in flight.
    quint64 m_starts = 0;
    int m_kind = 0;
    QStringList m_folders;
    // m_folders as bytes, for the look up each folder's line of parents.
    QSet<QByteArray> m_folderKeys;
    QPointer<const FileRun> m_refusedBy;
    quint64 m_refusedByStart = 0;
    // The other run's folder that made the refusal.
    QString m_refusedIn;
    QString m_description;
    qint64 m_done = 0;
    qint64 m_total = 0;
    std::shared_ptr<RunControl> m_control;
    // Set by continueWith() while a finish is applied.
    std::optional<Work> m_next;
    bool m_finishing = false;
    QTimer m_progressTimer;
};
