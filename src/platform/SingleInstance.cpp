#include "SingleInstance.h"

#include "platform/FileName.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char ActivateRequest[] = "activate\n";
constexpr char RaisedAnswer[] = "raised\n";
constexpr char FinishingAnswer[] = "finishing\n";
// While the running copy finishes, how often a waiting start asks again whether it still does.
constexpr int FinishingAskIntervalMs = 1000;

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
    if (m_lockFd >= 0)
        ::close(m_lockFd);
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
    if (m_lockFd >= 0 || m_unlocked)
        return true;
    // Without a runtime folder or a lock file nothing can tell two copies apart: this one runs.
    const int fd = m_folder.isEmpty() ? -1
                                      : ::open(FileName::encode(lockPath()).constData(),
                                               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_unlocked = true;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return false;
        m_unlocked = true;
        return true;
    }
    m_lockFd = fd;

    // Holding the lock, any socket left at the path belongs to a copy that has ended.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine(64);
                if (line == ActivateRequest) {
                    socket->write(m_finishing ? FinishingAnswer : RaisedAnswer);
                    if (!m_finishing)
                        Q_EMIT activationRequested();
                }
                socket->flush();
                socket->disconnectFromServer();
            });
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

SingleInstance::Answer SingleInstance::activateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return Answer::None;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return Answer::None;
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray line = socket.readLine(64);
    socket.disconnectFromServer();
    if (line == FinishingAnswer)
        return Answer::Finishing;
    // A copy that took the request but said nothing is going away.
    return line == RaisedAnswer ? Answer::Raised : Answer::None;
}

bool SingleInstance::claim(int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    QDeadlineTimer nextAsk(0);
    bool waitingForFinish = false;
    for (;;) {
        if (acquire())
            return true;
        if (nextAsk.hasExpired()) {
            const Answer answer = activateRunning();
            if (answer == Answer::Raised)
                return false;
            const bool finishing = answer == Answer::Finishing;
            if (finishing)
                nextAsk.setRemainingTime(FinishingAskIntervalMs);
            // Done finishing, it answers no more: its end, and the lock, come next.
            if (waitingForFinish && !finishing)
                deadline.setRemainingTime(waitMs);
            waitingForFinish = finishing;
        }
        // A copy finishing its runs ends once they have recorded what they did, however long that takes.
        if (!waitingForFinish && deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

#include "moc_SingleInstance.cpp"
