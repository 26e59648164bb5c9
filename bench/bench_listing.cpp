// Times FileSystemService::listDirectory and a depth-1 scanTree over a folder of many small files.
// Usage: quillmere-bench-listing [file count, default 100000] [existing folder instead of a generated one]

#include "foundation/FileSystemService.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count that does not parse as a number becomes 0, and then no files are made.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir temporary;
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    if (argc <= 2) {
        // Each file is created empty and closed at once; a failed open is skipped, so fewer than
        // count files may exist, which the printed item count shows.
        for (int i = 0; i < count; ++i) {
            const QByteArray path = FileName::encode(folder) + "/file-" + QByteArray::number(i) + ".txt";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }

    FileSystemService &service = FileSystemService::shared();
    for (int round = 0; round < 3; ++round) {
        // Each of the three rounds times the listing and the tree scan separately, restarting the
        // same timer between them.
        QElapsedTimer timer;
        timer.start();
        const QList<FileItem> items = service.listDirectory(folder, true);
        const qint64 listed = timer.nsecsElapsed();
        timer.restart();
        const FileEntry tree = service.scanTree(folder, 0, 1);
        const qint64 scanned = timer.nsecsElapsed();
        // The per-item figure is in microseconds: 150 ms over 100000 items gives 1.5 us. An empty
        // listing prints 0 rather than dividing by zero.
        std::printf("listDirectory: %lld items in %.1f ms (%.2f us/item); scanTree depth 1: %.1f ms\n",
                    static_cast<long long>(items.size()), listed / 1e6, items.isEmpty() ? 0.0 : listed / 1e3 / items.size(),
                    scanned / 1e6);
        Q_UNUSED(tree);
    }
    return 0;
}
