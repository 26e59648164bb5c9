#pragma once

// One running copy of the program per user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR), held for the life of the process, and a local socket beside it on which a later
// start asks the running copy to bring its window forward. A copy that is finishing its runs before it ends
// answers so, with what its runs are doing, and the later start waits for it to end instead. The wait never
// blocks the thread: it runs on the event loop. Lives on the GUI thread.

#include "platform/FileDescriptor.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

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
    // Takes the lock: true when this process is the one to run now. False while another copy holds it: the
    // wait goes on from the event loop, asking that copy to come forward (handedOver() when it did) and,
    // while it is finishing or says nothing, trying the lock until it is free (claimed()), however long
    // that takes. What the wait learns meanwhile comes as waitChanged().
    bool claim();
    // Ends a wait: neither signal comes.
    void stopWaiting();

    // What the copy that holds the lock said last while this start waits: nothing yet, that it is finishing,
    // nothing for a while (stalled or busy), or that it takes no questions (it is closing).
    enum class Holder { Asked, Finishing, NotAnswering, Closing };
    Holder holder() const { return m_holder; }
    // A finishing copy's runs, one line each ("Organizing files · 120 of 300"); empty when it said none.
    QStringList holderProgress() const { return m_holderProgress; }

    // While a quit waits for runs: later starts are told to wait, and no window comes forward.
    void setFinishing(bool finishing) { m_finishing = finishing; }
    bool isFinishing() const { return m_finishing; }
    // What a finishing copy tells a waiting start of its runs, asked at each question.
    void setFinishingProgress(std::function<QStringList()> progress) { m_progress = std::move(progress); }
    // While quitting: later starts get no answer, so a relaunch waits for the lock instead of handing
    // over to a copy that is going away. The lock itself goes with the process.
    void stopListening();

    bool holdsLock() const { return m_lock.isOpen(); }
    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    // A later start asked this copy to bring its window forward.
    void activationRequested();
    // The wait ended: this process holds the lock now.
    void claimed();
    // The wait ended: the running copy brought its window forward, this start has nothing to do.
    void handedOver();
    void waitChanged();

private:
    void answer(QLocalSocket *socket);
    void ask();
    void heard(const QByteArray &answer);
    void setHolder(Holder holder, const QStringList &progress);

    QString m_folder;
    FileDescriptor m_lock;
    bool m_unlocked = false;
    bool m_finishing = false;
    std::function<QStringList()> m_progress;
    QLocalServer *m_server = nullptr;

    QTimer *m_lockPoll = nullptr;
    QTimer *m_nextAsk = nullptr;
    QTimer *m_silence = nullptr;
    QLocalSocket *m_question = nullptr;
    QByteArray m_answer;
    Holder m_holder = Holder::Asked;
    QStringList m_holderProgress;
};
