/*
 * Writes the monotonic clock in nanoseconds, once per process, to the file the environment
 * variable names, creating or truncating it first.
 */
#include "FirstFrameMark.h"

#include "platform/FileDescriptor.h"

#include <QByteArray>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

void FirstFrameMark::note()
{
    // Set before the variable is read, so a first call that finds no variable or cannot open the
    // file still makes every later call return at once.
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    const QByteArray file = qgetenv(Variable);
    if (file.isEmpty())
        return;
    const QByteArray text = QByteArray::number(monotonicNanoseconds()) + '\n';
    const FileDescriptor mark(::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!mark.isOpen())
        return;
    // A benchmark's scratch file: a short write only makes that run fail.
    [[maybe_unused]] const ssize_t written = ::write(mark.get(), text.constData(), size_t(text.size()));
}

qint64 FirstFrameMark::monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
