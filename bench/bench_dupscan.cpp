// Times the Duplicate Finder's scan over the given folders and measures its memory: the scan engine the
// page's service runs, with the request the service builds (no ignore rules, no hand marks, the default
// number of hashing threads), and prints what it found.
//
//   quillmere-bench-dupscan [--min-size BYTES] [--list] PATH...
//
// With --list, each group's paths one per line and a blank line after each group. The last line is
// always "groups=G files=F wasted=W seconds=S walk_seconds=T peak_rss_kib=P start_rss_kib=B": T is
// the part of S spent walking the folders, P the process's
// peak resident memory (VmHWM), B what it held just before the scan started, so P - B is the scan's
// own. The program links only what the engine needs (Qt Core and the SHA-256 library), so B is a
// plain Qt process, not the whole desktop program.

#include "ProcessStatus.h"
#include "duplicates/DuplicateScanner.h"
#include "duplicates/DuplicateService.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: quillmere-bench-dupscan [--min-size BYTES] [--list] PATH...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    DuplicateScanner::Request request;
    request.minFileSize = DuplicateService::DefaultMinFileSize;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strcmp(argv[i], "--min-size") == 0 && i + 1 < argc) {
            bool ok = false;
            request.minFileSize = QByteArray(argv[++i]).toLongLong(&ok);
            if (!ok || request.minFileSize < 0)
                return usage();
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            request.roots.append(FileName::decode(QByteArray(argv[i])));
        }
    }
    if (request.roots.isEmpty())
        return usage();

    const qint64 startKib = processStatusKib("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const std::atomic<bool> cancel{false};
    double walkSeconds = 0;
    DuplicateScanner::Observer observer;
    observer.hashingStarted = [&] { walkSeconds = double(timer.nsecsElapsed()) / 1e9; };
    const DuplicateScanner::Result result = DuplicateScanner::run(request, cancel, observer);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    qint64 files = 0;
    qint64 wasted = 0;
    for (const DuplicateFileGroup &group : result.groups) {
        files += group.files.size();
        wasted += group.wastedBytes();
        if (!list)
            continue;
        for (const DuplicateFileEntry &file : group.files) {
            const QByteArray path = FileName::encode(file.path);
            std::fwrite(path.constData(), 1, size_t(path.size()), stdout);
            std::fputc('\n', stdout);
        }
        std::fputc('\n', stdout);
    }
    std::printf("groups=%lld files=%lld wasted=%lld seconds=%.3f walk_seconds=%.3f peak_rss_kib=%lld "
                "start_rss_kib=%lld\n",
                qlonglong(result.groups.size()), qlonglong(files), qlonglong(wasted), seconds, walkSeconds,
                qlonglong(processStatusKib("VmHWM")), qlonglong(startKib));
    return 0;
}
