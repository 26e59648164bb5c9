// quillmere-bench-tree PATH [RUNS]: times the analyzer scan of PATH (scanTree at depth 0 with the depth limit
// 2, one in-process size walk) side by side with `du -sk PATH` and, when installed, `gdu -n -p -s PATH`
// (Debian package gdu), RUNS rounds each (default 5) after one warm-up round, wall and CPU time. Prints
// each round, then min-max ranges and medians, the ratios of the medians and how far the scan's total is
// from du's. Last line: nodes=N bytes=B du_bytes=D total_diff=P% seconds=S du_seconds=T gdu_seconds=G
// ratio_du=R ratio_gdu=Q cpu_ratio_du=C.

#include "foundation/FileEntry.h"
#include "foundation/FileSystemService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

struct Figures {
    double seconds = 0;
    double cpu = 0;
};

qint64 countNodes(const FileEntry &entry)
{
    qint64 count = 1;
    if (entry.children) {
        for (const FileEntry &child : *entry.children)
            count += countNodes(child);
    }
    return count;
}

double cpuSeconds(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run of a peer tool; its standard output is kept in output when asked for.
Figures runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
    Figures figures{double(timer.nsecsElapsed()) / 1e9, 0};
    if (output)
        *output = process.readAllStandardOutput();
    figures.cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    return figures;
}

Figures runScan(const QString &path, FileEntry *tree)
{
    const double before = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    FileSystemService::shared().setScanCancelled(false);
    *tree = FileSystemService::shared().scanTree(path, 0, 2);
    return {double(timer.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) - before};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

void printRange(const char *name, const std::vector<Figures> &runs, double *wall, double *cpu)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (const Figures &run : runs) {
        walls.push_back(run.seconds);
        cpus.push_back(run.cpu);
    }
    *wall = median(walls);
    *cpu = median(cpus);
    std::printf("%-5s wall %.3f-%.3f s (median %.3f)  cpu %.3f-%.3f s (median %.3f)\n", name,
                *std::min_element(walls.begin(), walls.end()), *std::max_element(walls.begin(), walls.end()), *wall,
                *std::min_element(cpus.begin(), cpus.end()), *std::max_element(cpus.begin(), cpus.end()), *cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || !args.first().startsWith(u'/')) {
        std::fputs("usage: quillmere-bench-tree ABSOLUTE-PATH [RUNS]\n", stderr);
        return 2;
    }
    const QString path = args.first();
    const int runs = args.size() == 2 ? std::max(1, args.at(1).toInt()) : 5;
    const QString gdu = QStandardPaths::findExecutable(QStringLiteral("gdu"));
    const QString du = QStringLiteral("/usr/bin/du");

    FileEntry tree;
    QByteArray duOutput;
    std::vector<Figures> scans;
    std::vector<Figures> dus;
    std::vector<Figures> gdus;
    // Round 0 warms the caches for all three; the rounds after it run the three side by side.
    for (int round = 0; round <= runs; ++round) {
        const Figures scan = runScan(path, &tree);
        const Figures duRun = runTool(du, {QStringLiteral("-sk"), QStringLiteral("--"), path}, &duOutput);
        Figures gduRun;
        if (!gdu.isEmpty())
            gduRun = runTool(gdu, {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-s"), path});
        if (round == 0)
            continue;
        std::printf("round %d: scan %.3f s (cpu %.3f)  du %.3f s (cpu %.3f)  gdu %.3f s (cpu %.3f)\n", round,
                    scan.seconds, scan.cpu, duRun.seconds, duRun.cpu, gduRun.seconds, gduRun.cpu);
        scans.push_back(scan);
        dus.push_back(duRun);
        if (!gdu.isEmpty())
            gdus.push_back(gduRun);
    }

    double scanWall = 0, scanCpu = 0, duWall = 0, duCpu = 0, gduWall = 0, gduCpu = 0;
    printRange("scan", scans, &scanWall, &scanCpu);
    printRange("du", dus, &duWall, &duCpu);
    if (!gdus.empty())
        printRange("gdu", gdus, &gduWall, &gduCpu);
    else
        std::puts("gdu   not installed (Debian package gdu)");

    const qint64 duBytes = duOutput.left(duOutput.indexOf('\t')).toLongLong() * 1024;
    const double diff = duBytes > 0 ? 100.0 * double(tree.size - duBytes) / double(duBytes) : 0;
    std::printf("nodes=%lld bytes=%lld du_bytes=%lld total_diff=%.4f%% seconds=%.3f du_seconds=%.3f gdu_seconds=%.3f "
                "ratio_du=%.2f ratio_gdu=%.2f cpu_ratio_du=%.2f\n",
                static_cast<long long>(countNodes(tree)), static_cast<long long>(tree.size),
                static_cast<long long>(duBytes), diff, scanWall, duWall, gduWall, scanWall / duWall,
                gduWall > 0 ? scanWall / gduWall : 0.0, scanCpu / duCpu);
    return 0;
}
