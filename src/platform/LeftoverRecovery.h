#pragma once

// What a start does with the records (InFlightRecord) of runs whose process has ended: the partial copy a
// record names goes, and so does a Trash record (.trashinfo) whose item never reached files/ and that was
// made after the note and before this start. Only the names noted, in the folders noted (reached by their
// paths, as the run reached them), only the user's own items, through descriptors: a link is removed as a
// link, never followed, and no mount is entered below the folder. Whatever a live run names (another
// login's) is left alone. Blocking; any thread.

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>

class LeftoverRecovery
{
public:
    struct Outcome {
        QByteArrayList removed; // the paths removed
        QByteArrayList failed;  // "path: reason" for what should have gone and stayed
    };

    // The records in runsFolder whose process has ended; each goes once all it names is settled. What lies
    // on a disk that is not there now, what could not be looked at and what failed to go (a disk mounted
    // read-only) keep their notes and are looked for again by later starts, for a month.
    static Outcome recover(const QByteArray &runsFolder);

    // The names of the partial copies that runs still alive have noted (another login's copies): a sweep
    // leaves them. The names are random, so a name alone tells.
    static QSet<QByteArray> livePartialCopyNames(const QByteArray &runsFolder);
};
