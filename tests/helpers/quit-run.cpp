// The whole program as a user starts it (QuillmereApp::exec: one copy per user, the signals, the quit), for
// tests that end it from outside: a signal, a lost display, a second start, or a line on its input. While a window
// says what this start waits for, it prints "waiting: " and that window's texts each time they change. Once the main
// window is up it prints "ready"; with "organize" it then organizes the home's Downloads folder as the Organizer
// page's button does, and prints "running" once the run has moved a file. It ends only through the program's own end.
//
//   quillmere-test-quit-run organize|idle
//
// Lines it is told on its input:
//   record          records a history entry titled "Recorded by the test", as a run's end does ("recorded")
//   organize        organizes the Downloads folder now
//   organize-exit N organizes the Downloads folder, and the run's own worker calls exit(1) as its Nth item starts
//   ghosts-exit N   looks for ghost files and removes the ticked ones, and the removal's own worker calls exit(1) as
//                   its Nth file starts
//   close           closes the main window, as its close button does
//   ctrl-q          presses Ctrl+Q in the main window
//   exit-thread     calls exit(1) on a thread of its own
//   exit-two        calls exit(1) on two threads at once
//   choose TEXT     presses the button TEXT of the open question of a quit
//   release-history lets the history be read (see QUILLMERE_TEST_HOLD_HISTORY)
//   stall           prints "stalled", then holds the GUI thread in a read that never ends
// It also prints "history not saved" when a write of the history fails, followed by "history kept beside" or
// "history kept in memory" as its alert says, "asks: " and the question's headline and text when a quit asks what to
// do, "says: " and an alert's name and text when one shows, "history loading" when the history starts to be read and
// "history loaded" once it is shown.
//
// QUILLMERE_TEST_STEP_MS makes every item take at least that long after it is done (a run to cut mid-way).
// QUILLMERE_TEST_EXIT=gui|thread calls exit(1) once the run has moved a file, as another library would: from a
// timer on the GUI thread, or from a thread of its own.
// QUILLMERE_TEST_HOLD_HISTORY=1 holds the history's read until "release-history".
// QUILLMERE_TEST_USER_SETTINGS=1 reads the user's own settings files, as the program does, instead of a file of the
// test's.

#include "apps/AppService.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"
#include "foundation/RunTracker.h"
#include "organizer/FileOrganizerModel.h"
#include "platform/SettingsStore.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"
#include "shell/UnsavedQuitPrompt.h"
#include "shell/WaitingForFinishView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

bool organizeAtStart = false;
QSemaphore historyHeld;

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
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

MainWindow *mainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<MainWindow *>(window))
            return main;
    }
    return nullptr;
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
    // The preview is made on a worker: the run starts once it has come.
    const auto start = [model] {
        if (!model->organize())
            say("not started");
    };
    if (!model->isPreviewing()) {
        start();
        return;
    }
    auto *once = new QObject(model);
    QObject::connect(model, &FileOrganizerModel::previewingChanged, once, [model, once, start] {
        if (model->isPreviewing())
            return;
        delete once;
        start();
    });
}

// The item counts itself as it starts: the nth count is the nth item's start.
void exitAtItem(int item)
{
    RunControl::setStepHook([item] {
        static std::atomic<int> steps{0};
        if (++steps == item)
            std::exit(1);
    });
}

void removeGhosts()
{
    AppService &apps = AppService::shared();
    QObject::connect(&apps, &AppService::isScanningGhostsChanged, qApp, [](bool scanning) {
        static bool started = false;
        if (scanning || std::exchange(started, true))
            return;
        if (!AppService::shared().startGhostGroupRemoval())
            say("not started");
    });
    apps.scanGhosts();
}

void exitOnThreads(int threads)
{
    auto *start = new std::atomic<bool>(false);
    for (int i = 0; i < threads; ++i)
        std::thread([start] {
            while (!start->load())
                std::this_thread::yield();
            std::exit(1);
        }).detach();
    start->store(true);
}

