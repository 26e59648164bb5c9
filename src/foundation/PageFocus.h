#pragma once

// Where the keyboard goes on a page when the control that held it is gone and no control of the outcome takes it:
// the page's first control, as Tab reaches it, never the page itself or a filler without a name. GUI thread.

class QWidget;

class PageFocus
{
public:
    // The first control of page in Tab's order that Tab stops at now (shown, enabled); none when page has none.
    static QWidget *firstControl(QWidget *page);
    // Puts the keyboard there (the window's own focus, while a sheet or an alert is over it); false when there is
    // no such control.
    static bool focusFirstControl(QWidget *page);
};
