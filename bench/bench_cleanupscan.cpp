// Times the Smart Cleanup category scan (table, `du` and file counts side by side, empty folders)
// over a home-like folder against one `du -s -k` over the same folders: the category folders that
// exist, Desktop and Documents. Warm caches, median of five runs each.
//
//   quillmere-bench-cleanupscan HOME
//
// Last line: "categories=C bytes=B files=F seconds=S du_seconds=D ratio=R".

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupCategoryTable.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/KnownFolders.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Runs = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] != '/') {
        std::fputs("usage: quillmere-bench-cleanupscan ABSOLUTE-HOME\n", stderr);
        return 2;
    }
    ::setenv("HOME", argv[1], 1);
    for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::unsetenv(name);
    QCoreApplication app(argc, argv);

    const KnownFolders folders = KnownFolders::fromEnvironment();
    const QString trashFiles = Trash::instance().homeTrashFilesPath();
    QStringList measured;
    for (const CleanupCategory &row : CleanupCategoryTable::rows(folders, trashFiles)) {
        for (const QString &path : row.paths) {
            if (FileStatus::of(path).exists)
                measured.append(path);
        }
    }
    measured.append(folders.userFolder(KnownFolders::UserFolder::Desktop));
    measured.append(folders.userFolder(KnownFolders::UserFolder::Documents));

    QList<CleanupCategory> rows = CleanupCategory::buildDefaults(); // warms the caches
    std::vector<double> scanTimes;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        rows = CleanupCategory::buildDefaults();
        scanTimes.push_back(timer.nsecsElapsed() / 1e9);
    }

    std::vector<double> duTimes;
    for (int i = 0; i <= Runs; ++i) {
        QProcess du;
        du.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        du.start(QStringLiteral("/usr/bin/du"), QStringList{QStringLiteral("-s"), QStringLiteral("-k")} + measured);
        du.waitForFinished(-1);
        if (i > 0)
            duTimes.push_back(timer.nsecsElapsed() / 1e9);
    }

    qint64 bytes = 0;
    qint64 files = 0;
    for (const CleanupCategory &row : std::as_const(rows)) {
        std::printf("%-16s size=%lld files=%lld paths=%lld\n", qPrintable(row.id), static_cast<long long>(row.size),
                    static_cast<long long>(row.fileCount), static_cast<long long>(row.paths.size()));
        if (!row.isEmptyFolders()) {
            bytes += row.size;
            files += row.fileCount;
        }
    }
    const double seconds = median(scanTimes);
    const double duSeconds = median(duTimes);
    std::printf("categories=%lld bytes=%lld files=%lld seconds=%.3f du_seconds=%.3f ratio=%.2f\n",
                static_cast<long long>(rows.size()), static_cast<long long>(bytes), static_cast<long long>(files),
                seconds, duSeconds, seconds / duSeconds);
    return 0;
}
