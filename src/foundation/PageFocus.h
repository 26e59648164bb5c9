#pragma once

// Where the keyboard goes on a page when the control that held it is gone and no control of the outcome takes it:
// the page's first control, as Tab reaches it, never the page itself or a filler without a name; and whether the
// keyboard is still on such a control after a refresh. GUI thread.

class QStackedWidget;
class QWidget;

class PageFocus
{
public:
    // Whether the window's keyboard is on a control of page that Tab stops at and that shows: not on the page itself, a
    // filler a stack gave it to or a widget hidden since.
    static bool isOnControl(const QWidget *page);
    // The first control of page in Tab's order that Tab stops at now (shown, enabled); none when page has none.
    static QWidget *firstControl(QWidget *page);
    // Puts the keyboard there (the window's own focus, while a sheet or an alert is over it); false when there is
    // no such control.
    static bool focusFirstControl(QWidget *page);
    // Shows stack's page index. A stack hands the keyboard on the page it leaves to the page it shows, itself when it
    // has no control, a filler a screen reader hears without a name: the keyboard is let go instead, for the page
    // around to place it on a named control.
    static void showStackPage(QStackedWidget *stack, int index);
    // Shows shown in hidden's place (a scan's Cancel for the Refresh that started it, and back). The keyboard in
    // hidden goes to control first: hidden with it, Qt would hand it on to the next control of the window, where the
    // next key may start something else.
    static void showInstead(QWidget *shown, QWidget *hidden, QWidget *control);
};
