#pragma once

// An X server of the test's own (Xvfb, 1280 × 800), on a display number nobody uses. Its display is empty when
// Xvfb is missing or does not start.

#include <QProcess>
#include <QString>

class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    QString display() const { return m_display; }
    // Ends the server at once, as a lost display would.
    void kill();

private:
    QProcess m_server;
    QString m_display;
};
