#pragma once

// One running copy of the program per user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR), held for the life of the process, and a local socket beside it on which a later
// start asks the running copy to bring its window forward. A copy that is finishing its runs before it ends
// answers so, and the later start waits for it to end instead. Lives on the GUI thread.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // An empty folder means the user's runtime folder.
    explicit SingleInstance(const QString &runtimeFolder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock and starts listening; false only while another process holds it (when no lock
    // can be made at all, this copy runs unlocked).
    bool acquire();
    enum class Answer { None, Raised, Finishing };
    // Asks the copy that holds the lock to come forward: Raised when it did, Finishing when it is ending
    // once its runs are done, None when no copy answered.
    Answer activateRunning(int timeoutMs = 2000);
    // Takes the lock, or hands over to the running copy. A copy that answers nothing (it is just quitting,
    // as at a relaunch) is waited for up to waitMs; a copy finishing its runs, however long it takes. True:
    // this process is the one to run.
    bool claim(int waitMs = 5000);

    // While a quit waits for runs: later starts are told to wait, and no window comes forward.
    void setFinishing(bool finishing) { m_finishing = finishing; }
    bool isFinishing() const { return m_finishing; }
    // While quitting: later starts get no answer, so a relaunch waits for the lock instead of handing
    // over to a copy that is going away. The lock itself goes with the process.
    void stopListening();

    bool holdsLock() const { return m_lockFd >= 0; }
    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    // A later start asked this copy to bring its window forward.
    void activationRequested();

private:
    QString m_folder;
    int m_lockFd = -1;
    bool m_unlocked = false;
    bool m_finishing = false;
    QLocalServer *m_server = nullptr;
};
