#pragma once

// Plays a volume that ignores letter case on top of a real folder: a name finds an entry whose name
// differs only in case, as vfat or ext4 casefold would, while listings keep the stored names. Gives
// CaseOnlyRename the calls to use; a chosen rename call can be made to fail.

#include "platform/CaseOnlyRename.h"

#include <QStringList>

#include <memory>

class FakeCaseInsensitiveVolume
{
public:
    FakeCaseInsensitiveVolume();

    CaseOnlyRename::Calls calls() const;

    // The nth rename call from now on (1 is the next) fails with this errno; 0 turns it off.
    void failRename(int nth, int code);
    // Every rename call so far, as "from -> to" with bare names.
    QStringList renames() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
