// Times the program's start side by side with a minimal Qt 6 window (quillmere-bench-minimalwindow, built with the
// same Qt): from the exec of each to its first frame on screen (the Dashboard's cards, for the program), as each
// writes it to $QUILLMERE_FIRST_FRAME_FILE. Four homes are built once under SCRATCH: an empty one, one whose history
// holds 500 entries of 200 paths, one with 3,000 such entries, and one of 200,000 files. For each home the two
// programs start RUNS times (5), alternating, after one start of each that is not timed; each start is ended with
// SIGTERM once its frame is written. Run it under `xvfb-run -a` (a real X server) or with QT_QPA_PLATFORM=offscreen.
//
//   quillmere-bench-startup SCRATCH [RUNS]
//
// Per home: the median (and range) of each, the program's ratio to the minimal window and to the empty home.
// Last line: "empty_ms=E history500_ms=H5 history3000_ms=H3 files200k_ms=F minimal_ms=M worst_ratio=R
// worst_over_empty=O" (aims: R at most 1.5, O at most 1.1).

#include "foundation/HistoryEntry.h"
#include "foundation/HistoryJson.h"
#include "platform/FirstFrameMark.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int PathsPerEntry = 200;
constexpr int FrameTimeoutMs = 60000;

struct Home
{
    QString name;
    QString path;
};

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A home the program starts in without its welcome tour.
bool prepareHome(const QString &home)
{
    if (!QDir().mkpath(home + QStringLiteral("/.config/Quillmere"))
        || !QDir().mkpath(home + QStringLiteral("/.local/share/Quillmere")))
        return false;
    SettingsStore settings(home + QStringLiteral("/.config/Quillmere/Quillmere.ini"));
    settings.setBool(QStringLiteral("onboarding.completed"), true);
    return !settings.hasUnsavedChanges();
}

bool writeHistory(const QString &home, int entries)
{
    QList<HistoryEntry> list;
    list.reserve(entries);
    for (int e = 0; e < entries; ++e) {
        QStringList paths;
        for (int p = 0; p < PathsPerEntry; ++p)
            paths.append(QStringLiteral("%1/Downloads/run-%2/photo-%3.jpg").arg(home).arg(e).arg(p));
        list.append(HistoryEntry::make(HistoryEntry::Kind::Organize,
                                       QStringLiteral("Organized %1 files").arg(PathsPerEntry), paths,
                                       qint64(PathsPerEntry) * 2'000'000, true));
    }
    QByteArray text;
    QString error;
    if (!HistoryJson::encode(list, &text, &error)) {
        std::fprintf(stderr, "history: %s\n", qPrintable(error));
        return false;
    }
    return writeWhole(home + QStringLiteral("/.local/share/Quillmere/history.json"), text);
}

// 200 folders of 1,000 small files each, in the user folders and the caches.
bool writeFiles(const QString &home, int files)
{
    const QStringList roots{QStringLiteral("Documents"), QStringLiteral("Downloads"), QStringLiteral("Pictures"),
                            QStringLiteral(".cache/app"), QStringLiteral("Projects")};
    const int perFolder = 1000;
    for (int f = 0; f < files; f += perFolder) {
        const QString folder =
            QStringLiteral("%1/%2/folder-%3").arg(home, roots.at((f / perFolder) % roots.size())).arg(f / perFolder);
        if (!QDir().mkpath(folder))
            return false;
        for (int i = 0; i < perFolder; ++i) {
            const QByteArray name = QFile::encodeName(QStringLiteral("%1/file-%2.txt").arg(folder).arg(i));
            const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (descriptor < 0)
                return false;
            const QByteArray text = name + '\n';
            const bool written = ::write(descriptor, text.constData(), size_t(text.size())) == text.size();
            ::close(descriptor);
            if (!written)
                return false;
        }
    }
    return true;
}

