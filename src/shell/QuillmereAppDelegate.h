#pragma once

// How the program quits. With no run that changes files in flight, quitting is immediate: Ctrl+Q (with any
// other modifiers) ends the process at once, and any other request (the Quit item, closing the window, the
// quit request, SIGTERM, SIGINT, SIGHUP, a system shutdown) hides sheets and panels, then exits within half a
// second. With a run in flight, each of them first asks every run to stop before its next item and waits until
// the runs have ended and recorded what they did; the window says so meanwhile (RunTracker::isStopping()).
// While a run is in flight the desktop's inhibitor is held, and a library that ends the process with exit()
// (the display connection broke) still lets the runs end their item and record it first. Lives on the GUI
// thread for the life of the process.

#include <QObject>

#include <functional>

class QKeyEvent;

class QuillmereAppDelegate : public QObject
{
    Q_OBJECT

public:
    using ExitFunction = std::function<void(int status)>;

    explicit QuillmereAppDelegate(QObject *parent = nullptr);

    // Installs the application-wide key filter, the SIGTERM, SIGINT and SIGHUP handling, and the session
    // inhibitor's upkeep.
    void applicationWillFinishLaunching();
    // A termination request that did not come from Ctrl+Q (the Quit menu item, closing the window, a signal).
    void requestTermination();
    // True from a quit that waits for runs until the process ends.
    bool isFinishing() const { return m_finishing; }

    static bool isQuitKey(const QKeyEvent &event);

    // Stops every run in flight and applies their ends (history included) right here, without the event
    // loop: for a process that is ending anyway, such as exit() called by the display's platform plugin.
    // Nothing off the GUI thread or without a run in flight.
    static void finishRunsBeforeExit();

    // Tests replace the process exit.
    static void setExitFunction(ExitFunction exit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // A quit began to wait for runs in flight.
    void finishingStarted();

private:
    void syncSessionInhibitor();
    // False when no run is in flight: the caller quits at once.
    bool finishRunsFirst();
    void exitNow();

    bool m_finishing = false;
};
