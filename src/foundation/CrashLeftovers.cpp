/*
 * Hands recovery of what crashed runs left in the runs folder to a blocking worker, then logs each
 * removed path as info and each failure as an error, with the byte names decoded for the log.
 */
#include "CrashLeftovers.h"

#include "foundation/AppLog.h"
#include "platform/FileName.h"
#include "platform/InFlightRecord.h"
#include "platform/JobPools.h"
#include "platform/LeftoverRecovery.h"

void CrashLeftovers::removeInBackground()
{
    // Returns at once; the worker runs removeNow() to its end.
    JobPools::blocking().start([] { removeNow(); });
}

void CrashLeftovers::removeNow()
{
    const LeftoverRecovery::Outcome outcome = LeftoverRecovery::recover(InFlightRecord::runsFolder());
    for (const QByteArray &path : outcome.removed)
        AppLog::general().info(QStringLiteral("Removed what a run cut short by a crash left: ")
                               + FileName::decode(path));
    for (const QByteArray &failed : outcome.failed)
        AppLog::general().error(QStringLiteral("Couldn't remove what a run cut short by a crash left: ")
                                + FileName::decode(failed));
}
