/*
 * Builds a mountinfo text with one root line and one tmpfs line per given mount, writes it into a
 * fixture file and points MountBoundary at it. The destructor calls PoolJobs::waitForAll, then
 * clears it.
 */
#include "FakeMountTable.h"

#include "PoolJobs.h"
#include "platform/MountBoundary.h"

namespace {

QList<FakeMountTable::Mount> writable(const QByteArrayList &mountPoints)
{
    QList<FakeMountTable::Mount> mounts;
    for (const QByteArray &point : mountPoints)
        mounts.append({point, "rw", "rw"});
    return mounts;
}

} // namespace

FakeMountTable::FakeMountTable(const QByteArrayList &mountPoints)
    : FakeMountTable(writable(mountPoints))
{
}

FakeMountTable::FakeMountTable(const QList<Mount> &mounts)
{
    // Ids no real mount of this machine has, so none is taken for the mount that shows a real path.
    QByteArray text = "900022 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    int id = 900030;
    for (const Mount &mount : mounts) {
        QByteArray escaped = mount.point;
        // Writes backslash, space, tab and newline as mountinfo's octal escapes, backslash first
        // so the backslashes added by later replacements are not escaped again: "/a b" becomes
        // "/a\040b".
        escaped.replace("\\", "\\134").replace(" ", "\\040").replace("\t", "\\011").replace("\n", "\\012");
        text += QByteArray::number(id++) + " 900022 0:40 / " + escaped + ' ' + mount.options + " - tmpfs tmpfs "
            + mount.superOptions + '\n';
    }
    MountBoundary::setMountTableForTesting(m_tree.file("mountinfo", text));
}

FakeMountTable::~FakeMountTable()
{
    PoolJobs::waitForAll();
    MountBoundary::setMountTableForTesting({});
}
