#pragma once

// What a button shares that stays enabled while it is unavailable, so that the keyboard a run was started from
// stays on it (a disabled widget hands the focus on): screen readers hear it unavailable, and busy where it says
// so, and cannot press it; press keys do nothing. GUI thread.

class QAbstractButton;
class QKeyEvent;

class UnavailableButton
{
public:
    virtual ~UnavailableButton() = default;

    virtual bool isAvailable() const = 0;
    // Unavailable because a run it waits for is under way.
    virtual bool isBusy() const { return false; }

protected:
    // In the button's constructor: its accessible interface follows isAvailable() and isBusy().
    static void describe(QAbstractButton *button);
    // Tells screen readers that the availability changed.
    static void announceChange(QAbstractButton *button);
    // A press key while unavailable: taken here, so the button does nothing.
    bool swallows(QKeyEvent *event) const;
};
