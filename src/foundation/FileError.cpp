/*
 * Makes a FileError in the POSIX domain, carrying the given errno as its code.
 */
#include "FileError.h"

FileError FileError::posix(int errnoCode, const QString &message)
{
    return {QString::fromLatin1(PosixDomain), errnoCode, message.isEmpty() ? qt_error_string(errnoCode) : message};
}
