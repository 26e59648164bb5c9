#pragma once

// Implemented by pages that bind Ctrl+R to their own rescan; the shell's one Ctrl+R action asks
// the shown page first.

class PageCommands
{
public:
    virtual ~PageCommands() = default;
    virtual void rescan() = 0;
};
