#include "FirstFrameMark.h"

#include <QByteArray>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

void FirstFrameMark::note()
{
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    const QByteArray file = qgetenv(Variable);
    if (file.isEmpty())
        return;
    const QByteArray text = QByteArray::number(monotonicNanoseconds()) + '\n';
    const int descriptor = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    // A benchmark's scratch file: a short write only makes that run fail.
    [[maybe_unused]] const ssize_t written = ::write(descriptor, text.constData(), size_t(text.size()));
    ::close(descriptor);
}

qint64 FirstFrameMark::monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
