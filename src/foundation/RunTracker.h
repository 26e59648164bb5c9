#pragma once

// Every FileRun of the process, for the quit: whether any run is in flight and how far it got, and the
// stop that lets each run end its item in progress and record what it did before the process ends.
// Created on first use, never destroyed; GUI thread.

#include <QList>
#include <QObject>
#include <QStringList>

class FileRun;

class RunTracker : public QObject
{
    Q_OBJECT

public:
    static RunTracker &shared();

    bool isAnyRunning() const;
    QList<const FileRun *> runningRuns() const;
    // The run in flight that changes one of folders (the folder, something inside it or holding it).
    const FileRun *runChanging(const QStringList &folders) const;

    // Asks every run in flight to stop before its next item and refuses new runs from now on; allEnded
    // follows once none is in flight (queued, also when none was).
    void stopAll();
    bool isStopping() const { return m_stopping; }
    // Takes runs again (tests, or a quit that was called off), also after FileRun::stopWorkersAndWait().
    void resume();

Q_SIGNALS:
    // A run started, made progress, went on or ended.
    void changed();
    // While stopping: no run is in flight any more.
    void allEnded();

private:
    friend class FileRun;

    RunTracker() = default;
    void add(FileRun *run);
    void remove(FileRun *run);
    void runChanged();
    void announceIfAllEnded();

    QList<FileRun *> m_runs;
    bool m_stopping = false;
    bool m_announced = false;
};
