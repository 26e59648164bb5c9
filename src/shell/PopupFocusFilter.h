#pragma once

// Keeps a window's own popups (a menu, the menus beside it, a picker's list) from looking like the window losing
// and regaining the desktop's focus. The X server hands the keyboard to a popup and back, and Qt tells each window
// so; a screen reader then announces the window as activated again, with whatever control it holds, each time a
// menu opens, closes or gives way to the next. Nothing changes for the window itself: QApplication keeps it the
// active one all along, and its real activations are still told.
// Likewise between the program's own windows (a sheet opening over the main window, or closing): Qt tells the
// window losing the focus while QApplication still holds it active, which a screen reader hears as that window
// activated, and the one gaining it before QApplication makes it active, which it hears as that window left. The
// first is not told; the second is told once the window is active. Installed once on the application; GUI thread.

#include <QList>
#include <QObject>
#include <QPointer>

class QWindow;

class PopupFocusFilter : public QObject
{
    Q_OBJECT

public:
    // Once per process; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PopupFocusFilter(QObject *parent);

    // Windows whose focus a popup took: the focus coming back to them is no activation either.
    QList<QPointer<QWindow>> m_heldByPopup;
    // Windows that took the focus from another of ours, told once QApplication has made them active.
    QList<QPointer<QWindow>> m_activating;
};
