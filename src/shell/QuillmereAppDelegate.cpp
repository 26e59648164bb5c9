#include "QuillmereAppDelegate.h"

#include "foundation/RunTracker.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int ForcedExitDelayMs = 500;

QuillmereAppDelegate::ExitFunction &exitFunction()
{
    static QuillmereAppDelegate::ExitFunction exit = [](int status) { ::_exit(status); };
    return exit;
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
