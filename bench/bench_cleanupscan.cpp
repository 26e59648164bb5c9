// Times the Smart Cleanup category scan (the table, one size walk per category folder side by side with exact
// file counts, the empty-folder search) over a home-like folder against one `du -s -k` over the same folders
// (the category folders that exist, Desktop and Documents) and one `du -s -k` over the whole home, run side by
// side after a warm-up round. Prints each round, min-max ranges and medians.
//
//   quillmere-bench-cleanupscan HOME [RUNS]
//
// Last line: "categories=C bytes=B files=F seconds=S du_seconds=D ratio=R home_du_seconds=H home_ratio=Q".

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double timeDu(const QStringList &paths)
{
    QProcess du;
    du.setStandardOutputFile(QProcess::nullDevice());
    du.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    du.start(QStringLiteral("/usr/bin/du"), QStringList{QStringLiteral("-s"), QStringLiteral("-k"), QStringLiteral("--")} + paths);
    du.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

double range(const char *name, const std::vector<double> &values)
{
    const double middle = median(values);
    std::printf("%-8s %.3f-%.3f s (median %.3f)\n", name, *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), middle);
    return middle;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3 || argv[1][0] != '/') {
        std::fputs("usage: quillmere-bench-cleanupscan ABSOLUTE-HOME [RUNS]\n", stderr);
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

    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    QList<CleanupCategory> rows;
    std::vector<double> scanTimes;
    std::vector<double> duTimes;
    std::vector<double> homeTimes;
    // Round 0 warms the caches; the rounds after it run the three side by side.
    for (int round = 0; round <= runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        rows = CleanupCategory::buildDefaults();
        const double scan = double(timer.nsecsElapsed()) / 1e9;
        const double du = timeDu(measured);
        const double home = timeDu({QString::fromLocal8Bit(argv[1])});
        if (round == 0)
            continue;
        std::printf("round %d: scan %.3f s  du %.3f s  du of home %.3f s\n", round, scan, du, home);
        scanTimes.push_back(scan);
        duTimes.push_back(du);
        homeTimes.push_back(home);
    }
    const double seconds = range("scan", scanTimes);
    const double duSeconds = range("du", duTimes);
    const double homeSeconds = range("du home", homeTimes);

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
    std::printf("categories=%lld bytes=%lld files=%lld seconds=%.3f du_seconds=%.3f ratio=%.2f home_du_seconds=%.3f "
                "home_ratio=%.2f\n",
                static_cast<long long>(rows.size()), static_cast<long long>(bytes), static_cast<long long>(files),
                seconds, duSeconds, seconds / duSeconds, homeSeconds, seconds / homeSeconds);
    return 0;
}
