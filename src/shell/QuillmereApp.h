#pragma once

// The application object: prepares the process-wide look and builds the main window.
// Lives on the GUI thread for the life of the process.

#include <QObject>

#include <memory>

class QApplication;
class MainWindow;
class QuillmereAppDelegate;

class QuillmereApp : public QObject
{
    Q_OBJECT

public:
    explicit QuillmereApp(QApplication &app);
    ~QuillmereApp() override;

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    QuillmereAppDelegate *delegate() const { return m_delegate; }

    // The process entry: runs the program until it quits.
    static int exec(int argc, char **argv);

private:
    QuillmereAppDelegate *m_delegate = nullptr;
    std::unique_ptr<MainWindow> m_mainWindow;
};
