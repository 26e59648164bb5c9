#pragma once

// Where the tests find the small programs of tests/helpers, which they start as processes of their own.

#include <QString>

class HelperProgram
{
public:
    // The built program for tests/helpers/<name>.cpp.
    static QString path(const QString &name);
};
