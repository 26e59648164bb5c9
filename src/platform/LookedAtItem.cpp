/*
 * Looks at a folder entry once, keeps its status and a shared descriptor (O_PATH, or a duplicate
 * of the caller's) alive for every copy, then acts on the name only after renaming it aside with
 * NoReplaceMove and checking by device and inode that what moved is that entry. moveAsideStamped
 * and remove both call moveAside with a fresh name for as long as the aside name is taken
 * (EEXIST). remove then unlinks under a random private name and renames the entry back when the
 * unlink fails.
 */
#include "LookedAtItem.h"

#include "platform/FileDescriptor.h"
#include "platform/NoReplaceMove.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bounds the names tried by moveAsideStamped (attempts 1 to 16) and by remove (16 random names);
// once they are used up, EEXIST is returned.
constexpr int NameAttempts = 16;

// A name of the program's own, short enough for any folder, that nobody else knows.
QByteArray privateName()
{
    // A 64-bit value in base 36 takes at most 13 digits, so the name stays short however large the
    // number drawn.
    return ".quillmere-gone-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

} // namespace

LookedAtItem LookedAtItem::at(int folder, const QByteArray &name)
{
    LookedAtItem item;
    // O_PATH needs no read permission and, with O_NOFOLLOW, holds a final link itself rather than
    // what it leads to.
    auto held = std::make_shared<FileDescriptor>(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // fstat on the held descriptor, not a second lookup by name, so the status describes exactly
    // the inode that is held; on failure m_held stays empty and found() is false.
    if (!held->isOpen() || ::fstat(held->get(), &item.m_status) != 0) {
        item.m_error = errno;
        return item;
    }
    item.m_held = std::move(held);
    item.m_error = 0;
    return item;
}

LookedAtItem LookedAtItem::at(const QByteArray &path)
{
    return at(AT_FDCWD, path);
}

LookedAtItem LookedAtItem::of(int descriptor)
{
    LookedAtItem item;
    if (::fstat(descriptor, &item.m_status) != 0) {
        item.m_error = errno;
        return item;
    }
    // Set before the duplicate is tried, so found() is true even when no copy of the descriptor
    // can be made.
    item.m_error = 0;
    // Out of descriptors, the caller's own holds it while it stays open.
    auto held = std::make_shared<FileDescriptor>(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (held->isOpen())
        item.m_held = std::move(held);
    return item;
}

// Only st_dev and st_ino are set; the rest of m_status keeps its zeroed default, and nothing is
// held.
LookedAtItem::LookedAtItem(quint64 device, quint64 inode)
    : m_error(0)
{
    m_status.st_dev = dev_t(device);
    m_status.st_ino = ino_t(inode);
}

bool LookedAtItem::isAt(int folder, const QByteArray &name) const
{
    struct stat status;
    // found() comes first so an item never looked at matches nothing; AT_SYMLINK_NOFOLLOW compares
    // the link itself, as at() looked at it.
    return found() && ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && status.st_dev == m_status.st_dev && status.st_ino == m_status.st_ino;
}

int LookedAtItem::moveAside(int folder, const QByteArray &name, const QByteArray &aside, QByteArray *strayAt) const
{
    if (!found())
        return m_error;
    // On EEXIST (aside taken) or ENOENT (name gone) nothing was moved, so the code is passed on
    // unchanged.
    if (const int code = NoReplaceMove::renameAt(folder, name, folder, aside))
        return code;
    // Comparing what now sits at aside, after the rename, leaves no gap between the check and the
    // move.
    if (isAt(folder, aside))
        return 0;
    // Something else stood at the name when it was moved: it goes back, never over what stands there now.
    if (NoReplaceMove::renameAt(folder, aside, folder, name) != 0 && strayAt)
        *strayAt = aside;
    // Returned whether or not the put-back worked; only strayAt tells that it did not.
    return Replaced;
}

QByteArray LookedAtItem::stampedName(const QByteArray &base, int attempt)
{
    const QByteArray stamped =
        base + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    // Attempt 1 gives base plus the stamp alone; attempt 3 adds "-3" to it.
    return attempt < 2 ? stamped : stamped + '-' + QByteArray::number(attempt);
}

int LookedAtItem::moveAsideStamped(int folder, const QByteArray &name, const QByteArray &base, QByteArray *aside,
                                   QByteArray *strayAt) const
{
    int code = EEXIST;
    // The clock is read again on every attempt, so a new second can also free the name.
    for (int attempt = 1; attempt <= NameAttempts && code == EEXIST; ++attempt) {
        *aside = stampedName(base, attempt);
        code = moveAside(folder, name, *aside, strayAt);
    }
    return code;
}

int LookedAtItem::remove(int folder, const QByteArray &name, QByteArray *strayAt) const
{
    int code = EEXIST;
    QByteArray taken;
    for (int attempt = 0; attempt < NameAttempts && code == EEXIST; ++attempt) {
        taken = privateName();
        code = moveAside(folder, name, taken, strayAt);
    }
    // Nothing at the name counts as already removed.
    if (code == ENOENT)
        return 0;
    if (code != 0)
        return code;
    // Under a name nobody else knows, the item itself.
    if (::unlinkat(folder, taken.constData(), 0) == 0 || errno == ENOENT)
        return 0;
    // Saved before the rename back can change errno.
    code = errno;
    // Kept where it was, as if never touched.
    if (NoReplaceMove::renameAt(folder, taken, folder, name) != 0 && strayAt)
        *strayAt = taken;
    return code;
}

int LookedAtItem::remove(const QByteArray &path) const
{
    const qsizetype slash = path.lastIndexOf('/');
    // "a" gives ".", "/a" gives "/", "/x/a" gives "/x"; the name is what follows the last slash,
    // the whole path when there is none (slash + 1 is 0).
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const FileDescriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return errno;
    return remove(folder.get(), path.mid(slash + 1));
}
