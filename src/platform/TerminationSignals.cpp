#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void noteTerminationSignal(int signalNumber)
{
    // Async-signal-safe: one write; a full pipe already holds a wake-up.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Async-signal-safe: it also runs in a fork() child.
void setFileSizeLimitSignal(void (*handling)(int))
{
    struct sigaction action = {};
    action.sa_handler = handling;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace

TerminationSignals &TerminationSignals::instance()
{
    static TerminationSignals *signals = new TerminationSignals;
    return *signals;
}

void TerminationSignals::ignoreFileSizeLimitSignal()
{
    // A program started from a fork() child gets the default back before it runs (posix_spawn's children get it
    // from the spawn's attributes): what it writes past a limit is its own affair.
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, [] { setFileSizeLimitSignal(SIG_DFL); }); });
    setFileSizeLimitSignal(SIG_IGN);
}

bool TerminationSignals::install()
{
    if (m_notifier)
        return true;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts goes on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

void TerminationSignals::readPending()
{
    unsigned char buffer[64];
    for (;;) {
        const ssize_t count = ::read(signalPipe[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(int(buffer[i]));
    }
}

#include "moc_TerminationSignals.cpp"
