#include "QuillmereAppDelegate.h"

#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "platform/SessionInhibitor.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int ForcedExitDelayMs = 500;

QuillmereAppDelegate::ExitFunction &exitFunction()
{
    static QuillmereAppDelegate::ExitFunction exit = [](int status) { ::_exit(status); };
    return exit;
}

QtMessageHandler previousMessageHandler = nullptr;

const pid_t programProcess = ::getpid();

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The platform plugin says a lost display is the end before it ends the process: X11's exit(1) follows the
// warning at once, Wayland's fatal message aborts. Here every part of the program is still alive.
bool announcesLostDisplay(QtMsgType type, const QString &message)
{
    return type == QtFatalMsg
           || (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")));
}

void finishRunsOnLostDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    if (announcesLostDisplay(type, message))
        QuillmereAppDelegate::finishRunsBeforeExit();
}

} // namespace

QuillmereAppDelegate::QuillmereAppDelegate(QObject *parent)
    : QObject(parent)
{
}

void QuillmereAppDelegate::applicationWillFinishLaunching()
{
    qApp->installEventFilter(this);
    TerminationSignals &termination = TerminationSignals::instance();
    termination.install();
    connect(&termination, &TerminationSignals::received, this, &QuillmereAppDelegate::requestTermination);
    connect(&SessionInhibitor::instance(), &SessionInhibitor::shutdownStarting, this,
            &QuillmereAppDelegate::requestTermination);
    connect(&RunTracker::shared(), &RunTracker::changed, this, &QuillmereAppDelegate::syncSessionInhibitor);
    static bool handlerInstalled = false;
    if (!handlerInstalled) {
        handlerInstalled = true;
        previousMessageHandler = qInstallMessageHandler(finishRunsOnLostDisplay);
    }
}

void QuillmereAppDelegate::syncSessionInhibitor()
{
    SessionInhibitor &inhibitor = SessionInhibitor::instance();
    const QList<const FileRun *> running = RunTracker::shared().runningRuns();
    if (running.isEmpty()) {
        inhibitor.release();
        return;
    }
    if (inhibitor.isHeld())
        return;
    inhibitor.hold(DisplayName::of(running.first()->description()) + QStringLiteral(" in progress"));
}

bool QuillmereAppDelegate::finishRunsBeforeExit()
{
    static std::atomic<bool> busy{false};
    if (busy.exchange(true))
        return false;
    // No widget, no signal and no event loop: the display may be gone, or the GUI thread may be busy elsewhere.
    // Each run records what it did on its own worker, before it ends.
    bool acted = FileRun::stopWorkersAndWait();
    if (HistoryService *history = HistoryService::sharedIfMade())
        acted = history->writeNow() != HistoryService::Write::Nothing || acted;
    busy = false;
    return acted;
}

void QuillmereAppDelegate::requestTermination()
{
    if (finishRunsFirst())
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (qobject_cast<QDialog *>(window) || window->windowModality() != Qt::NonModal)
            window->hide();
    }
    QTimer::singleShot(ForcedExitDelayMs, qApp, [] { exitAfterHistory(0); });
    QCoreApplication::quit();
}

bool QuillmereAppDelegate::finishRunsFirst()
{
    if (m_finishing)
        return true;
    RunTracker &tracker = RunTracker::shared();
    if (!tracker.isAnyRunning())
        return false;
    m_finishing = true;
    Q_EMIT finishingStarted();
    connect(&tracker, &RunTracker::allEnded, this, &QuillmereAppDelegate::exitNow, Qt::SingleShotConnection);
    tracker.stopAll();
    return true;
}

void QuillmereAppDelegate::exitNow()
{
    // Queued behind whatever the runs' ends posted, which is applied first.
    QMetaObject::invokeMethod(this, [] { exitAfterHistory(0); }, Qt::QueuedConnection);
}

void QuillmereAppDelegate::exitAfterHistory(int status)
{
    HistoryService *history = HistoryService::sharedIfMade();
    if (!history || history->isSettled()) {
        exitFunction()(status);
        return;
    }
    // The last write runs on a worker: a disk or a lock that holds it up leaves the window painted meanwhile.
    JobPools::blocking().start([history, status] {
        history->writeNow();
        QMetaObject::invokeMethod(qApp, [status] { exitFunction()(status); }, Qt::QueuedConnection);
    });
}

bool QuillmereAppDelegate::isQuitKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Q && event.modifiers().testFlag(Qt::ControlModifier);
}

void QuillmereAppDelegate::setExitFunction(ExitFunction exit)
{
    exitFunction() = exit ? std::move(exit) : [](int status) { ::_exit(status); };
}

bool QuillmereAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before any window, dialog or menu: a modal dialog cannot hold the quit back.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (isQuitKey(*static_cast<QKeyEvent *>(event))) {
            if (!finishRunsFirst())
                exitAfterHistory(0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// exit() as any library calls it (Qt's X11 plugin when the display is gone, or any other), on any thread: the runs
// end their item and record it before the first exit handler runs, while every static a worker may use is still
// there; an exit handler of our own would run only after those made since it was registered were taken down. Once
// they ended, the process ends right here with the status asked for: what exit() would take down next may still be
// in use, by the GUI thread when another thread called it, or by the pages' widgets.
extern "C" [[noreturn]] void exit(int status) noexcept
{
    using Exit = void (*)(int);
    static const Exit libraryExit = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    // A child forked to start another program has none of the runs' workers: it would wait for them forever.
    if (::getpid() != programProcess && libraryExit)
        libraryExit(status);
    const bool acted = QuillmereAppDelegate::finishRunsBeforeExit();
    if (acted || !onGuiThread() || !libraryExit) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    libraryExit(status);
    __builtin_unreachable();
}

#include "moc_QuillmereAppDelegate.cpp"
