#pragma once

// Implemented by pages that answer the shell's page-wide commands: Ctrl+R asks the shown page for its
// own rescan first; the screenshot tool selects a page's first row through selectFirst().

class PageCommands
{
public:
    virtual ~PageCommands() = default;
    virtual void rescan() = 0;
    // Selects the first row of the page's main list; pages without one ignore it.
    virtual void selectFirst() { }
    // Asks for the page's folder through its own folder control (the screenshot tool's --folder answers
    // it); pages without one ignore it.
    virtual void chooseFolder() { }
    // The page is still bringing in what it shows (a folder's listing, a preview): the screenshot tool waits for it.
    virtual bool isBusy() const { return false; }
};
