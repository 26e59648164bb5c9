#include "SystemError.h"

#include <cstring>

QString SystemError::text(int errnoCode)
{
    // strerror_r's GNU form returns a pointer that may or may not be the buffer.
    char buffer[256] = {};
    const char *message = ::strerror_r(errnoCode, buffer, sizeof buffer);
    return QString::fromLocal8Bit(message);
}
