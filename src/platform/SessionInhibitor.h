#pragma once

// While the program changes files it asks the desktop not to end the session and the system not to shut down
// or sleep unasked, so the desktop can tell the user what is in progress; and it hears when the system shuts
// down anyway. One for the process (instance()); GUI thread.

#include <QObject>
#include <QString>

class SessionInhibitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The desktop's (the portal and logind over D-Bus), unless a test set another.
    static SessionInhibitor &instance();
    // For tests; nullptr restores the desktop's.
    static void setInstance(SessionInhibitor *replacement);

    // Takes the inhibitor with a reason the desktop may show ("Organizing files in progress"); while held,
    // a second hold changes nothing.
    virtual void hold(const QString &reason) = 0;
    // Lets it go; nothing when not held.
    virtual void release() = 0;
    virtual bool isHeld() const = 0;

Q_SIGNALS:
    // The system is shutting down or rebooting now; it waits a few seconds for a holder to end.
    void shutdownStarting();
};
