#pragma once

// The File Browser's moves to the Trash: one batch at a time on the blocking-jobs pool, its progress, and a
// failed batch's alert until the user has dismissed it. One instance for the process, on the GUI thread: a batch
// and its outcome outlive the page that started it, since that page is built afresh each time it is shown.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class BrowserTrashService : public QObject
{
    Q_OBJECT

public:
    // A selection alerts with a list of failures; a single item with its one reason, and leaves the folder as it
    // was when it failed.
    enum class Kind { Selection, SingleItem };

    struct Outcome {
        quint64 batch = 0;
        // The folder whose listing the items came from.
        QString folder;
        // The alert's text; nothing when every item moved.
        std::optional<QString> failure;
        // Whether the folder's listing may have changed.
        bool changed = true;
    };

    // How often the shown count of items done may change.
    static constexpr int ProgressIntervalMs = 100;

    static BrowserTrashService &shared();
    explicit BrowserTrashService(QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    // Items of the running batch tried so far, and how many it holds.
    int doneCount() const { return m_done; }
    int totalCount() const { return m_total; }

    // Moves paths, listed in folder, in the order given; false (and nothing starts) while a batch runs or when
    // paths is empty.
    bool start(const QStringList &paths, const QString &folder, Kind kind);

    // The newest failed batch until the user has dismissed its alert.
    std::optional<Outcome> unseenFailure() const { return m_unseenFailure; }
    // The user dismissed that batch's alert; an older batch's dismissal leaves a newer failure alone.
    void acknowledgeFailure(quint64 batch);

Q_SIGNALS:
    void runningChanged(bool running);
    void progressChanged(int done, int total);
    // After running is false again.
    void finished(const BrowserTrashService::Outcome &outcome);

private:
    void publishProgress();
    void finish(const Outcome &outcome);

    bool m_running = false;
    int m_done = 0;
    int m_total = 0;
    quint64 m_batch = 0;
    // Written by the worker, read by the GUI thread's timer.
    std::shared_ptr<std::atomic<int>> m_workerDone;
    QTimer m_progressTimer;
    std::optional<Outcome> m_unseenFailure;
};
