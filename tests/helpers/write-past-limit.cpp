// Writes past a low file size limit in a process of its own, after the program's start-up handling of SIGXFSZ
// ("ignoring") or without it ("default", where the signal ends the process), and says what the write got and what
// handling of the signal the programs it starts get.
//
//   quillmere-test-write-past-limit ignoring|default FILE
//
// Prints "write: E" (E the errno's name, or "ok"), then "spawned: H" and "forked: H" (H "default" or "ignored"), for
// a program started through posix_spawn and a child of fork().

#include "platform/LinuxProcessRunner.h"
#include "platform/TerminationSignals.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr rlim_t Limit = 4096;
constexpr int SignalBit = SIGXFSZ - 1;

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Twice the limit, in pieces: the one that reaches it is cut short, the next one fails.
QByteArray writePastTheLimit(const char *path)
{
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return QByteArray("open failed: ") + std::strerror(errno);
    const QByteArray piece(1000, 'x');
    QByteArray said = "ok";
    for (rlim_t written = 0; written < 2 * Limit; written += piece.size()) {
        if (::write(descriptor, piece.constData(), size_t(piece.size())) < 0) {
            said = errno == EFBIG ? QByteArray("EFBIG") : QByteArray(std::strerror(errno));
            break;
        }
    }
    ::close(descriptor);
    return said;
}

QByteArray spawnedHandling()
{
    LinuxProcessRunner runner;
    const ProcessResult status = runner.run(QStringLiteral("/bin/grep"), {"^SigIgn:", "/proc/self/status"});
    bool ok = false;
    const qulonglong ignored = status.output.mid(7).trimmed().toULongLong(&ok, 16);
    if (!status.succeeded() || !ok)
        return "unknown";
    return (ignored >> SignalBit) & 1 ? "ignored" : "default";
}

QByteArray forkedHandling()
{
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction now = {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        ::_exit(now.sa_handler == SIG_DFL ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "unknown";
    return WEXITSTATUS(status) == 0 ? "default" : "ignored";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "ignoring") != 0 && std::strcmp(argv[1], "default") != 0)) {
        std::fputs("usage: quillmere-test-write-past-limit ignoring|default FILE\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "ignoring") == 0)
        TerminationSignals::ignoreFileSizeLimitSignal();
    // The signal's default also dumps core: nothing of the kind is wanted here.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = Limit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        say(QByteArray("no limit: ") + std::strerror(errno));
        return 1;
    }
    say("write: " + writePastTheLimit(argv[2]));
    say("spawned: " + spawnedHandling());
    say("forked: " + forkedHandling());
    return 0;
}
