#pragma once

// Real mounts made below one folder for one test. Every mount at or below that folder is detached (lazily, so a walk
// still inside cannot hold it) when the guard goes, also one that a faulty move carried elsewhere in the tree, so no
// test leaves a mount behind. Make it before anything that reads the mount table, so it goes after.

#include <QByteArray>
#include <QStringList>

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
    // Detaches the mount at at, as a disk pulled out leaves its mount point; 0 or the errno.
    static int unmount(const QByteArray &at);
    // Mounts the file system at at again, read-only: the same mount with other options.
    static int remountReadOnly(const QByteArray &at);
    // An overlay of lower under upper (work beside upper, on its file system) at at.
    int overlay(const QByteArray &lower, const QByteArray &upper, const QByteArray &work, const QByteArray &at);
    // A fresh btrfs in the image file (made, 128 MiB and sparse), mounted at at through a loop device.
    int btrfs(const QByteArray &image, const QByteArray &at);
    // A btrfs subvolume at path, on a btrfs mounted by btrfs().
    int subvolume(const QByteArray &path);
    // Why the last mount or subvolume failed, for a skip message.
    QByteArray why() const { return m_why; }
    // On such a btrfs, a new subvolume at volume and a read-only snapshot of it at snapshot.
    int readOnlySnapshot(const QByteArray &volume, const QByteArray &snapshot);

private:
    int failed(int code, const QByteArray &what);
    int run(const QString &program, const QStringList &arguments);

    QByteArray m_root;
    QByteArray m_why;
};
