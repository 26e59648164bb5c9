#pragma once

// An X server of the test's own (Xvfb, 1280 × 800) on a display number the server itself finds free. It does not
// reset when its last client leaves (the accessibility bus's launcher connects and leaves at once), and it ends by
// SIGTERM, so it removes its own lock and socket. Its display is empty, and error() says why, when it cannot start.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    QString display() const { return m_display; }
    QString error() const { return m_error; }
    // base with this display for a Qt program: the xcb platform, and the platform's own messages in its output (the
    // tests' logging rules leave them out), so a child that cannot start says why.
    QProcessEnvironment environmentFor(QProcessEnvironment base) const;
    // Ends the server at once, as a lost display would: every client loses its connection.
    void kill();

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};
