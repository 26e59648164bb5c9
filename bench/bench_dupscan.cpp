// Times the Duplicate Finder's scan over the given folders, through the same service the page uses
// (no ignore rules, hand marks none), and prints what it found.
//
//   quillmere-bench-dupscan [--min-size BYTES] [--list] PATH...
//
// With --list, each group's paths one per line and a blank line after each group. The last line is
// always "groups=G files=F wasted=W seconds=S".

#include "duplicates/DuplicateService.h"
#include "platform/FileName.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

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

    qint64 minSize = DuplicateService::DefaultMinFileSize;
    bool list = false;
    QStringList roots;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strcmp(argv[i], "--min-size") == 0 && i + 1 < argc) {
            bool ok = false;
            minSize = QByteArray(argv[++i]).toLongLong(&ok);
            if (!ok || minSize < 0)
                return usage();
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            roots.append(FileName::decode(QByteArray(argv[i])));
        }
    }
    if (roots.isEmpty())
        return usage();

    // The service stores its minimum size; keep the user's own settings out of a benchmark run.
    QTemporaryDir settingsFolder;
    SettingsStore settings(settingsFolder.filePath(QStringLiteral("bench.ini")));
    SettingsStore::setInstance(&settings);

    DuplicateService service;
    service.setScanPaths(roots);
    service.setIgnorePaths({});
    service.setMinFileSize(minSize);

    QElapsedTimer timer;
    QObject::connect(&service, &DuplicateService::isScanningChanged, &app, [&](bool scanning) {
        if (scanning)
            return;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        qint64 files = 0;
        qint64 wasted = 0;
        const QList<DuplicateFileGroup> groups = service.groups();
        for (const DuplicateFileGroup &group : groups) {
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
        std::printf("groups=%lld files=%lld wasted=%lld seconds=%.3f\n", qlonglong(groups.size()), qlonglong(files),
                    qlonglong(wasted), seconds);
        std::fflush(stdout);
        app.quit();
    });

    timer.start();
    service.startScan();
    const int status = app.exec();
    SettingsStore::setInstance(nullptr);
    return status;
}
