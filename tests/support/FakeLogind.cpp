/*
 * Hands out delay locks as pipes: each lock keeps its read end here and sends its write end to the
 * caller, so heldLocks() can poll the kept ends to see which holders have closed theirs. Read ends
 * stay open until the fake goes. publish() must come first, since it stores the connection used
 * for delayed replies and signals.
 */
#include "FakeLogind.h"

#include <QDBusMessage>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

FakeLogind::~FakeLogind()
{
    // Only read ends are kept here; each write end is closed in newLock() once the lock wraps it.
    for (const int fd : std::as_const(m_readEnds))
        ::close(fd);
}

bool FakeLogind::publish(QDBusConnection connection)
{
    m_connection = connection;
    return connection.registerService(QStringLiteral("org.freedesktop.login1"))
           && connection.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                                        QDBusConnection::ExportAllSlots);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what, const QString &who, const QString &why,
                                            const QString &mode)
{
    m_calls.append({what, who, why, mode});
    // A delay of zero or less answers at once.
    if (m_answerDelayMs <= 0)
        return newLock();
    setDelayedReply(true);
    // The message is copied now, because message() only refers to the call while the slot runs.
    const QDBusMessage call = message();
    QTimer::singleShot(m_answerDelayMs, this,
                       [this, call] { m_connection.send(call.createReply(QVariant::fromValue(newLock()))); });
    return {};
}

QDBusUnixFileDescriptor FakeLogind::newLock()
{
    int ends[2];
    // When the pipe fails, the caller gets an invalid descriptor and nothing is recorded, so
    // handedOut() does not count it.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    m_readEnds.append(ends[0]);
    // The reply carries its own copy; the holder's is the only one left once this goes.
    QDBusUnixFileDescriptor lock(ends[1]);
    ::close(ends[1]);
    return lock;
}

int FakeLogind::heldLocks()
{
    int held = 0;
    for (const int fd : std::as_const(m_readEnds)) {
        // With a timeout of 0, poll returns at once; 0 ready descriptors means no hang-up, so some
        // copy of the write end is still open.
        pollfd watched{fd, POLLIN, 0};
        // A closed write end reads as hang-up.
        if (::poll(&watched, 1, 0) == 0)
            ++held;
    }
    return held;
}

void FakeLogind::sendPrepareForShutdown(bool starting)
{
    send(QStringLiteral("PrepareForShutdown"), starting);
}

void FakeLogind::sendPrepareForSleep(bool starting)
{
    send(QStringLiteral("PrepareForSleep"), starting);
}

void FakeLogind::send(const QString &name, bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"), name);
    // PrepareForShutdown and PrepareForSleep each carry one boolean: true as the event begins and
    // false once it is over.
    signal << starting;
    m_connection.send(signal);
}

#include "moc_FakeLogind.cpp"
