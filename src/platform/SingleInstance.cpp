#include "SingleInstance.h"

#include "platform/FileName.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char ActivateRequest[] = "activate\n";
constexpr char RaisedAnswer[] = "raised";
constexpr char FinishingAnswer[] = "finishing";
// Each line of a finishing copy's progress follows its answer.
constexpr char ProgressPrefix[] = "progress ";
constexpr int MaxProgressLines = 8;
constexpr int MaxProgressChars = 200;
constexpr qsizetype MaxAnswerBytes = 4096;
// While the running copy finishes, how often a waiting start asks again what it is doing.
constexpr int AskIntervalMs = 1000;
// A copy that ended freed the lock with its process: the waiting start looks this often.
constexpr int LockPollMs = 100;
// A question unanswered this long: the copy is stalled (a hung disk, a network home) or busy. The question
// stays open for the answer that may still come; no second one piles up behind it.
constexpr int SilenceMs = 2000;

} // namespace
SingleInstance::SingleInstance(const QString &runtimeFolder, QObject *parent)
    : QObject(parent)
    , m_folder(runtimeFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : runtimeFolder)
{
}

SingleInstance::~SingleInstance()
{
    delete m_server;
    // The lock goes with the descriptor; the file stays, so no one races its re-creation.
    m_lock.close();
}

QString SingleInstance::lockPath() const
{
    return m_folder + QStringLiteral("/quillmere.lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/quillmere.socket");
}

bool SingleInstance::acquire()
{
    if (m_lock.isOpen() || m_unlocked)
        return true;
    // Without a runtime folder or a lock file nothing can tell two copies apart: this one runs.
    FileDescriptor lock(m_folder.isEmpty() ? -1
                                           : ::open(FileName::encode(lockPath()).constData(),
                                                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!lock.isOpen()) {
        m_unlocked = true;
        return true;
    }
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        m_unlocked = true;
        return true;
    }
    m_lock = std::move(lock);

    // Holding the lock, any socket left at the path belongs to a copy that has ended.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
    // Without the socket the lock still keeps a second copy away; it just cannot raise this one.
    m_server->listen(socketPath());
    return true;
}

void SingleInstance::stopListening()
{
    delete m_server;
    m_server = nullptr;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine(64);
    if (line == ActivateRequest) {
        QByteArray reply = QByteArray(m_finishing ? FinishingAnswer : RaisedAnswer) + '\n';
        const QStringList progress = m_finishing && m_progress ? m_progress() : QStringList();
        for (qsizetype i = 0; i < std::min<qsizetype>(progress.size(), MaxProgressLines); ++i) {
            QString text = progress.at(i).left(MaxProgressChars);
            text.replace(u'\n', u' ').replace(u'\r', u' ');
            reply += ProgressPrefix + text.toUtf8() + '\n';
        }
        socket->write(reply);
        if (!m_finishing)
            Q_EMIT activationRequested();
    }
    socket->flush();
    socket->disconnectFromServer();
}

bool SingleInstance::claim()
{
    if (acquire())
        return true;
    if (!m_lockPoll) {
        m_lockPoll = new QTimer(this);
        m_lockPoll->setInterval(LockPollMs);
        connect(m_lockPoll, &QTimer::timeout, this, [this] {
            if (!acquire())
                return;
            stopWaiting();
            Q_EMIT claimed();
        });
        m_nextAsk = new QTimer(this);
        m_nextAsk->setSingleShot(true);
        m_nextAsk->setInterval(AskIntervalMs);
        connect(m_nextAsk, &QTimer::timeout, this, &SingleInstance::ask);
        m_silence = new QTimer(this);
        m_silence->setSingleShot(true);
        m_silence->setInterval(SilenceMs);
        connect(m_silence, &QTimer::timeout, this, [this] { setHolder(Holder::NotAnswering, {}); });
    }
    m_holder = Holder::Asked;
    m_holderProgress.clear();
    m_lockPoll->start();
    ask();
    return false;
}

void SingleInstance::stopWaiting()
{
    if (m_lockPoll) {
        m_lockPoll->stop();
        m_nextAsk->stop();
        m_silence->stop();
    }
    if (QLocalSocket *question = std::exchange(m_question, nullptr)) {
        question->disconnect(this);
        question->abort();
        question->deleteLater();
    }
}

void SingleInstance::ask()
{
    // The last question is still open: its answer may yet come.
    if (m_question)
        return;
    m_answer.clear();
    auto *question = new QLocalSocket(this);
    m_question = question;
    const auto ended = [this, question] {
        if (m_question != question)
            return;
        m_question = nullptr;
        if (question->isOpen())
            m_answer += question->read(MaxAnswerBytes - m_answer.size());
        question->deleteLater();
        m_silence->stop();
        heard(m_answer);
    };
    connect(question, &QLocalSocket::connected, this, [question] { question->write(ActivateRequest); });
    connect(question, &QLocalSocket::readyRead, this, [this, question] {
        if (m_question == question)
            m_answer += question->read(MaxAnswerBytes - m_answer.size());
    });
    connect(question, &QLocalSocket::disconnected, this, ended);
    connect(question, &QLocalSocket::errorOccurred, this, ended);
    m_silence->start();
    question->connectToServer(socketPath());
}

void SingleInstance::heard(const QByteArray &answer)
{
    const QList<QByteArray> lines = answer.split('\n');
    if (lines.first() == RaisedAnswer) {
        stopWaiting();
        Q_EMIT handedOver();
        return;
    }
    if (lines.first() == FinishingAnswer) {
        QStringList progress;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(ProgressPrefix))
                progress.append(QString::fromUtf8(lines.at(i).mid(qsizetype(sizeof ProgressPrefix) - 1)));
        }
        setHolder(Holder::Finishing, progress);
    } else {
        // No socket, or a copy that took the question and said nothing: it is going away.
        setHolder(Holder::Closing, {});
    }
    m_nextAsk->start();
}

void SingleInstance::setHolder(Holder holder, const QStringList &progress)
{
    if (holder == m_holder && progress == m_holderProgress)
        return;
    m_holder = holder;
    m_holderProgress = progress;
    Q_EMIT waitChanged();
}

#include "moc_SingleInstance.cpp"
