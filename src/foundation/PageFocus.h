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
    // What becomes of the keyboard on a stack's page that leaves when the page shown has no control for it.
    enum class Otherwise {
        // The control nearest the stack: before it in Tab's order within the nearest widget around it that holds
        // one, else after it.
        NearestControl,
        // Let go, for the page around to place it.
        LetGo,
    };
    // Shows stack's page. The keyboard on the page it leaves goes to a control of the page shown (the one the stack
    // kept for it, else the page itself when it is one, such as a list, else its first), else to elsewhere when that
    // is a control that shows, else as otherwise says;
    // never to a page that is no control or a filler a screen reader hears without a name, where a stack left alone
    // would put it.
    static void showStackPage(QStackedWidget *stack, QWidget *page, QWidget *elsewhere = nullptr,
                              Otherwise otherwise = Otherwise::NearestControl);
    static void showStackPage(QStackedWidget *stack, int index, QWidget *elsewhere = nullptr,
                              Otherwise otherwise = Otherwise::NearestControl);
    // Shows shown in hidden's place (a scan's Cancel for the Refresh that started it, and back). The keyboard in
    // hidden goes to control first: hidden with it, Qt would hand it on to the next control of the window, where the
    // next key may start something else.
    static void showInstead(QWidget *shown, QWidget *hidden, QWidget *control);
};
