/*
 * Paints the retry button's blue-to-purple rounded gradient, dimmed whenever the button looks
 * disabled, and then lets PillButton::paintEvent paint over it.
 */
#include "ResultRetryButton.h"

#include "foundation/Theme.h"

#include <QPainter>

ResultRetryButton::ResultRetryButton(const QString &text, QWidget *parent)
    : UnavailablePillButton(text, parent)
{
}

void ResultRetryButton::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so that it ends before the base class opens a painter
        // on the same widget.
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

#include "moc_ResultRetryButton.cpp"
