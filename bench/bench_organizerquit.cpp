// Times a quit on the Organizer page while an organize moves a large Downloads folder: from the quit request to
// the end of the item in progress, and from there to the process's exit (the quit path's own exit is replaced by
// a clock). Meanwhile a 5 ms timer notes the longest stall of the GUI thread, which paints the Finishing note.
//
//   quillmere-bench-organizerquit SCRATCH [FILES]
//
// SCRATCH becomes the home (its Downloads gets FILES small files, 200,000 by default, made once and reused); the
// files are moved into its user folders. The last line is
// "files=N moved=M quit_to_item_end_ms=A item_end_to_exit_ms=B quit_to_exit_ms=C gui_stall_ms_max=D".

#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizerMainButton.h"
#include "organizer/OrganizerService.h"
#include "platform/FileName.h"
#include "shell/QuillmereAppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char *Kinds[] = {".png", ".pdf", ".mp3", ".zip", ".txt", ".jpg", ".docx", ".mov"};

bool makeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    if (QDir(folder).entryList(QDir::Files).size() >= count)
        return true;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = FileName::encode(folder) + "/file" + QByteArray::number(i) + Kinds[i % 8];
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fputs("usage: quillmere-bench-organizerquit SCRATCH [FILES]\n", stderr);
        return 2;
    }
    const QString home = QDir(FileName::decode(QByteArray(argv[1]))).absolutePath();
    const int files = argc == 3 ? std::atoi(argv[2]) : 200000;
    qputenv("HOME", FileName::encode(home));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QDir().mkpath(home + QStringLiteral("/.config"));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly) || !makeFiles(home + QStringLiteral("/Downloads"), files)) {
        std::fputs("could not make the scratch home\n", stderr);
        return 1;
    }
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    dirs.close();

    QApplication app(argc, argv);
    QuillmereAppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    FileOrganizerView page;
    page.resize(1060, 760);
    page.show();
    QApplication::processEvents();
    page.model()->runPreview();
    page.model()->setDryRun(false);
    // The preview is made on a worker: the run starts from it once it has come.
    while (page.model()->isPreviewing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 quitAt = -1;
    qint64 itemEndAt = -1;
    qint64 exitAt = -1;
    double stallMax = 0;
    QEventLoop loop;
    QuillmereAppDelegate::setExitFunction([&](int) {
        exitAt = clock.nsecsElapsed();
        loop.quit();
    });
    const FileRun &run = page.model()->service().run();
    QObject::connect(&run, &FileRun::runningChanged, &loop, [&](bool running) {
        if (!running && quitAt >= 0 && itemEndAt < 0)
            itemEndAt = clock.nsecsElapsed();
    });
    // The worker's last step: the item in progress has ended when the run hands its finish back.
    QObject::connect(&RunTracker::shared(), &RunTracker::changed, &loop, [&] {
        if (quitAt < 0 && run.isRunning() && run.done() >= 1000) {
            quitAt = clock.nsecsElapsed();
            delegate.requestTermination();
        }
    });
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        if (quitAt >= 0)
            stallMax = std::max(stallMax, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    clock.start();
    gap.start();
    ticker.start();
    page.mainButton()->click();
    loop.exec();

    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    std::printf("files=%d moved=%lld quit_to_item_end_ms=%.1f item_end_to_exit_ms=%.1f quit_to_exit_ms=%.1f "
                "gui_stall_ms_max=%.1f\n",
                files, static_cast<long long>(run.done()), ms(itemEndAt - quitAt), ms(exitAt - itemEndAt),
                ms(exitAt - quitAt), stallMax);
    return 0;
}
