#pragma once

// A window manager (openbox) on a test's own X server, so windows are activated, deactivated and handed the
// keyboard as on a desktop: the faults of a frame re-activated only show with one. Its own configuration and log
// folders lie in a temporary folder of its own; it ends with the object. Invalid, with error() saying why, when it
// is missing or does not take the display.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class WindowManager
{
public:
    explicit WindowManager(const QString &display);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_folder;
    QProcess m_manager;
    QString m_error;
};
