#pragma once

// How the program quits. With no run that changes files in flight, quitting is immediate: Ctrl+Q (with any
// other modifiers) ends the process at once, and any other request (the Quit item, closing the window, the
// quit request, SIGTERM, SIGINT, SIGHUP, a system shutdown) hides sheets and panels, then exits within half a
// second. With a run in flight, each of them first asks every run to stop before its next item and waits until
// the runs have ended and recorded what they did; the window says so meanwhile (RunTracker::isStopping()).
// While a run is in flight the desktop's inhibitor is held, and a library that ends the process with exit()
// (the display connection broke), on any thread, still lets the runs end their item and record it first. Lives on the GUI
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

    // For a process that ends without its event loop (the display's platform plugin or another library called
    // exit(), on any thread): stops every run in flight, waits until each has ended its item and recorded what it
    // did, and writes the history, right here. It touches no widget and emits nothing. True when it had anything
    // to do.
    static bool finishRunsBeforeExit();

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
    // Ends the process once the history holds every entry.
    static void exitAfterHistory(int status);

    bool m_finishing = false;
};
