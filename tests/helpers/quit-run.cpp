// The whole program as a user starts it (QuillmereApp::exec: one copy per user, the signals, the quit), for
// tests that end it from outside: a signal, a lost display, a second start. While a window says what this
// start waits for, it prints "waiting: " and that window's texts each time they change. Once the main window is
// up it prints "ready"; with "organize" it then organizes the home's Downloads folder as the Organizer page's
// button does, and prints "running" once the run has moved a file. It ends only through the program's own quit.
//
//   quillmere-test-quit-run organize|idle
//
// QUILLMERE_TEST_STEP_MS makes every item take at least that long after it is done (a run to cut mid-way).
// QUILLMERE_TEST_EXIT=gui|thread calls exit(1) once the run has moved a file, as another library would: from a
// timer on the GUI thread, or from a thread of its own.

#include "organizer/FileOrganizerModel.h"
#include "foundation/FileRun.h"
#include "foundation/RunControl.h"
#include "foundation/RunTracker.h"
#include "platform/SettingsStore.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"
#include "shell/WaitingForFinishView.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool organizeAtStart = false;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void exitFromElsewhere()
{
    const QByteArray where = qgetenv("QUILLMERE_TEST_EXIT");
    if (where == "gui")
        QTimer::singleShot(50, qApp, [] { std::exit(1); });
    else if (where == "thread")
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(1);
        }).detach();
}

void organize()
{
    auto *model = new FileOrganizerModel(qApp);
    model->runPreview();
    model->setDryRun(false);
    QObject::connect(&RunTracker::shared(), &RunTracker::changed, qApp, [] {
        static bool said = false;
        const QList<const FileRun *> runs = RunTracker::shared().runningRuns();
        if (!said && !runs.isEmpty() && runs.first()->done() > 0) {
            said = true;
            say("running");
            exitFromElsewhere();
        }
    });
    if (!model->organize())
        say("not started");
}

void watchTheWindows()
{
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [watch] {
        static QString said;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (qobject_cast<MainWindow *>(window)) {
                watch->stop();
                watch->deleteLater();
                say("ready");
                if (organizeAtStart)
                    organize();
                return;
            }
            if (auto *waiting = qobject_cast<WaitingForFinishView *>(window)) {
                const QString text = QStringList{waiting->headingText(), waiting->detailText(), waiting->noteText()}
                                         .join(QStringLiteral(" | "))
                                         .replace(u'\n', QStringLiteral(" / "));
                if (text != said) {
                    said = text;
                    say(("waiting: " + text).toUtf8().constData());
                }
            }
        }
    });
    watch->start(20);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "organize") != 0 && std::strcmp(argv[1], "idle") != 0)) {
        std::fputs("usage: quillmere-test-quit-run organize|idle\n", stderr);
        return 2;
    }
    organizeAtStart = std::strcmp(argv[1], "organize") == 0;
    if (const int stepMs = qEnvironmentVariableIntValue("QUILLMERE_TEST_STEP_MS"); stepMs > 0)
        RunControl::setStepHook([stepMs] { QThread::msleep(stepMs); });
    // The tour stays away: its settings live in the test's home.
    SettingsStore store(QDir::homePath() + QStringLiteral("/quit-run-settings.ini"));
    SettingsStore::setInstance(&store);
    store.setBool(QStringLiteral("onboarding.completed"), true);
    qAddPreRoutine(watchTheWindows);
    char *programArguments[] = {argv[0], nullptr};
    int programArgumentCount = 1;
    return QuillmereApp::exec(programArgumentCount, programArguments);
}
