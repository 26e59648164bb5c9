/*
 * Forks a child that copies a file under a 1 MiB file size limit, so the kernel stops the copy
 * part way; run() waits for the child and checks that this signal ended it.
 */
#include "CutShortCopy.h"

#include "platform/FileName.h"
#include "platform/NoReplaceMove.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t CutShortCopy::start(const QByteArray &from, const QByteArray &to)
{
    // The limits set below apply to the child alone; the parent gets the child's id, or -1 when
    // fork fails.
    const pid_t child = ::fork();
    if (child == 0) {
        // No core file when the signal kills the child.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // A write past 1 MiB raises SIGXFSZ; its default action is restored so the signal kills
        // the child instead of a write merely failing.
        const rlimit oneMiB{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &oneMiB);
        ::signal(SIGXFSZ, SIG_DFL);
        // A copy that ends under the limit exits 0, which run() counts as false.
        NoReplaceMove::copyThenRemove(FileName::decode(from), FileName::decode(to));
        ::_exit(0);
    }
    return child;
}

bool CutShortCopy::run(const QByteArray &from, const QByteArray &to)
{
    const pid_t child = start(from, to);
    if (child < 0)
        return false;
    int status = 0;
    // True only when waitpid reaped this child and SIGXFSZ killed it; a normal exit, another
    // signal or a failed wait all give false.
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
