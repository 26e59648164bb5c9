#pragma once

// How the program quits. With no run that changes files in flight, quitting is immediate: Ctrl+Q (with any
// other modifiers) ends the process at once, and any other request (the Quit item, closing the window, the
// quit request, SIGTERM, SIGINT) hides sheets and panels, then exits within half a second. With a run in
// flight, each of them first asks every run to stop before its next item and waits until the runs have
// ended and recorded what they did; the window says so meanwhile (RunTracker::isStopping()). Lives on the
// GUI thread for the life of the process.

#include <QObject>

#include <functional>

class QKeyEvent;

class QuillmereAppDelegate : public QObject
{
    Q_OBJECT

public:
    using ExitFunction = std::function<void(int status)>;

    explicit QuillmereAppDelegate(QObject *parent = nullptr);

    // Installs the application-wide key filter and the SIGTERM and SIGINT handling.
    void applicationWillFinishLaunching();
    // A termination request that did not come from Ctrl+Q (the Quit menu item, closing the window, a signal).
    void requestTermination();
    // True from a quit that waits for runs until the process ends.
    bool isFinishing() const { return m_finishing; }

    static bool isQuitKey(const QKeyEvent &event);

    // Tests replace the process exit.
    static void setExitFunction(ExitFunction exit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when no run is in flight: the caller quits at once.
    bool finishRunsFirst();
    void exitNow();

    bool m_finishing = false;
};
