// Opens one folder of a million entries in the File Browser, chooses it in Bulk Rename and previews it in the
// Organizer, offscreen, each page in a process of its own over a scratch home, and prints for each the longest time
// the window did not answer (a timer on the GUI thread asks every 5 ms; the largest gap between two of its turns),
// the time until the page had everything shown, and the process's peak memory (VmHWM), beside `ls -f` of the same
// folder. Goal: no stall over 100 ms, peak memory within 300 MB.
// Usage: quillmere-bench-bigfolder [entries, default 1000000] [existing folder instead of a generated one]

#include "FixedFolderPicker.h"
#include "ProcessStatus.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserView.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "platform/FileName.h"
#include "platform/FolderPicker.h"
#include "platform/JobPools.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One page over folder in this process: prints "stall_ms done_ms peak_kb rows".
int runPage(const QString &page, const QString &folder)
{
    FixedFolderPicker picker(folder);
    FolderPicker::setInstance(&picker);
    std::unique_ptr<QWidget> view;
    std::function<bool()> busy;
    std::function<qsizetype()> rows;
    std::function<void()> start;
    if (page == QLatin1String("browser")) {
        auto *browser = new FileBrowserView;
        view.reset(browser);
        busy = [browser] { return browser->isBusy(); };
        rows = [browser] { return browser->model()->rowCount(); };
        start = [browser, folder] { browser->model()->navigate(folder, true); };
    } else if (page == QLatin1String("rename")) {
        auto *rename = new BulkRenameView;
        view.reset(rename);
        busy = [rename] { return rename->isBusy(); };
        rows = [rename] { return rename->model()->previewPairs().size(); };
        start = [rename] { rename->chooseFolder(); };
    } else {
        auto *organizer = new FileOrganizerView;
        view.reset(organizer);
        busy = [organizer] { return organizer->isBusy(); };
        rows = [organizer] { return organizer->model()->previewCount(); };
        // Choosing the folder previews it.
        start = [organizer] { organizer->chooseFolder(); };
    }
    view->resize(1280, 800);
    view->show();
    QApplication::processEvents();
    JobPools::blocking().waitForDone(-1);
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, qApp, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    qint64 done = -1;
    // Checked on the timer's turns too: the page is done once it has stayed idle for a moment.
    QTimer check;
    check.setInterval(20);
    qint64 idleSince = -1;
    QObject::connect(&check, &QTimer::timeout, qApp, [&] {
        if (busy()) {
            idleSince = -1;
            return;
        }
        if (idleSince < 0)
            idleSince = clock.elapsed();
        if (clock.elapsed() - idleSince >= 200) {
            done = idleSince;
            QApplication::quit();
        }
    });
    QTimer::singleShot(0, qApp, [&] {
        last = clock.elapsed();
        start();
        view->repaint();
        check.start();
    });
    QTimer::singleShot(600000, qApp, &QApplication::quit);
    QApplication::exec();
    std::printf("%lld %lld %lld %lld\n", static_cast<long long>(longest), static_cast<long long>(done),
                static_cast<long long>(processStatusKib("VmHWM")), static_cast<long long>(rows()));
    std::fflush(stdout);
    // The process ends here: the page and its rows are not taken down one by one.
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--page") {
        QApplication app(argc, argv);
        return runPage(QString::fromLatin1(argv[2]), FileName::decode(argv[3], qstrlen(argv[3])));
    }
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? FileName::decode(argv[2], qstrlen(argv[2])) : temporary.path();
    if (argc <= 2) {
        const QByteArray root = FileName::encode(folder);
        const char *const endings[] = {".jpg", ".pdf", ".txt", ".zip", ".mp3"};
        for (int i = 0; i < count; ++i) {
            // A folder every thousand entries; files of five kinds, so the Organizer's rules all take some.
            const QByteArray name = "file-" + QByteArray::number((i * 7919) % count) + endings[i % 5];
            if (i % 1000 == 0) {
                ::mkdir((root + "/folder-" + QByteArray::number(i)).constData(), 0755);
                continue;
            }
            const int fd = ::open((root + '/' + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }

    // A scratch home: the pages read and write their settings there.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));

    QElapsedTimer timer;
    timer.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("/bin/ls"), {QStringLiteral("-f"), folder});
    ls.waitForFinished(-1);
    std::printf("folder: %s\n", qPrintable(folder));
    std::printf("  %-34s %9.0f ms\n", "ls -f", timer.nsecsElapsed() / 1e6);

    std::printf("  %-34s %9s %9s %9s %9s\n", "page", "stall ms", "done ms", "peak MB", "rows");
    for (const char *page : {"browser", "rename", "organizer"}) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--page"), QString::fromLatin1(page), folder});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 4) {
            std::printf("  %-34s failed\n", page);
            continue;
        }
        static const QHash<QByteArray, const char *> titles{{"browser", "File Browser: open the folder"},
                                                            {"rename", "Bulk Rename: choose the folder"},
                                                            {"organizer", "Organizer: preview the folder"}};
        std::printf("  %-34s %9lld %9lld %9.0f %9lld\n", titles.value(page), figures.at(0).toLongLong(),
                    figures.at(1).toLongLong(), figures.at(2).toLongLong() / 1024.0, figures.at(3).toLongLong());
    }
    return 0;
}
