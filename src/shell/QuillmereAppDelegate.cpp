#include "QuillmereAppDelegate.h"

#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/SessionInhibitor.h"
#include "platform/SettingsStore.h"
#include "platform/TerminationSignals.h"
#include "shell/UnsavedQuitPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

namespace {

QtMessageHandler previousMessageHandler = nullptr;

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
        ProcessExit::finish();
}

void endTheProgram()
{
    QuillmereAppDelegate::finishRunsBeforeExit();
}

// An end from inside a run's own work: that run records what it did before the thread waits for anyone.
void stepAsideForTheEnd()
{
    FileRun::endOwnRunHere();
}

} // namespace

QuillmereAppDelegate::QuillmereAppDelegate(QObject *parent)
    : QObject(parent)
{
    ProcessExit::setEnd(&endTheProgram, &stepAsideForTheEnd);
}

void QuillmereAppDelegate::applicationWillFinishLaunching()
{
    qApp->installEventFilter(this);
    TerminationSignals &termination = TerminationSignals::instance();
    termination.install();
    connect(&termination, &TerminationSignals::received, this, &QuillmereAppDelegate::requestTerminationWithoutAsking);
    connect(&SessionInhibitor::instance(), &SessionInhibitor::shutdownStarting, this,
            &QuillmereAppDelegate::requestTerminationWithoutAsking);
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
    // No widget, no signal and no event loop: the display may be gone, or the GUI thread may be busy elsewhere.
    // Each run records what it did on its own worker, before it ends.
    bool acted = FileRun::stopWorkersAndWait();
    if (HistoryService *history = HistoryService::sharedIfMade())
        acted = history->writeNow() != HistoryService::Write::Nothing || acted;
    // The settings belong to the GUI thread: an end on another thread leaves them as they are. The process ends
    // here: another copy's write of them is waited for, as the history's is.
    if (onGuiThread() && QCoreApplication::instance())
        saveSettings(nullptr, nullptr, SettingsStore::LockWaitMs);
    return acted;
}

bool QuillmereAppDelegate::saveSettings(QString *failure, FailureCauses::Cause *cause, int lockWaitMs)
{
    SettingsStore &settings = SettingsStore::instance();
    if (!settings.hasUnsavedChanges())
        return true;
    QString said;
    const QMetaObject::Connection hearing =
        connect(&settings, &SettingsStore::writeFailed, &settings, [&said](const QString &reason) { said = reason; });
    bool saved = settings.writePending(lockWaitMs);
    // The room the history keeps serves the settings too.
    if (!saved && !settings.isWaitingForLock()) {
        HistoryService *history = HistoryService::sharedIfMade();
        saved = history && history->giveUpReserve() && settings.writePending(lockWaitMs);
    }
    disconnect(hearing);
    if (!saved && failure)
        *failure = !said.isEmpty()          ? said
            : !settings.failure().isEmpty() ? settings.failure()
                                            : QStringLiteral("Couldn't write %1").arg(settings.fileName());
    if (!saved && cause)
        *cause = FailureCauses::causeOf(settings.failureError(), QFileInfo(settings.fileName()).path());
    return saved;
}

void QuillmereAppDelegate::requestTermination()
{
    quit(Asking::Ask, true);
}

void QuillmereAppDelegate::requestTerminationWithoutAsking()
{
    quit(Asking::DoNotAsk, false);
}

void QuillmereAppDelegate::quit(Asking asking, bool clearWindows)
{
    if (!m_quitting) {
        m_quitting = true;
        m_asking = asking;
        m_clearWindows = clearWindows;
    } else if (asking == Asking::DoNotAsk) {
        m_asking = Asking::DoNotAsk;
    } else if (m_prompt || m_saving || m_finishing) {
        // The quit is on its way; an open question stays in front.
        if (m_prompt) {
            m_prompt->raise();
            m_prompt->activateWindow();
        }
        return;
    } else {
        // Nothing of an earlier quit is left to wait for: this one starts afresh.
        m_asking = asking;
        m_clearWindows = clearWindows;
    }
    if (m_prompt) {
        // Told to end while the question is open: no answer is waited for.
        m_prompt->disconnect(this);
        m_prompt->close();
        end();
        return;
    }
    if (m_saving || finishRunsFirst())
        return;
    saveThenEnd();
}

