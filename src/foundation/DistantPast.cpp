/*
 * Builds the shared "unknown" date once, as a function-local static.
 */
#include "DistantPast.h"

QDateTime distantPast()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
