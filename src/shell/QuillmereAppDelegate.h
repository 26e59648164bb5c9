#pragma once

// How the program quits. Every way it ends takes one path (ProcessExit): Ctrl+Q (with any other modifiers), the Quit
// item, closing the window, the quit request, SIGTERM, SIGINT, SIGHUP, a logout or shutdown, a lost display, the end
// of the event loop and an exit() from any library on any thread. With a run that changes files in flight, a quit
// first asks every run to stop before its next item and waits until the runs have ended and recorded what they did;
// the window says so meanwhile (RunTracker::isStopping()). Then the history and the settings are written; when they
// still cannot be (a full disk), a quit the user asked for says so and lets the user try again, quit anyway or stay
// (UnsavedQuitPrompt), while a signal, a logout or a shutdown ends without asking and leaves what it can beside the
// history. With nothing in flight and nothing unsaved, quitting is immediate. While a run is in flight the desktop's
// inhibitor is held. Lives on the GUI thread for the life of the process.

#include "foundation/FailureCauses.h"
#include "platform/ProcessExit.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;
class UnsavedQuitPrompt;

class QuillmereAppDelegate : public QObject
{
    Q_OBJECT

public:
    using ExitFunction = ProcessExit::ExitFunction;

    // Registers the program's end with ProcessExit.
    explicit QuillmereAppDelegate(QObject *parent = nullptr);

    // Installs the application-wide key filter, the SIGTERM, SIGINT and SIGHUP handling, and the session
    // inhibitor's upkeep.
    void applicationWillFinishLaunching();
    // A quit the user asked for other than with Ctrl+Q (the Quit menu item, closing the window, the quit request):
    // sheets and panels go first, and what cannot be written is said before the end.
    void requestTermination();
    // A quit that cannot wait for an answer (a signal, a logout, a shutdown): nothing is asked.
    void requestTerminationWithoutAsking();
    // True from a quit that waits for runs until the process ends.
    bool isFinishing() const { return m_finishing; }
    // The question of a quit that could not write everything, while it is open.
    UnsavedQuitPrompt *unsavedPrompt() const;
    // The window the question falls back to when no window of the program is active.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    static bool isQuitKey(const QKeyEvent &event);

    // The program's end, on whichever thread ends the process (ProcessExit): stops every run in flight, waits until
    // each has ended its item and recorded what it did, and writes the history (and, on the GUI thread, the
    // settings), right here. It touches no widget and emits nothing. True when it had anything to do.
    static bool finishRunsBeforeExit();

    // Tests replace the process exit.
    static void setExitFunction(ExitFunction exit) { ProcessExit::setExitFunction(std::move(exit)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // A quit began to wait for runs in flight or for its last writes (true), or went back to the user: it asks what
    // to do, or was called off (false).
    void finishingChanged(bool finishing);

private:
    enum class Asking { Ask, DoNotAsk };

    void quit(Asking asking, bool clearWindows);
    void syncSessionInhibitor();
    // False when no run is in flight: the caller goes on at once.
    bool finishRunsFirst();
    // Writes what is unsaved on a worker, then ends or asks.
    void saveThenEnd();
    void afterSave(bool historySaved, const QString &failure, FailureCauses::Cause cause);
    void ask(qsizetype entries, bool settings, const QString &reason, FailureCauses::Cause cause);
    // The quit is called off: the program goes on.
    void callOff();
    void end();
    // Writes settings kept only in memory, with the history's reserve if need be, waiting up to lockWaitMs for
    // another copy's write (only an ending process waits); true when none are left, else failure says why and cause
    // names its cause.
    static bool saveSettings(QString *failure, FailureCauses::Cause *cause = nullptr, int lockWaitMs = 0);

    bool m_quitting = false;
    bool m_finishing = false;
    bool m_saving = false;
    Asking m_asking = Asking::Ask;
    bool m_clearWindows = false;
    QPointer<UnsavedQuitPrompt> m_prompt;
    QPointer<QWidget> m_mainWindow;
};
