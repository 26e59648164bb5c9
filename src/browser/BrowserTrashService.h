#pragma once

// The File Browser's moves to the Trash: one batch at a time through a FileRun, whichever page asked, and a failed
// batch's alert until the user has dismissed it. One instance for the process, on the GUI thread: a batch and its
// outcome outlive the page that started it, since that page is built afresh each time it is shown.

#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"
#include "platform/ItemIdentity.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class BrowserTrashService : public QObject
{
    Q_OBJECT

public:
    // A selection alerts with a list of failures; a single item with its one reason, and leaves the folder as it
    // was when it failed.
    enum class Kind { Selection, SingleItem };

    struct Outcome
    {
        // The folder whose listing the items came from.
        QString folder;
        // The alert's text; nothing when every item moved.
        std::optional<QString> failure;
        // Whether the folder's listing may have changed.
        bool changed = true;
        // Items the Trash refused because they are no longer the ones listed: their rows are read again.
        QStringList replaced;
        // The items that went to the Trash, and the first one's path.
        qint64 moved = 0;
        QString firstPath;
    };

    static BrowserTrashService &shared();
    explicit BrowserTrashService(QObject *parent = nullptr);

    const FileRun &run() const { return m_run; }
    bool isRunning() const { return m_run.isRunning(); }
    // Items of the running batch tried so far, and how many it holds.
    int doneCount() const { return int(m_run.done()); }
    int totalCount() const { return int(m_run.total()); }

    // Moves paths, listed in folder, in the order given; false (and nothing starts) while a batch or another run of
    // this service is in flight, while another run changes folder (run().refusal() says which), while the program
    // quits, or when paths is empty. Asked to stop, the batch ends
    // after the item in progress and leaves the rest where they are.
    // expected: the items as listed, by index; each then moves only while it is that very item.
    bool start(const QStringList &paths, const QString &folder, Kind kind,
               const QList<std::optional<ItemIdentity>> &expected = {});

    // The newest failed batch until the user has dismissed its alert.
    const PendingOutcome<Outcome> &unseenFailure() const { return m_unseenFailure; }
    // The user dismissed the alert of the failure with this serial; an older one's dismissal leaves a newer failure.
    void acknowledgeFailure(quint64 serial);

Q_SIGNALS:
    void runningChanged(bool running);
    void progressChanged(int done, int total);
    // After running is false again; a failure is in unseenFailure() by then.
    void finished(const BrowserTrashService::Outcome &outcome);

private:
    FileRun m_run;
    PendingOutcome<Outcome> m_unseenFailure;
    std::optional<Outcome> m_lastOutcome;
};
