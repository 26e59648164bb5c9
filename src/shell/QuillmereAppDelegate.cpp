#include "QuillmereAppDelegate.h"

#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "platform/SessionInhibitor.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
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

// Any other library that ends the process with exit() (Xlib's default for a broken display): the handlers run
// before the statics made since, as each run's start registers it again.
extern "C" void finishRunsAtExit()
{
    QuillmereAppDelegate::finishRunsBeforeExit();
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
    // exit() calls its handlers last registered first, before the statics made since: registered again at each
    // run's start, the runs' ends come before any part of the program is taken down.
    std::atexit(finishRunsAtExit);
    inhibitor.hold(DisplayName::of(running.first()->description()) + QStringLiteral(" in progress"));
}

void QuillmereAppDelegate::finishRunsBeforeExit()
{
    static std::atomic<bool> busy{false};
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || busy.exchange(true))
        return;
    RunTracker &tracker = RunTracker::shared();
    if (tracker.isAnyRunning()) {
        tracker.stopAll();
        // Only queued calls are delivered: the runs' ends and what they post, never input or painting for a
        // display that is gone.
        while (tracker.isAnyRunning()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            if (tracker.isAnyRunning())
                QThread::msleep(2);
        }
        // Queued after everything the ends posted (their history entries), which this delivers first.
        bool delivered = false;
        QMetaObject::invokeMethod(app, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        while (!delivered)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    busy = false;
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
    QTimer::singleShot(ForcedExitDelayMs, qApp, [] { exitFunction()(0); });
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
    // Queued behind whatever the runs' ends posted (their history entries), which is written first.
    QMetaObject::invokeMethod(this, [] { exitFunction()(0); }, Qt::QueuedConnection);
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
                exitFunction()(0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_QuillmereAppDelegate.cpp"
