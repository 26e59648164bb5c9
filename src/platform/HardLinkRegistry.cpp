/*
 * Keeps a mutex-guarded set of device, inode and scope triples seen so far.
 */
#include "HardLinkRegistry.h"

#include <functional>

size_t HardLinkRegistry::Hash::operator()(const Key &key) const
{
    return std::hash<quint64>()(key.inode ^ (key.device * 0x9e3779b97f4a7c15ULL) ^ (key.scope << 17));
}

bool HardLinkRegistry::first(quint64 device, quint64 inode, quint64 scope)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // insert's second is false for a triple already held.
    return m_seen.insert({device, inode, scope}).second;
}
