#pragma once

// A Trash for tests: records every path it is asked to move and every reservation. By default it
// answers without touching the disk; given a folder, it really moves items into folder/files under
// fresh names. Like the real one it refuses an item that is not the one expected. Can be told to fail.
// Installs itself as Trash::instance() for its lifetime; thread-safe.

#include "platform/Trash.h"

#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <functional>

class FakeTrash : public Trash
{
public:
    FakeTrash();
    ~FakeTrash() override;

    // Every move and reservation fails with this errno from now on; 0 makes them succeed again.
    void setFailure(int errorCode, const QString &message = QStringLiteral("Trash failure for a test"));
    // Only moves of these paths fail, with errorCode.
    void setFailingPaths(const QStringList &paths, int errorCode = EACCES);
    // Moves really happen, by no-replace rename into folder/files (made when missing).
    void setTrashFolder(const QString &folder);

    // Runs at the start of each move (one that will fail too), as if the item changed between its caller's look and
    // the move. It runs outside the fake's lock, so it may wait for the test.
    void setBeforeMove(const std::function<void(const QString &path)> &hook);

    QStringList requestedPaths() const; // every path moveToTrash was given, in order
    QList<std::optional<ItemIdentity>> expectedItems() const; // what each move was told to expect, in order
    QStringList trashedPaths() const;   // where the successful ones went
    QList<TrashReservation> reservations() const;
    QList<TrashReservation> releasedReservations() const;

    using Trash::moveToTrash;
    TrashOutcome moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected) override;
    QString homeTrashFilesPath() const override;
    QString homeTrashInfoPath() const override;
    TrashReservation reserveTrashSlot(const QString &originalPath) override;
    void releaseReservation(const TrashReservation &reservation) override;

private:
    QString freshNameLocked(const QString &path);
    QString rootLocked() const;

    mutable QMutex m_mutex;
    int m_errorCode = 0;
    QString m_message;
    QStringList m_failingPaths;
    int m_failingCode = EACCES;
    QString m_folder;
    int m_counter = 0;
    std::function<void(const QString &path)> m_beforeMove;
    QStringList m_requested;
    QList<std::optional<ItemIdentity>> m_expected;
    QStringList m_trashed;
    QList<TrashReservation> m_reservations;
    QList<TrashReservation> m_released;
};
