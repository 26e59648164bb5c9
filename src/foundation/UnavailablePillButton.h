#pragma once

// A pill button that the work it starts makes unavailable rather than disabled: it stays enabled, so the keyboard it
// holds stays on it (a disabled widget hands the focus on to the next control, where the next Space may start
// something else); it is drawn dimmed, screen readers hear it unavailable (and busy, while a run it waits for goes
// on), and presses, clicks and key presses alike, do nothing. GUI thread.

#include "foundation/PillButton.h"
#include "foundation/UnavailableButton.h"

class UnavailablePillButton : public PillButton, public UnavailableButton
{
    Q_OBJECT

public:
    explicit UnavailablePillButton(const QString &text = {}, QWidget *parent = nullptr);

    // busy: unavailable because a run it waits for is under way.
    void setAvailable(bool available, bool busy = false);
    bool isAvailable() const override { return m_available && isEnabled(); }
    bool isBusy() const override { return !m_available && m_busy; }

protected:
    bool looksDisabled() const override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool m_available = true;
    bool m_busy = false;
};