void choose(const QString &text)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *prompt = qobject_cast<UnsavedQuitPrompt *>(window);
        if (!prompt || !prompt->isVisible())
            continue;
        for (QAbstractButton *button : prompt->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
    }
    say("no such choice");
}

void obey(const QByteArray &line)
{
    if (line == "record") {
        HistoryService::shared().record(
            HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Recorded by the test"), {}, 1, true));
        say("recorded");
    } else if (line == "organize") {
        organize();
    } else if (line.startsWith("organize-exit ")) {
        exitAtItem(line.mid(14).toInt());
        organize();
    } else if (line.startsWith("ghosts-exit ")) {
        exitAtItem(line.mid(12).toInt());
        removeGhosts();
    } else if (line == "close") {
        mainWindow()->close();
    } else if (line == "ctrl-q") {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
        QApplication::sendEvent(mainWindow(), &press);
    } else if (line == "exit-thread") {
        exitOnThreads(1);
    } else if (line == "exit-two") {
        exitOnThreads(2);
    } else if (line.startsWith("choose ")) {
        choose(QString::fromUtf8(line.mid(7)));
    } else if (line == "release-history") {
        historyHeld.release();
    } else if (line == "stall") {
        say("stalled");
        // A call that a signal does not cut short: it goes on after the handler.
        int never[2];
        if (::pipe(never) == 0) {
            char byte;
            [[maybe_unused]] const ssize_t read = ::read(never[0], &byte, 1);
        }
    }
}

void listen()
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, qApp, [input] {
        static QByteArray pending;
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input->setEnabled(false);
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            obey(line);
        }
    });
}

void watchTheQuit()
{
    HistoryService &history = HistoryService::shared();
    QObject::connect(&history, &HistoryService::saveFailed, qApp,
                     [](const QString &, FailureCauses::Cause, bool keptBeside) {
                         say("history not saved");
                         say(keptBeside ? "history kept beside" : "history kept in memory");
                     });
    QObject::connect(&history, &HistoryService::loaded, qApp, [] { say("history loaded"); });
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [] {
        static QPointer<UnsavedQuitPrompt> said;
        static QList<QPointer<QMessageBox>> alerts;
        if (MainWindow *main = mainWindow()) {
            for (QMessageBox *alert : main->findChildren<QMessageBox *>()) {
                if (alert->isVisible() && !alerts.contains(alert) && !qobject_cast<UnsavedQuitPrompt *>(alert)) {
                    alerts.append(alert);
                    const QString text = alert->objectName() + QStringLiteral(" | ") + alert->informativeText();
                    say("says: " + QString(text).replace(u'\n', QStringLiteral(" / ")).toUtf8());
                }
            }
        }
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *prompt = qobject_cast<UnsavedQuitPrompt *>(window);
            if (prompt && prompt->isVisible() && prompt != said) {
                said = prompt;
                QString text = prompt->text() + QStringLiteral(" | ") + prompt->informativeText();
                say("asks: " + text.replace(u'\n', QStringLiteral(" / ")).toUtf8());
            }
        }
    });
    watch->start(20);
}

void watchTheWindows()
{
    listen();
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [watch] {
        static QString said;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (qobject_cast<MainWindow *>(window)) {
                watch->stop();
                watch->deleteLater();
                watchTheQuit();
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
                    say(("waiting: " + text).toUtf8());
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
    if (qEnvironmentVariableIntValue("QUILLMERE_TEST_HOLD_HISTORY") == 1)
        HistoryService::setLoadHook([] {
            say("history loading");
            historyHeld.acquire();
        });
    // The tour stays away: its settings live in the test's home.
    SettingsStore store(QDir::homePath() + QStringLiteral("/quit-run-settings.ini"));
    if (qEnvironmentVariableIntValue("QUILLMERE_TEST_USER_SETTINGS") != 1)
        SettingsStore::setInstance(&store);
    SettingsStore::instance().setBool(QStringLiteral("onboarding.completed"), true);
    qAddPreRoutine(watchTheWindows);
    char *programArguments[] = {argv[0], nullptr};
    int programArgumentCount = 1;
    return QuillmereApp::exec(programArgumentCount, programArguments);
}
