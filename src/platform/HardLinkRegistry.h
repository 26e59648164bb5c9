#pragma once

// The hard-linked inodes (files with several names) one measurement has counted, each once per scope. Safe from the
// measurement's threads.

#include <QtGlobal>

#include <mutex>
#include <unordered_set>

class HardLinkRegistry
{
public:
    // True the first time the inode is met in scope.
    bool first(quint64 device, quint64 inode, quint64 scope);

private:
    struct Key {
        quint64 device;
        quint64 inode;
        quint64 scope;
        bool operator==(const Key &other) const = default;
    };
    struct Hash {
        size_t operator()(const Key &key) const;
    };

    std::mutex m_mutex;
    std::unordered_set<Key, Hash> m_seen;
};
