#pragma once

// A desktop of the test's own for a program that a screen reader follows: an X server with a window manager, a
// session bus and the accessibility bus on it (at-spi-bus-launcher), so Qt's accessibility bridge comes up and sends
// its events, and windows are activated as on a user's desktop. Invalid when one of them is missing or does not
// start; error() then says which and why.

#include "PrivateBus.h"
#include "WindowManager.h"
#include "XServer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

class AccessibleDesktop
{
public:
    AccessibleDesktop();
    ~AccessibleDesktop();
    AccessibleDesktop(const AccessibleDesktop &) = delete;
    AccessibleDesktop &operator=(const AccessibleDesktop &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // The environment a program starts with to show its windows there, with accessibility on.
    QProcessEnvironment environment() const;
    // The same, for a program whose home and data folders all lie in home.
    QProcessEnvironment environmentIn(const QString &home) const;
    // The address of the accessibility bus, where a screen reader listens; empty when the launcher does not say.
    QString accessibilityBusAddress() const;

private:
    XServer m_server;
    // Ends before the server it manages.
    std::unique_ptr<WindowManager> m_windowManager;
    PrivateBus m_bus;
    QProcess m_launcher;
    bool m_valid = false;
    QString m_error;
};
