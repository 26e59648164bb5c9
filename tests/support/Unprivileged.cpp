/*
 * Runs a test part without root's rights. As a non-root user it calls the part here; as root it
 * forks a child that drops to User and Group, runs the part and writes its failure text and an end
 * marker to a pipe. The parent reads the pipe to its end, reaps the child and tells apart a part
 * that failed, one that could not run and a child that died. handOver gives a tree to that user so
 * the child can work in it.
 */
#include "Unprivileged.h"

#include "platform/FileDescriptorIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An exit code the parent reads as a reason to skip, not as a failure.
constexpr int CannotDrop = 77;
// The child's last word: without it, a child that died quietly would read as a part that passed.
constexpr char Ended[] = "\nUNPRIVILEGED-PART-ENDED\n";

// lchown changes links themselves instead of their targets; any failure stops the walk.
int handOverEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::lchown(path, Unprivileged::User, Unprivileged::Group) == 0 ? 0 : -1;
}

void writeAll(int descriptor, const QByteArray &bytes)
{
    FileDescriptorIo::writeAll(descriptor, bytes.constData(), bytes.size());
}

} // namespace

Unprivileged::Outcome Unprivileged::run(const std::function<QByteArray()> &part)
{
    Outcome outcome;
    // Without root there are no rights to drop, so the part runs in this process.
    if (::geteuid() != 0) {
        outcome.ran = true;
        outcome.failure = part();
        return outcome;
    }
#ifdef QUILLMERE_SANITIZE_THREAD
    outcome.why = "ThreadSanitizer cannot start threads in a child forked from a threaded process";
    return outcome;
#endif
    int channel[2];
    // O_CLOEXEC keeps the pipe's ends out of any program a process here executes.
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        outcome.why = QByteArray("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.why = QByteArray("no fork: ") + std::strerror(errno);
        ::close(channel[0]);
        ::close(channel[1]);
        return outcome;
    }
    if (child == 0) {
        ::close(channel[0]);
        // Groups go first: after setresuid the child may no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Group, Group, Group) != 0
            || ::setresuid(User, User, User) != 0) {
            writeAll(channel[1], QByteArray("cannot drop root's rights: ") + std::strerror(errno));
            ::_exit(CannotDrop);
        }
        // Changed rights make /proc/self root's; the code under test reads its descriptors there.
        ::prctl(PR_SET_DUMPABLE, 1);
        // _exit leaves the forked child without running the parent's exit handlers or static
        // destructors.
        writeAll(channel[1], part() + Ended);
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray said;
    char buffer[4096];
    for (;;) {
        // End of file comes once the child's end closes at exit; EINTR retries.
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        said.append(buffer, got);
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a failed drop is a skip, with the child's message as the reason.
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotDrop) {
        outcome.why = said;
        return outcome;
    }
    outcome.ran = true;
    const bool saidAll = said.endsWith(Ended);
    // sizeof counts the trailing null, so one less is the marker's length.
    if (saidAll)
        said.chop(sizeof Ended - 1);
    // A signal or non-zero exit is a failure even after the marker; a clean exit without it means
    // the part's text was cut short.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.failure = "the child ended abnormally: " + said;
    else if (!saidAll)
        outcome.failure = "the child ended before it said its outcome: " + said;
    else
        outcome.failure = said;
    return outcome;
}

bool Unprivileged::handOver(const QByteArray &path)
{
    if (::geteuid() != 0)
        return true;
    // At most 64 descriptors are held open during the walk; FTW_PHYS keeps it from following
    // links.
    return ::nftw(path.constData(), &handOverEntry, 64, FTW_PHYS) == 0;
}