bool QuillmereAppDelegate::finishRunsFirst()
{
    if (m_finishing)
        return true;
    RunTracker &tracker = RunTracker::shared();
    if (!tracker.isAnyRunning())
        return false;
    m_finishing = true;
    Q_EMIT finishingChanged(true);
    connect(
        &tracker, &RunTracker::allEnded, this,
        [this] {
            // Queued behind whatever the runs' ends posted, which is applied first.
            QMetaObject::invokeMethod(this, &QuillmereAppDelegate::saveThenEnd, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    tracker.stopAll();
    return true;
}

void QuillmereAppDelegate::saveThenEnd()
{
    HistoryService *history = HistoryService::sharedIfMade();
    if (!history || history->isSettled()) {
        if (!SettingsStore::instance().hasUnsavedChanges())
            end();
        else
            afterSave(true, {}, FailureCauses::Cause::None);
        return;
    }
    m_saving = true;
    Q_EMIT finishingChanged(true);
    const QPointer<QuillmereAppDelegate> self = MainThread::guard(this);
    // The write runs on a worker: a disk or a lock that holds it up leaves the window painted meanwhile.
    JobPools::blocking().start([self, history] {
        QString failure;
        FailureCauses::Cause cause = FailureCauses::Cause::None;
        const bool saved = history->writeNow(&failure, &cause) != HistoryService::Write::Failed;
        MainThread::post(self, [saved, failure, cause](QuillmereAppDelegate *delegate) {
            delegate->afterSave(saved, failure, cause);
        });
    });
}

void QuillmereAppDelegate::afterSave(bool historySaved, const QString &failure, FailureCauses::Cause cause)
{
    m_saving = false;
    QString settingsFailure;
    FailureCauses::Cause settingsCause = FailureCauses::Cause::None;
    const bool settingsSaved = saveSettings(&settingsFailure, &settingsCause);
    if (m_asking == Asking::DoNotAsk || (historySaved && settingsSaved)) {
        end();
        return;
    }
    HistoryService *history = HistoryService::sharedIfMade();
    ask(historySaved || !history ? 0 : history->unkeptCount(), !settingsSaved, historySaved ? settingsFailure : failure,
        historySaved ? settingsCause : cause);
}

void QuillmereAppDelegate::ask(qsizetype entries, bool settings, const QString &reason, FailureCauses::Cause cause)
{
    // A start meanwhile brings this window, and the question, forward.
    Q_EMIT finishingChanged(false);
    UnsavedQuitPrompt *prompt = UnsavedQuitPrompt::ask(entries, settings, reason, cause, m_mainWindow);
    m_prompt = prompt;
    // Taken down unanswered (with the window it was over): the program goes on, and the next quit asks afresh.
    connect(prompt, &QObject::destroyed, this, &QuillmereAppDelegate::callOff);
    connect(prompt, &UnsavedQuitPrompt::chosen, this, [this, prompt](UnsavedQuitPrompt::Choice choice) {
        disconnect(prompt, nullptr, this, nullptr);
        m_prompt = nullptr;
        switch (choice) {
        case UnsavedQuitPrompt::Choice::TryAgain:
            saveThenEnd();
            break;
        case UnsavedQuitPrompt::Choice::QuitAnyway:
            end();
            break;
        case UnsavedQuitPrompt::Choice::Cancel:
            callOff();
            break;
        }
    });
}

void QuillmereAppDelegate::callOff()
{
    // The program goes on as before the quit: new runs may start again.
    m_quitting = false;
    m_finishing = false;
    RunTracker::shared().resume();
}

void QuillmereAppDelegate::end()
{
    if (m_clearWindows) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (qobject_cast<QDialog *>(window) || window->windowModality() != Qt::NonModal)
                window->hide();
        }
    }
    ProcessExit::exit(0);
    // Only a test's exit function comes back here: the next quit starts afresh.
    m_quitting = false;
    m_finishing = false;
}

UnsavedQuitPrompt *QuillmereAppDelegate::unsavedPrompt() const
{
    return m_prompt;
}

bool QuillmereAppDelegate::isQuitKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Q && event.modifiers().testFlag(Qt::ControlModifier);
}

bool QuillmereAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before any window, dialog or menu: a modal dialog cannot hold the quit back.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (isQuitKey(*static_cast<QKeyEvent *>(event))) {
            quit(Asking::Ask, false);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_QuillmereAppDelegate.cpp"
