#pragma once

// A folder whose items cannot be changed for one cause, for the tests of what a failed run says: a full disk (a small
// tmpfs, filled once the test's items are on it; as root), a disk with room left but no inode for a new file (a
// tmpfs of few inodes, the rest taken by empty files once the test's items are on it; as root), a file size limit
// (RLIMIT_FSIZE at 0 with SIGXFSZ ignored, so every write of a byte fails with EFBIG), permission denied (mode 0555; as
// a user, whom modes stop) or a read-only file system (a read-only bind mount of the folder onto itself; as root). Made
// in two steps: the disk is readied before the test puts its items in folder(), and the cause is set right before the
// run. Everything is lifted when the object goes.

#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "TestMounts.h"

#include <QList>
#include <QString>

#include <memory>

class FailingFolder
{
public:
    enum class Cause { DiskFull, NoInodes, SizeLimit, PermissionDenied, ReadOnly };

    // disk: an empty folder, which a full disk mounts its tmpfs on; folder() is its folder name, or disk itself
    // without a name.
    FailingFolder(Cause cause, const QString &disk, const QString &name = QStringLiteral("items"));
    ~FailingFolder();
    FailingFolder(const FailingFolder &) = delete;
    FailingFolder &operator=(const FailingFolder &) = delete;

    // Every cause, its name for a table's rows, and what a run says of it: moving items to the Trash, or elsewhere.
    static QList<Cause> causes();
    static QString name(Cause cause);
    static QString sentence(Cause cause, bool intoTrash);

    // Where the test puts the items the run fails to change.
    QString folder() const { return m_name.isEmpty() ? m_disk : m_disk + u'/' + m_name; }
    // Why the cause cannot be made here, for a skip; empty while it can.
    QString skipReason() const { return m_skip; }
    // Sets the cause; false, with skipReason(), when it could not be.
    bool apply();
    // Lifts the cause (the tmpfs stays mounted until the object goes).
    void release();

private:
    Cause m_cause;
    QString m_disk;
    QString m_name;
    QString m_skip;
    std::unique_ptr<TestMounts> m_mounts;
    std::unique_ptr<FileSizeLimit> m_sizeLimit;
    std::unique_ptr<ReadOnlyFolder> m_readOnly;
    bool m_moded = false;
};
