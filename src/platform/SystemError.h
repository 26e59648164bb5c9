#pragma once

// The system's own text for an errno value.

#include <QString>

class SystemError
{
public:
    static QString text(int errnoCode);
};
