#include "QuillmereAppDelegate.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int ForcedExitDelayMs = 500;

QuillmereAppDelegate::ExitFunction &exitFunction()
{
    static QuillmereAppDelegate::ExitFunction exit = [](int status) { ::_exit(status); };
    return exit;
}

extern "C" void terminateAtOnce(int)
{
    ::_exit(0);
}

} // namespace

QuillmereAppDelegate::QuillmereAppDelegate(QObject *parent)
    : QObject(parent)
{
}

void QuillmereAppDelegate::applicationWillFinishLaunching()
{
    qApp->installEventFilter(this);

    struct sigaction action = {};
    action.sa_handler = terminateAtOnce;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

void QuillmereAppDelegate::requestTermination()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (qobject_cast<QDialog *>(window) || window->windowModality() != Qt::NonModal)
            window->hide();
    }
    QTimer::singleShot(ForcedExitDelayMs, qApp, [] { exitFunction()(0); });
    QCoreApplication::quit();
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
            exitFunction()(0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_QuillmereAppDelegate.cpp"
