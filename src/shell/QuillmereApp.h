#pragma once

// The application object: prepares the process-wide look, builds the main window and keeps the
// one About window.
// Lives on the GUI thread for the life of the process.

#include <QObject>
#include <QPointer>

#include <memory>

class AboutView;
class QApplication;
class MainWindow;
class QuillmereAppDelegate;

class QuillmereApp : public QObject
{
    Q_OBJECT

public:
    // The desktop entry, icon and metadata are installed under this id; a desktop matches the window to
    // them by it (Wayland app id) and by the application name (the X11 window class).
    static constexpr char DesktopFileName[] = "app.quillmere.Quillmere";

    explicit QuillmereApp(QApplication &app);
    ~QuillmereApp() override;

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    QuillmereAppDelegate *delegate() const { return m_delegate; }

    // Opens the About window, or brings the open one forward: there is never a second.
    void showAbout();
    AboutView *aboutWindow() const;

    // Shows the main window in front, un-minimized: what a second start of the program asks for.
    void bringForward();

    // The process entry: one copy per user (a second start brings the first one forward and ends; a start
    // while the first one ends says so in a window and runs once it has ended); runs the program until it quits,
    // and ends the process through the program's own end (ProcessExit). Returns only where tests replaced the exit.
    static int exec(int argc, char **argv);

private:
    // The process-wide names, icon and dark look, before any window.
    static void prepare(QApplication &app);

    QuillmereAppDelegate *m_delegate = nullptr;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<AboutView> m_about;
};
