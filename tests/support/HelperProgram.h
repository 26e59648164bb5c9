#pragma once

// Where the tests find the small programs of tests/helpers, which they start as processes of their own, and what
// such a program does to talk to its test.

#include <QString>

class QCoreApplication;

class HelperProgram
{
public:
    // The built program for tests/helpers/<name>.cpp.
    static QString path(const QString &name);

    // For a helper: a line on its standard output, there at once for the test to read.
    static void say(const QString &line);
    // For a helper: runs its event loop until its input closes, which is how its test ends it; the loop's result.
    static int runUntilInputCloses(QCoreApplication &app);
};
