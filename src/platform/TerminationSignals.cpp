#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

// The write end of the instance's pipe, for the handler, which can reach no object: -1 until installed.
std::atomic<int> s_signalWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void noteTerminationSignal(int signalNumber)
{
    // Async-signal-safe: one write; a full pipe already holds a wake-up.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_signalWriteEnd.load(std::memory_order_relaxed), &byte, 1);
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
    if (!m_pipe.open(O_CLOEXEC | O_NONBLOCK))
        return false;
    s_signalWriteEnd.store(m_pipe.writeEnd.get(), std::memory_order_relaxed);
    m_notifier = new QSocketNotifier(m_pipe.readEnd.get(), QSocketNotifier::Read, this);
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
        const ssize_t count = ::read(m_pipe.readEnd.get(), buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(int(buffer[i]));
    }
}

#include "moc_TerminationSignals.cpp"
