// Times a Smart Cleanup run that moves a whole category of N small files to the Trash (each item
// re-checked, measured and moved one by one). Then R rounds of the Trash layer alone (N fresh files
// moved one by one through FileSystemService::moveToTrash) against `gio trash` on another N fresh
// files in one invocation, with the same HOME and XDG_DATA_HOME: one line per round, with CPU times,
// which a loaded machine disturbs less than wall-clock times, and a line of their medians. Then the
// Trash category emptying T trashed folders for good, once with a directorysizes line for each and once
// without the file (the first must stay within twice the second), and S empty folders of one name moved
// to the Trash, one after another.
//
//   quillmere-bench-cleanrun [--files N] [--rounds R] [--trashed T] [--same-name S]
//                            (default 10000 files, 3 rounds, 10000 trashed folders, 3000 same-name folders)
//
// Last line: "moved=N failed=F seconds=S gio_seconds=G ratio=R": the run against gio's median round.

#include "cleanup/CleaningRun.h"
#include "cleanup/CleanupCategoryScan.h"
#include "foundation/FileSystemService.h"
#include "foundation/RunControl.h"
#include "platform/FileName.h"
#include "platform/InFlightRecord.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include <vector>

namespace {

// Each phase makes names of its own, so no phase meets names an earlier one left in the Trash.
QStringList makeFiles(const QString &folder, int count, const QString &prefix)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/%1%2.tgz").arg(prefix).arg(i, 6, 10, QChar(u'0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QByteArray(100 + i % 900, 'x'));
        paths.append(path);
    }
    return paths;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// T folders in the home Trash, each with a file, its .trashinfo and, when asked, its directorysizes line.
bool fillTrash(const QString &trashRoot, int count, bool withSizes)
{
    QByteArray sizes;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("folder%1").arg(i, 6, 10, QChar(u'0'));
        if (!QDir().mkpath(trashRoot + QStringLiteral("/files/") + name))
            return false;
        QFile inside(trashRoot + QStringLiteral("/files/") + name + QStringLiteral("/inside.txt"));
        QFile info(trashRoot + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        if (!inside.open(QIODevice::WriteOnly) || !info.open(QIODevice::WriteOnly))
            return false;
        inside.write("x");
        info.write("[Trash Info]\nPath=/tmp/" + name.toUtf8() + "\nDeletionDate=2026-01-01T00:00:00\n");
        sizes += "4096 1767225600000 " + name.toUtf8() + '\n';
    }
    if (!withSizes)
        return true;
    QFile file(trashRoot + QStringLiteral("/directorysizes"));
    return file.open(QIODevice::WriteOnly) && file.write(sizes) == sizes.size();
}

// Seconds the Trash category takes to empty what fillTrash put there, or -1 when it failed.
double emptyTrash(const QString &trashRoot, int count, bool withSizes)
{
    if (!QDir().mkpath(trashRoot + QStringLiteral("/info")) || !fillTrash(trashRoot, count, withSizes))
        return -1;
    CleanupCategory trash;
    trash.id = QStringLiteral("trash");
    trash.name = QStringLiteral("Trash");
    trash.paths = {trashRoot + QStringLiteral("/files")};
    trash.checked = true;
    CleaningRun::Snapshot snapshot;
    snapshot.categories = {trash};
    CleanupCategoryScan::recordFolders(snapshot.categories);
    snapshot.trashFiles = trashRoot + QStringLiteral("/files");
    snapshot.trashInfo = trashRoot + QStringLiteral("/info");
    // As the program runs it: counting its items and looking for a stop between them.
    RunControl control;
    QElapsedTimer timer;
    timer.start();
    const CleaningRun::Result result = CleaningRun::run(snapshot, &control);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result.removedCount != count || result.failedCount != 0) {
        std::fprintf(stderr, "emptying the Trash: %d removed, %d failed\n", result.removedCount, result.failedCount);
        return -1;
    }
    return seconds;
}

