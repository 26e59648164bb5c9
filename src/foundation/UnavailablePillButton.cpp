/*
 * Keeps a PillButton enabled but unavailable: it draws dimmed, ignores clicks and press keys, and
 * tells screen readers through its UnavailableButton side.
 */
#include "UnavailablePillButton.h"

#include <QKeyEvent>

UnavailablePillButton::UnavailablePillButton(const QString &text, QWidget *parent)
    : PillButton(text, parent)
{
    describe(this);
}

void UnavailablePillButton::setAvailable(bool available, bool busy)
{
    // An unchanged pair announces nothing.
    if (available == m_available && busy == m_busy)
        return;
    m_available = available;
    m_busy = busy;
    announceChange(this);
    update();
}

bool UnavailablePillButton::looksDisabled() const
{
    // A disabled button also dims, as isAvailable() requires isEnabled().
    return !isAvailable();
}

bool UnavailablePillButton::hitButton(const QPoint &pos) const
{
    // False makes mouse presses miss the button.
    return m_available && PillButton::hitButton(pos);
}

void UnavailablePillButton::keyPressEvent(QKeyEvent *event)
{
    if (!swallows(event))
        PillButton::keyPressEvent(event);
}

void UnavailablePillButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!swallows(event))
        PillButton::keyReleaseEvent(event);
}

#include "moc_UnavailablePillButton.cpp"
