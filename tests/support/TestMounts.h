#pragma once

// Real mounts made below one folder for one test. Every mount at or below that folder is detached (lazily, so a walk
// still inside cannot hold it) when the guard goes, also one that a faulty move carried elsewhere in the tree, so no
// test leaves a mount behind. Make it before anything that reads the mount table, so it goes after.

#include <QByteArray>
#include <QString>

class TestMounts
{
public:
    explicit TestMounts(const QByteArray &root);
    ~TestMounts();
    TestMounts(const TestMounts &) = delete;
    TestMounts &operator=(const TestMounts &) = delete;

    // Each returns 0, or the errno of the failed mount.
    int bind(const QByteArray &from, const QByteArray &at);
    // A 1 MiB tmpfs; options adds mount options ("nr_inodes=2").
    int tmpfs(const QByteArray &at, const QByteArray &options = {});
    // A new, empty btrfs in image (a sparse file made here), mounted at at through a loop device: empty, or why it
    // could not be (not root, no mkfs.btrfs, no loop device).
    QString btrfs(const QByteArray &image, const QByteArray &at);
    // On such a btrfs, a new subvolume at volume and a read-only snapshot of it at snapshot: empty, or why not.
    static QString readOnlySnapshot(const QByteArray &volume, const QByteArray &snapshot);

private:
    QByteArray m_root;
};
