#pragma once

// The Disk Analyzer's move of one item to the Trash through a FileRun, whichever page asked: which item is on its
// way, and a failed move's alert until a page has shown it. Right before the move the item is checked to be the one
// scanned, and the Trash moves only that very item. Owned by DiskService for the life of the process; GUI thread.

#include "foundation/FileEntry.h"
#include "foundation/FileEntryTree.h"
#include "foundation/FileError.h"
#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"

#include <QObject>
#include <QString>

#include <optional>

class AnalyzerTrashRun : public QObject
{
    Q_OBJECT

public:
    explicit AnalyzerTrashRun(QObject *parent = nullptr);

    const FileRun &run() const { return m_run; }
    bool isRunning() const { return m_run.isRunning(); }
    // The item on its way to the Trash; nothing while no move is in flight.
    const std::optional<FileEntry> &item() const { return m_item; }

    // Moves the scanned item on a worker; removal says what the tree loses once it moved. False, and nothing
    // starts, while a move is in flight, another run changes the folder holding the item (run().refusal() says
    // which) or the program quits.
    bool start(const FileEntry &entry, const FileEntryTree::Removal &removal);

    // "Couldn't move to trash: …" of the last move that failed, until a page has shown it.
    const PendingOutcome<QString> &failure() const { return m_failure; }
    // The last move found its item already gone: it counts as moved, but nothing went to the Trash.
    bool wasGone() const { return m_gone; }
    void acknowledgeFailure(quint64 serial) { m_failure.acknowledge(serial); }

    // The worker's part: nothing when the item went to the Trash or was already gone (gone, when given, says
    // which), else why it stayed where it was.
    static std::optional<FileError> move(const FileEntry &scanned, bool *gone = nullptr);
    // What the page says of it; path: the item, whose disk a full disk's cause is looked at on (a worker's part).
    static QString failureText(const FileError &error, const QString &path);

Q_SIGNALS:
    void runningChanged(bool running);
    // In the run's finish, while it still counts as running: the item is in the Trash.
    void moved(const FileEntryTree::Removal &removal);
    // After isRunning() is false again; a failure is in failure() by then.
    void finished(const FileEntryTree::Removal &removal, bool moved);

private:
    FileRun m_run;
    std::optional<FileEntry> m_item;
    FileEntryTree::Removal m_removal;
    bool m_moved = false;
    bool m_gone = false;
    PendingOutcome<QString> m_failure;
};
