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
                if (line == ActivateRequest)
                    Q_EMIT activationRequested();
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

bool SingleInstance::activateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (acquire())
            return true;
        if (activateRunning())
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

#include "moc_SingleInstance.cpp"
