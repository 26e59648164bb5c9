#include "LinuxProcessRunner.h"

#include "platform/FileName.h"
#include "platform/Pipe.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemError.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::atomic<ProcessRunner *> s_linuxProcessRunnerReplacement{nullptr};

class SpawnSetup
{
public:
    // errorFd < 0: standard error goes to the null device.
    SpawnSetup(int outputFd, int errorFd)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDOUT_FILENO);
        if (errorFd >= 0)
            posix_spawn_file_actions_adddup2(&m_actions, errorFd, STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGHUP);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    const posix_spawn_file_actions_t *actions() const { return &m_actions; }
    const posix_spawnattr_t *attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// The program and its arguments as the byte strings execve wants, kept alive together.
class EncodedArgv
{
public:
    EncodedArgv(const QString &program, const QStringList &arguments)
    {
        m_bytes.reserve(size_t(arguments.size()) + 1);
        m_bytes.push_back(FileName::encode(program));
        for (const QString &argument : arguments)
            m_bytes.push_back(FileName::encode(argument));
        for (QByteArray &item : m_bytes)
            m_pointers.push_back(item.data());
        m_pointers.push_back(nullptr);
    }

    char *const *data() { return m_pointers.data(); }
    char *operator[](size_t index) const { return m_pointers[index]; }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

// Reads both pipes to their ends (either may fill while the other is read); standard error is kept
// up to limit bytes, the rest is drained so the child never blocks on it.
void readToEnd(int outputFd, int errorFd, qsizetype limit, QByteArray *output, QByteArray *errorOutput)
{
    char buffer[65536];
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    int open = errorFd >= 0 ? 2 : 1;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            if (i == 0)
                output->append(buffer, count);
            else if (errorOutput->size() < limit)
                errorOutput->append(buffer, qMin<qsizetype>(count, limit - errorOutput->size()));
        }
    }
}

} // namespace

void ProcessRunner::restoreChildSignal()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
}

ProcessRunner &ProcessRunner::instance()
{
    static LinuxProcessRunner system;
    ProcessRunner *replacement = s_linuxProcessRunnerReplacement.load();
    return replacement ? *replacement : system;
}

void ProcessRunner::setInstance(ProcessRunner *replacement)
{
    s_linuxProcessRunnerReplacement.store(replacement);
}

ProcessResult LinuxProcessRunner::run(const QString &program, const QStringList &arguments, const ProcessTag &tag)
{
    ProcessResult result;

    EncodedArgv argv(program, arguments);

    Pipe output;
    if (!output.open(O_CLOEXEC)) {
        result.error = SystemError::text(errno);
        return result;
    }
    Pipe errors;
    if (tag.errorOutputLimit > 0 && !errors.open(O_CLOEXEC)) {
        result.error = SystemError::text(errno);
        return result;
    }

    pid_t pid = -1;
    {
        SpawnSetup setup(output.writeEnd.get(), errors.writeEnd.get());
        ProcessRegistry &registry = ProcessRegistry::instance();
        QMutexLocker locker(&registry.lock());
        if (registry.isCancelledLocked(tag.job)) {
            result.error = QStringLiteral("cancelled");
            return result;
        }
        const int spawnError = ::posix_spawn(&pid, argv[0], setup.actions(), setup.attributes(), argv.data(), environ);
        if (spawnError != 0) {
            result.launchError = spawnError;
            result.error = SystemError::text(spawnError);
            return result;
        }
        if (!tag.context.isEmpty())
            registry.registerProcessLocked(pid, tag.context, tag.job);
    }
    // The child holds its own copies: only theirs keep the pipes open.
    output.writeEnd.close();
    errors.writeEnd.close();
    result.started = true;

    // Read to the end before waiting: a child that fills a pipe would otherwise never exit.
    readToEnd(output.readEnd.get(), errors.readEnd.get(), tag.errorOutputLimit, &result.output, &result.errorOutput);
    output.readEnd.close();
    errors.readEnd.close();

    // Wait without reaping, leave the registry, then reap: a terminate never reaches a reused pid.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
    if (!tag.context.isEmpty())
        ProcessRegistry::instance().unregisterProcess(pid);
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) { }
    // Without an exit status nothing says the child succeeded (SIGCHLD ignored reaps it unseen).
    if (waited != pid) {
        result.exitCode = -1;
        result.error = QStringLiteral("its exit status could not be read (%1)").arg(SystemError::text(errno));
        return result;
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.crashed = true;
        result.error = QStringLiteral("terminated by signal %1").arg(WTERMSIG(status));
    }
    return result;
}

bool LinuxProcessRunner::startDetached(const QString &program, const QStringList &arguments,
                                       const QString &workingDirectory)
{
    // Everything the child needs is prepared before fork: only async-signal-safe calls run after it.
    EncodedArgv argv(program, arguments);
    const QByteArray folder = FileName::encode(workingDirectory);

    Pipe report;
    if (!report.open(O_CLOEXEC))
        return false;

    // Fork twice so the program is adopted by init and never lingers as our zombie.
    const pid_t middle = ::fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child != 0)
            ::_exit(child < 0 ? 1 : 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Nothing below returns: no destructor runs in this process, each descriptor is let go of by hand.
        FileDescriptor devNull(::open("/dev/null", O_RDWR));
        if (devNull.isOpen()) {
            ::dup2(devNull.get(), STDIN_FILENO);
            ::dup2(devNull.get(), STDOUT_FILENO);
            ::dup2(devNull.get(), STDERR_FILENO);
            // The program gets the three standard descriptors, not a fourth.
            if (devNull.get() > STDERR_FILENO)
                devNull.close();
            else
                devNull.release();
        }
        int failure = 0;
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0)
            failure = errno;
        if (failure == 0) {
            ::execve(argv[0], argv.data(), environ);
            failure = errno;
        }
        // Tell the parent why nothing started; a successful exec closes the pipe silently.
        [[maybe_unused]] const ssize_t written = ::write(report.writeEnd.get(), &failure, sizeof failure);
        ::_exit(127);
    }

    // Only the child's copy keeps it open now: its exec closes it.
    report.writeEnd.close();
    int failure = 0;
    ssize_t count = 0;
    do {
        count = ::read(report.readEnd.get(), &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    report.readEnd.close();
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return forked && count == 0;
}
