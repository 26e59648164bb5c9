/*
 * Locates a helper's built program for tests, and lets a helper print flushed lines and run its
 * event loop until its standard input closes.
 */
#include "HelperProgram.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

QString HelperProgram::path(const QString &name)
{
    return QStringLiteral(QUILLMERE_TEST_HELPERS_DIR "/quillmere-test-") + name;
}

void HelperProgram::say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Flushed at once because output to a pipe is buffered, and the test is waiting to read this
    // line.
    std::fflush(stdout);
}

int HelperProgram::runUntilInputCloses(QCoreApplication &app)
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        // A read of zero bytes means the input has closed, and a read error also ends the loop;
        // any bytes that do arrive are dropped.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
