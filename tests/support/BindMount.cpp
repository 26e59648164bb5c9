/*
 * Bind-mounts a folder onto another with mount(2) in the constructor and detaches it in the
 * destructor, keeping the error text when mounting fails.
 */
#include "BindMount.h"

#include "PoolJobs.h"
#include "platform/FileName.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

BindMount::BindMount(const QString &folder, const QString &onto)
    : m_onto(onto)
{
    m_mounted =
        ::mount(FileName::encode(folder).constData(), FileName::encode(onto).constData(), nullptr, MS_BIND, nullptr)
        == 0;
    // strerror is read at once, before any other call can change errno.
    if (!m_mounted)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
}

BindMount::~BindMount()
{
    // Pool jobs are waited for before the mount is taken away.
    PoolJobs::waitForAll();
    if (m_mounted)
        ::umount2(FileName::encode(m_onto).constData(), MNT_DETACH);
}
