// Reads one AppImage's own image in a process of its own, whose address space may grow only a little, and says
// what it found and how far the read raised the process's peak resident memory: a test shows that a crafted image
// costs no more than a few MB, where an allocation it asks for would otherwise fail here or end the process.
//
//   quillmere-test-appimage-read HEADROOM_MB FILE
//
// Prints "unreadable", or "entries: A,B metainfo: N" (the desktop entries' names in the image's order and the
// number of AppStream files), then "peak-kb: K".

#include "platform/AppImageContents.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// A figure of /proc/self/status, in kB; -1 when missing.
qint64 statusKb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak resident size afresh from the current one.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s HEADROOM_MB FILE\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    const qint64 virtualKb = statusKb("VmSize");
    const rlim_t headroom = rlim_t(std::strtoull(argv[1], nullptr, 10)) << 20;
    const rlimit limit{rlim_t(virtualKb) * 1024 + headroom, rlim_t(virtualKb) * 1024 + headroom};
    if (virtualKb <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0 || !resetPeak()) {
        std::fprintf(stderr, "cannot limit the address space or measure the peak\n");
        return 3;
    }
    const qint64 before = statusKb("VmRSS");

    const std::optional<AppImageContents> contents = AppImageContents::read(file);

    const qint64 peak = statusKb("VmHWM");
    if (contents) {
        QStringList names;
        for (const AppImageContents::File &entry : contents->desktopEntries)
            names.append(entry.name);
        std::printf("entries: %s metainfo: %lld\n", qPrintable(names.join(QLatin1Char(','))),
                    static_cast<long long>(contents->metainfoFiles.size()));
    } else {
        std::printf("unreadable\n");
    }
    std::printf("peak-kb: %lld\n", static_cast<long long>(peak - before));
    return 0;
}
