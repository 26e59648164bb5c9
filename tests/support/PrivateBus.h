#pragma once

// A D-Bus message bus of the test's own (dbus-daemon with the session bus's rules), for services that stand in
// for the desktop's. Invalid when dbus-daemon cannot be started.

#include <QProcess>
#include <QString>

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isValid() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
