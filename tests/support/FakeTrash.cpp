/*
 * Stands in as the Trash while it lives, recording requests, expectations, moves and reservations
 * under one mutex. moveToTrash records the request and runs the before-move hook outside the lock.
 * It then checks forced failures, then the expected identity, and only then takes a fresh name
 * and, if a folder was set, renames the item there. Moves and reservations share one counter, so
 * within one fake no two get the same name.
 */
#include "FakeTrash.h"

#include "PoolJobs.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/NoReplaceMove.h"

#include <cerrno>
#include <sys/stat.h>

FakeTrash::FakeTrash()
{
    Trash::setInstance(this);
}

FakeTrash::~FakeTrash()
{
    PoolJobs::waitForAll();
    Trash::setInstance(nullptr);
}

void FakeTrash::setFailure(int errorCode, const QString &message)
{
    QMutexLocker locker(&m_mutex);
    m_errorCode = errorCode;
    m_message = message;
}

void FakeTrash::setFailingPaths(const QStringList &paths, int errorCode)
{
    QMutexLocker locker(&m_mutex);
    m_failingPaths = paths;
    m_failingCode = errorCode;
}

void FakeTrash::setTrashFolder(const QString &folder)
{
    QMutexLocker locker(&m_mutex);
    m_folder = folder;
    // Makes the folder and its files and info subfolders with mode 0700; mkdir's result is
    // ignored, so folders that already exist do not stop it.
    for (const char *part : {"", "/files", "/info"})
        ::mkdir(FileName::encode(folder + QLatin1String(part)).constData(), 0700);
}

void FakeTrash::setBeforeMove(const std::function<void(const QString &path)> &hook)
{
    QMutexLocker locker(&m_mutex);
    m_beforeMove = hook;
}

QList<std::optional<ItemIdentity>> FakeTrash::expectedItems() const
{
    QMutexLocker locker(&m_mutex);
    return m_expected;
}

QStringList FakeTrash::requestedPaths() const
{
    QMutexLocker locker(&m_mutex);
    return m_requested;
}

QStringList FakeTrash::trashedPaths() const
{
    QMutexLocker locker(&m_mutex);
    return m_trashed;
}

QList<TrashReservation> FakeTrash::reservations() const
{
    QMutexLocker locker(&m_mutex);
    return m_reservations;
}

QList<TrashReservation> FakeTrash::releasedReservations() const
{
    QMutexLocker locker(&m_mutex);
    return m_released;
}

QString FakeTrash::freshNameLocked(const QString &path)
{
    // A counter value and the path's last component: the third name taken for "/a/b.txt" is
    // "3-b.txt". Every caller holds the lock while the counter is raised.
    return QString::number(++m_counter) + QLatin1Char('-') + path.section(QLatin1Char('/'), -1);
}

TrashOutcome FakeTrash::moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected)
{
    std::function<void(const QString &path)> beforeMove;
    {
        QMutexLocker locker(&m_mutex);
        m_requested.append(path);
        m_expected.append(expected);
        beforeMove = m_beforeMove;
    }
    // Outside the lock: a hook may wait for the test, which may ask this fake meanwhile.
    if (beforeMove)
        beforeMove(path);
    QMutexLocker locker(&m_mutex);
    TrashOutcome outcome;
    // A global error code wins over a per-path failure; both report m_message, which
    // setFailingPaths does not set.
    if (m_errorCode != 0 || m_failingPaths.contains(path)) {
        outcome.errorCode = m_errorCode != 0 ? m_errorCode : m_failingCode;
        outcome.message = m_message;
        return outcome;
    }
    if (expected) {
        const FileStatus now = FileStatus::of(path);
        if (!expected->matches(now)) {
            // A missing item gives ENOENT, and one that exists but no longer matches gives ESTALE.
            outcome.errorCode = now.exists ? ESTALE : ENOENT;
            outcome.message =
                now.exists ? QStringLiteral("it changed since the scan") : QStringLiteral("it no longer exists");
            return outcome;
        }
    }
    const QString name = freshNameLocked(path);
    outcome.trashedPath = rootLocked() + QLatin1String("/files/") + name;
    outcome.infoPath = rootLocked() + QLatin1String("/info/") + name + QLatin1String(".trashinfo");
    // With no folder, paths under the placeholder root are only reported and nothing on disk
    // moves.
    if (!m_folder.isEmpty()) {
        const MoveOutcome moved = NoReplaceMove::rename(path, outcome.trashedPath);
        if (!moved.ok) {
            // A fresh outcome, so a failed rename reports no trashed or info path.
            TrashOutcome failed;
            failed.errorCode = moved.errorCode;
            failed.message = moved.message;
            return failed;
        }
    }
    outcome.ok = true;
    m_trashed.append(outcome.trashedPath);
    return outcome;
}

QString FakeTrash::rootLocked() const
{
    return m_folder.isEmpty() ? QStringLiteral("/nonexistent/fake-trash") : m_folder;
}

QString FakeTrash::homeTrashFilesPath() const
{
    QMutexLocker locker(&m_mutex);
    return rootLocked() + QLatin1String("/files");
}

QString FakeTrash::homeTrashInfoPath() const
{
    QMutexLocker locker(&m_mutex);
    return rootLocked() + QLatin1String("/info");
}

TrashReservation FakeTrash::reserveTrashSlot(const QString &originalPath)
{
    QMutexLocker locker(&m_mutex);
    TrashReservation reservation;
    // Only the global failure affects reservations; paths from setFailingPaths do not.
    if (m_errorCode != 0) {
        reservation.message = m_message;
        reservation.errorCode = m_errorCode;
        return reservation;
    }
    const QString name = freshNameLocked(originalPath);
    reservation.ok = true;
    reservation.filesPath = rootLocked() + QLatin1String("/files/") + name;
    reservation.infoPath = rootLocked() + QLatin1String("/info/") + name + QLatin1String(".trashinfo");
    m_reservations.append(reservation);
    return reservation;
}

void FakeTrash::releaseReservation(const TrashReservation &reservation)
{
    QMutexLocker locker(&m_mutex);
    m_released.append(reservation);
}
