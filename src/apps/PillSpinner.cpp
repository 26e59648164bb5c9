/*
 * Lays an ActivitySpinner over a PillButton. setBusy reserves leading room through the button's
 * parts and shows the spinner. An event filter on the button moves the spinner again on each
 * resize or layout request. Both the spinner and this object are children of the button.
 */
#include "apps/PillSpinner.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/PillButton.h"

#include <QEvent>

PillSpinner::PillSpinner(PillButton *button, int side, int gap, const QMargins &padding, const QColor &color)
    : QObject(button)
    , m_button(button)
    , m_spinner(new ActivitySpinner(side, color, button))
    , m_side(side)
    , m_gap(gap)
    , m_padding(padding)
{
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    button->installEventFilter(this);
}

void PillSpinner::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_button->setParts({PillButton::Part{QString(), 0, m_side + m_gap}});
    m_spinner->setVisible(busy);
    place();
}

bool PillSpinner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QObject::eventFilter(watched, event);
}

void PillSpinner::place()
{
    if (!m_busy)
        return;
    // The button centres its content: the spinner takes the room reserved in front of the text.
    const int content = m_button->sizeHint().width() - m_padding.left() - m_padding.right();
    // Example: a button 200 wide with a size hint of 160 and padding of 10 on each side has
    // content 140, so the spinner sits at x = (200 - 140) / 2 = 30.
    m_spinner->move((m_button->width() - content) / 2, (m_button->height() - m_side) / 2);
}
