#pragma once

// A no-replace rename within one folder that also lets a name change only in letter case (or in any
// way the volume treats as the same name: vfat, exfat, ext4 casefold, CIFS). There the target looks
// taken by the source itself, so the item goes through a unique temporary name first. Blocking; safe
// from any thread.

#include "platform/NoReplaceMove.h"

#include <QString>

#include <functional>

class CaseOnlyRename
{
public:
    // The file-system calls the rename is made of; tests replace them to play a case-insensitive volume.
    struct Calls {
        // A no-replace rename: an existing target fails with EEXIST.
        std::function<MoveOutcome(const QString &from, const QString &to)> rename;
        // Device and inode of the item at a path, without following links; false when nothing is there.
        std::function<bool(const QString &path, quint64 *device, quint64 *inode)> identity;
        // Whether the folder lists an entry whose name has exactly these bytes.
        std::function<bool(const QString &folder, const QString &name)> hasEntry;
    };
    static Calls systemCalls();

    // Renames from to to (both in one folder). An existing target fails with EEXIST and stays untouched,
    // also when it is another name (a hard link) of the same item; only when the volume itself maps the
    // target name onto the source does the rename go through a temporary name, and when that second
    // step fails the item gets its old name back.
    static MoveOutcome rename(const QString &from, const QString &to);
    static MoveOutcome rename(const QString &from, const QString &to, const Calls &calls);

    // The visible temporary name used for the first step: the old name with a marker, at most 255 bytes.
    static QString temporaryName(const QString &name, int attempt);
};