bool buildHomes(const QString &scratch, QList<Home> *homes)
{
    const struct
    {
        const char *name;
        int historyEntries;
        int files;
    } kinds[] = {{"empty", 0, 0}, {"history500", 500, 0}, {"history3000", 3000, 0}, {"files200k", 0, 200'000}};
    for (const auto &kind : kinds) {
        const QString home = scratch + u'/' + QString::fromLatin1(kind.name);
        homes->append({QString::fromLatin1(kind.name), home});
        const QString ready = home + QStringLiteral("/.bench-ready");
        if (QFileInfo::exists(ready))
            continue;
        std::printf("building %s...\n", kind.name);
        std::fflush(stdout);
        QDir(home).removeRecursively();
        if (!prepareHome(home) || (kind.historyEntries > 0 && !writeHistory(home, kind.historyEntries))
            || (kind.files > 0 && !writeFiles(home, kind.files)) || !writeWhole(ready, "ready\n"))
            return false;
    }
    return true;
}

// Milliseconds from the exec of program to the frame it writes; -1 when it writes none in time.
double timeToFirstFrame(const QString &program, const QString &home)
{
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return -1;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString frameFile = runtime.filePath(QStringLiteral("frame"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QString::fromLatin1(FirstFrameMark::Variable), frameFile);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = FirstFrameMark::monotonicNanoseconds();
    process.start(program, {});
    double elapsed = -1;
    for (int waited = 0; waited < FrameTimeoutMs && process.state() != QProcess::NotRunning; waited += 2) {
        QFile frame(frameFile);
        if (frame.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 drawn = frame.readAll().trimmed().toLongLong(&ok);
            if (ok) {
                elapsed = double(drawn - started) / 1e6;
                break;
            }
        }
        QThread::msleep(2);
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? -1 : (n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: quillmere-bench-startup SCRATCH [RUNS]\n", stderr);
        return 2;
    }
    const QString scratch = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    QList<Home> homes;
    if (!buildHomes(scratch, &homes)) {
        std::fputs("could not build the homes\n", stderr);
        return 1;
    }
    // As on a desktop, a session bus is there to answer: without one, the first to ask would launch one.
    QProcess bus;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--print-address=1")});
        if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000))
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    }
    const QString program = QStringLiteral(QUILLMERE_PROGRAM);
    const QString minimal = QStringLiteral(QUILLMERE_MINIMAL_WINDOW);
    std::printf("platform: %s\n", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb")).toUtf8().constData());
    // One start of each, not timed: the files they load are in the page cache from here on.
    timeToFirstFrame(minimal, homes.first().path);
    timeToFirstFrame(program, homes.first().path);

    QList<double> allMinimal;
    QList<std::pair<QString, double>> programMedians;
    double worstRatio = 0;
    double emptyMs = -1;
    double worstOverEmpty = 0;
    std::printf("%-12s %20s %20s %8s %11s\n", "home", "program ms", "minimal ms", "ratio", "over empty");
    for (const Home &home : std::as_const(homes)) {
        QList<double> programTimes;
        QList<double> minimalTimes;
        for (int run = 0; run < runs; ++run) {
            // Alternating which goes first, so neither always follows the other's end.
            const bool minimalFirst = run % 2 == 0;
            const double first = timeToFirstFrame(minimalFirst ? minimal : program, home.path);
            const double second = timeToFirstFrame(minimalFirst ? program : minimal, home.path);
            const double minimalMs = minimalFirst ? first : second;
            const double programMs = minimalFirst ? second : first;
            if (minimalMs < 0 || programMs < 0) {
                std::fprintf(stderr, "%s: no first frame within %d s\n", qPrintable(home.name), FrameTimeoutMs / 1000);
                return 1;
            }
            minimalTimes.append(minimalMs);
            programTimes.append(programMs);
        }
        allMinimal.append(minimalTimes);
        const double programMedian = median(programTimes);
        const double minimalMedian = median(minimalTimes);
        if (emptyMs < 0)
            emptyMs = programMedian;
        const double ratio = programMedian / minimalMedian;
        const double overEmpty = programMedian / emptyMs;
        worstRatio = std::max(worstRatio, ratio);
        worstOverEmpty = std::max(worstOverEmpty, overEmpty);
        programMedians.append({home.name, programMedian});
        const auto range = [](const QList<double> &times) {
            const auto [low, high] = std::minmax_element(times.cbegin(), times.cend());
            return QStringLiteral("%1 (%2-%3)")
                .arg(median(times), 0, 'f', 0)
                .arg(*low, 0, 'f', 0)
                .arg(*high, 0, 'f', 0);
        };
        std::printf("%-12s %20s %20s %8.2f %11.2f\n", qPrintable(home.name), qPrintable(range(programTimes)),
                    qPrintable(range(minimalTimes)), ratio, overEmpty);
        std::fflush(stdout);
    }
    QString summary;
    for (const auto &[name, ms] : std::as_const(programMedians))
        summary += QStringLiteral("%1_ms=%2 ").arg(name).arg(ms, 0, 'f', 0);
    std::printf("%sminimal_ms=%.0f worst_ratio=%.2f worst_over_empty=%.2f\n", qPrintable(summary), median(allMinimal),
                worstRatio, worstOverEmpty);
    bus.terminate();
    bus.waitForFinished(3000);
    return 0;
}
