/*
 * Lets a test fake the device, inode and mount-root answer SizeWalk gets for chosen names. The
 * constructor empties the shared table and installs lookAsFaked as the hook, and add fills the
 * table. The destructor calls PoolJobs::waitForAll before removing the hook and emptying the
 * table.
 */
#include "FakeLooks.h"

#include "PoolJobs.h"
#include "platform/SizeWalk.h"

QHash<QByteArray, FakeLooks::Look> FakeLooks::s_looks;

FakeLooks::FakeLooks()
{
    s_looks.clear();
    SizeWalk::setLookHookForTesting(&FakeLooks::lookAsFaked);
}

FakeLooks::~FakeLooks()
{
    PoolJobs::waitForAll();
    SizeWalk::setLookHookForTesting(nullptr);
    s_looks.clear();
}

void FakeLooks::add(const QByteArray &name, quint64 device, quint64 inode, bool mountRoot)
{
    s_looks.insert(name, {device, inode, mountRoot});
}

void FakeLooks::lookAsFaked(const char *name, quint64 &device, quint64 &inode, bool &mountRoot)
{
    const auto fake = s_looks.constFind(QByteArray(name));
    // A name not in the table leaves the outputs as the caller set them, so only faked names
    // change.
    if (fake == s_looks.cend())
        return;
    device = fake->device;
    inode = fake->inode;
    mountRoot = fake->mountRoot;
}
