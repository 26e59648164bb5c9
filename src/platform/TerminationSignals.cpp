#include "TerminationSignals.h"

#include "platform/ProcessExit.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// The write end of the instance's pipe, for the handler, which can reach no object: -1 until installed.
std::atomic<int> s_signalWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Signals handed to the GUI thread that it has not taken yet, and since when the first of them waits.
std::atomic<int> untaken{0};
std::atomic<qint64> waitingSinceMs{0};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
    if (m_installed)
        return true;
    if (!m_pipe.open(O_CLOEXEC | O_NONBLOCK))
        return false;
    try {
        std::thread([this] { watch(); }).detach();
    } catch (const std::system_error &) {
        m_pipe = Pipe();
        return false;
    }
    s_signalWriteEnd.store(m_pipe.writeEnd.get(), std::memory_order_relaxed);
    m_installed = true;

    struct sigaction action = {};
    action.sa_handler = noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts goes on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

void TerminationSignals::watch()
{
    // This thread takes no signal of its own: the handler's byte is what it waits for.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        const qint64 since = waitingSinceMs.load();
        const int timeout = untaken.load() > 0 ? int(qMax<qint64>(0, since + GraceMs - nowMs())) : -1;
        pollfd ready{m_pipe.readEnd.get(), POLLIN, 0};
        const int count = ::poll(&ready, 1, timeout);
        if (count < 0 && errno != EINTR)
            return;
        bool end = count == 0 && untaken.load() > 0;
        unsigned char buffer[64];
        const ssize_t read = count > 0 ? ::read(m_pipe.readEnd.get(), buffer, sizeof buffer) : 0;
        for (ssize_t i = 0; i < read; ++i) {
            if (untaken.load() > 0 && nowMs() - waitingSinceMs.load() >= SecondSignalMs)
                end = true;
            else
                hand(int(buffer[i]));
        }
        if (end) {
            // The GUI thread does not take the end: it is taken here, as an exit() on any thread is.
            untaken = 0;
            ProcessExit::exit(0);
        }
    }
}

void TerminationSignals::hand(int signalNumber)
{
    if (untaken.fetch_add(1) == 0)
        waitingSinceMs = nowMs();
    QMetaObject::invokeMethod(
        this,
        [this, signalNumber] {
            if (untaken.fetch_sub(1) <= 0)
                untaken = 0;
            Q_EMIT received(signalNumber);
        },
        Qt::QueuedConnection);
}

#include "moc_TerminationSignals.cpp"
