#include "FakeMountTable.h"

#include "PoolJobs.h"
#include "platform/MountBoundary.h"

FakeMountTable::FakeMountTable(const QByteArrayList &mountPoints)
{
    QByteArray text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    int id = 30;
    for (const QByteArray &point : mountPoints) {
        QByteArray escaped = point;
        escaped.replace("\\", "\\134").replace(" ", "\\040").replace("\t", "\\011").replace("\n", "\\012");
        text += QByteArray::number(id++) + " 22 0:40 / " + escaped + " rw - tmpfs tmpfs rw\n";
    }
    MountBoundary::setMountTableForTesting(m_tree.file("mountinfo", text));
}

FakeMountTable::~FakeMountTable()
{
    PoolJobs::waitForAll();
    MountBoundary::setMountTableForTesting({});
}
