#pragma once

// Makes quitting immediate: Ctrl+Q (with any other modifiers) and SIGTERM end the process at once,
// and a normal termination request hides sheets and panels, then exits within half a second.
// Lives on the GUI thread for the life of the process.

#include <QObject>

#include <functional>

class QKeyEvent;

class QuillmereAppDelegate : public QObject
{
    Q_OBJECT

public:
    using ExitFunction = std::function<void(int status)>;

    explicit QuillmereAppDelegate(QObject *parent = nullptr);

    // Installs the application-wide key filter and the SIGTERM handler.
    void applicationWillFinishLaunching();
    // A termination request that did not come from Ctrl+Q (the Quit menu item, closing the window).
    void requestTermination();

    static bool isQuitKey(const QKeyEvent &event);

    // Tests replace the process exit.
    static void setExitFunction(ExitFunction exit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
