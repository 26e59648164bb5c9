#pragma once

// An entry of a folder that the program looked at, moved aside or removed by its name only while the name still
// holds it. Linux has no call that acts on a name only while it holds a given inode, so the name is first renamed,
// never over anything, and what was moved is compared by device and inode with what was looked at: anything else
// that stood at the name by then goes back. A file put at the name meanwhile is never removed; it stays under the
// other name only when the name was taken once more before it could go back (strayAt says where). What was looked
// at is held open (O_PATH) for as long as any copy of this lives, so its inode cannot be freed and come back as
// another file's. Any thread.

#include <QByteArray>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

class FileDescriptor;

class LookedAtItem
{
public:
    // What a step found at the name instead of the item: it was put back, or left at strayAt.
    static constexpr int Replaced = ESTALE;

    // The item at name (a link itself, not what it leads to), held. found() is false when there is none (error()
    // ENOENT) or it could not be looked at.
    static LookedAtItem at(int folder, const QByteArray &name);
    static LookedAtItem at(const QByteArray &path);
    // The file an open descriptor reads, held by a copy of the descriptor (where none can be made, by the caller's
    // own while it stays open).
    static LookedAtItem of(int descriptor);
    // Known by device and inode alone, not held: for a file nobody else removes meanwhile (one only removed under
    // the program's own lock, which is held).
    LookedAtItem(quint64 device, quint64 inode);
    // Nothing looked at yet: found() is false.
    LookedAtItem() = default;

    bool found() const { return m_error == 0; }
    int error() const { return m_error; }
    // As looked at (only device and inode for one known by them alone).
    const struct stat &status() const { return m_status; }
    bool isAt(int folder, const QByteArray &name) const;

    // Renames the item at name to aside in the same folder, never over anything there. 0, Replaced, or the errno
    // (EEXIST: aside is taken; ENOENT: nothing at the name). strayAt names where something else that was moved had
    // to stay (the name was taken again before it could go back), when given.
    int moveAside(int folder, const QByteArray &name, const QByteArray &aside, QByteArray *strayAt = nullptr) const;
    // The same under a name of its own: base followed by the time in UTC ("20260101T120000Z"), and "-2", "-3"... while
    // that is taken. 0 with that name in aside, or as moveAside().
    int moveAsideStamped(int folder, const QByteArray &name, const QByteArray &base, QByteArray *aside,
                         QByteArray *strayAt = nullptr) const;
    // The attempt-th such name (from 1) for base, stamped now.
    static QByteArray stampedName(const QByteArray &base, int attempt);
    // Removes the item's name: 0 (also when nothing is there any more), Replaced, or the errno.
    int remove(int folder, const QByteArray &name, QByteArray *strayAt = nullptr) const;
    // The same by a path, in the folder it names.
    int remove(const QByteArray &path) const;

private:
    std::shared_ptr<FileDescriptor> m_held;
    struct stat m_status
    {
    };
    int m_error = ENOENT;
};