double cpuSeconds(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    int count = 10000;
    int rounds = 3;
    int trashed = 10000;
    int sameName = 3000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--trashed") == 0 && i + 1 < argc) {
            trashed = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--same-name") == 0 && i + 1 < argc) {
            sameName = std::atoi(argv[++i]);
        } else {
            std::fputs("usage: quillmere-bench-cleanrun [--files N] [--rounds R] [--trashed T] [--same-name S]\n",
                       stderr);
            return 2;
        }
    }
    QTemporaryDir home;
    if (!home.isValid() || count < 1 || rounds < 1 || trashed < 1 || sameName < 1)
        return 1;
    ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")).constData(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_STATE_HOME");
    QCoreApplication app(argc, argv);
    // As a run of the program does it: each Trash record is named in the run's record before it is made.
    InFlightRecord record;
    const InFlightRecord::Scope inRun(&record);

    const QString cache = home.filePath(".cache/yarn");
    if (makeFiles(cache, count, QStringLiteral("run")).size() != count)
        return 1;
    CleanupCategory category;
    category.id = QStringLiteral("npm-cache");
    category.name = QStringLiteral("npm / yarn Cache");
    category.paths = {cache};
    category.safe = true;
    category.checked = true;
    CleaningRun::Snapshot snapshot;
    snapshot.categories = {category};
    CleanupCategoryScan::recordFolders(snapshot.categories);
    snapshot.trashFiles = Trash::instance().homeTrashFilesPath();
    snapshot.trashInfo = Trash::instance().homeTrashInfoPath();

    RunControl control;
    QElapsedTimer timer;
    timer.start();
    const CleaningRun::Result result = CleaningRun::run(snapshot, &control);
    const double seconds = timer.nsecsElapsed() / 1e9;

    // The Trash layer alone, then gio, each over fresh files, in alternating rounds: on a shared machine
    // the load swings within seconds, and the median of the rounds stands for it better than one pair.
    std::vector<double> layerTimes;
    std::vector<double> gioTimes;
    std::vector<double> cpuRatios;
    for (int round = 1; round <= rounds; ++round) {
        const QStringList plain = makeFiles(cache, count, QStringLiteral("layer%1-").arg(round));
        const double layerCpuBefore = cpuSeconds(RUSAGE_SELF);
        timer.start();
        for (const QString &path : plain)
            FileSystemService::shared().moveToTrash(path);
        const double layerSeconds = timer.nsecsElapsed() / 1e9;
        const double layerCpu = cpuSeconds(RUSAGE_SELF) - layerCpuBefore;

        const QStringList again = makeFiles(cache, count, QStringLiteral("gio%1-").arg(round));
        QProcess gio;
        gio.setStandardOutputFile(QProcess::nullDevice());
        const double gioCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        timer.start();
        gio.start(QStringLiteral("/usr/bin/gio"), QStringList{QStringLiteral("trash"), QStringLiteral("--")} + again);
        gio.waitForFinished(-1);
        const double gioSeconds = timer.nsecsElapsed() / 1e9;
        const double gioCpu = cpuSeconds(RUSAGE_CHILDREN) - gioCpuBefore;
        const qsizetype left = QDir(cache).entryList(QDir::Files).size();
        if (gio.exitCode() != 0 || left != 0)
            std::fprintf(stderr, "gio trash: exit %d, %lld files left\n", gio.exitCode(), static_cast<long long>(left));

        // CPU time (user and system) as well: on a loaded machine it varies far less than the wall clock.
        std::printf("round=%d trash_layer_seconds=%.3f gio_seconds=%.3f layer_ratio=%.2f layer_cpu=%.3f gio_cpu=%.3f "
                    "cpu_ratio=%.2f\n",
                    round, layerSeconds, gioSeconds, layerSeconds / gioSeconds, layerCpu, gioCpu, layerCpu / gioCpu);
        layerTimes.push_back(layerSeconds);
        gioTimes.push_back(gioSeconds);
        cpuRatios.push_back(layerCpu / gioCpu);
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < layerTimes.size(); ++i)
        ratios.push_back(layerTimes[i] / gioTimes[i]);
    const double gioSeconds = median(gioTimes);
    std::printf("median: trash_layer_seconds=%.3f gio_seconds=%.3f layer_ratio=%.2f cpu_ratio=%.2f\n",
                median(layerTimes), gioSeconds, median(ratios), median(cpuRatios));

    // Emptying trashed folders with and without directorysizes, each in a Trash of its own.
    QTemporaryDir trashes;
    const double withSizes = emptyTrash(trashes.filePath(QStringLiteral("with")), trashed, true);
    const double withoutSizes = emptyTrash(trashes.filePath(QStringLiteral("without")), trashed, false);
    std::printf("trashed_folders=%d with_directorysizes_seconds=%.3f without_seconds=%.3f ratio=%.2f\n", trashed,
                withSizes, withoutSizes, withSizes / withoutSizes);

    // Empty folders of one name, one after another into the home Trash.
    const QString sameRoot = home.filePath(QStringLiteral("same"));
    for (int i = 0; i < sameName; ++i)
        QDir().mkpath(sameRoot + QStringLiteral("/%1/thumbs").arg(i));
    int sameFailed = 0;
    timer.start();
    for (int i = 0; i < sameName; ++i) {
        if (FileSystemService::shared().moveToTrash(sameRoot + QStringLiteral("/%1/thumbs").arg(i)))
            ++sameFailed;
    }
    std::printf("same_name_folders=%d failed=%d seconds=%.3f\n", sameName, sameFailed, timer.nsecsElapsed() / 1e9);

    std::printf("moved=%d failed=%d seconds=%.3f gio_seconds=%.3f ratio=%.2f\n", result.removedCount,
                result.failedCount, seconds, gioSeconds, seconds / gioSeconds);
    return 0;
}
