#include "ResultRetryButton.h"

#include "foundation/Theme.h"

#include <QKeyEvent>
#include <QPainter>

ResultRetryButton::ResultRetryButton(const QString &text, QWidget *parent)
    : PillButton(text, parent)
{
    describe(this);
}

void ResultRetryButton::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    announceChange(this);
    update();
}

bool ResultRetryButton::looksDisabled() const
{
    return !isAvailable();
}

void ResultRetryButton::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (looksDisabled())
            painter.setOpacity(Theme::DisabledOpacity);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, Theme::blue());
        gradient.setColorAt(1, Theme::purple());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    PillButton::paintEvent(event);
}

bool ResultRetryButton::hitButton(const QPoint &pos) const
{
    return m_available && PillButton::hitButton(pos);
}

void ResultRetryButton::keyPressEvent(QKeyEvent *event)
{
    if (!swallows(event))
        PillButton::keyPressEvent(event);
}

void ResultRetryButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!swallows(event))
        PillButton::keyReleaseEvent(event);
}

#include "moc_ResultRetryButton.cpp"
