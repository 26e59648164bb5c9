#include "AdminRunner.h"

#include "platform/FileStatus.h"
#include "platform/InFlightRecord.h"
#include "platform/Trash.h"

AdminOutcome AdminRunner::moveToTrash(const QString &path, Trash &trash, QString *trashedPath)
{
    AdminOutcome outcome;
    // Only a path that is surely gone skips the prompt: a parent the user cannot open is why we are here.
    if (FileStatus::of(path).isMissing()) {
        outcome.ok = true;
        outcome.exitCode = 0;
        return outcome;
    }
    // The reserved record stays named in the run's record until the command has ended: a crash meanwhile
    // leaves a record that a start removes unless its item came.
    const InFlightRecord::Step step;
    const TrashReservation reservation = trash.reserveTrashSlot(path);
    if (!reservation.ok) {
        outcome.message = reservation.message;
        outcome.errorCode = reservation.errorCode;
        return outcome;
    }
    // -T: the reserved name is the item's new name, never a folder to move into. No -f.
    outcome = execute({QStringLiteral("/bin/mv"), QStringLiteral("-T"), QStringLiteral("--"), path,
                       reservation.filesPath});
    if (!outcome.ok) {
        trash.releaseReservation(reservation);
        return outcome;
    }
    if (trashedPath)
        *trashedPath = reservation.filesPath;
    return outcome;
}
