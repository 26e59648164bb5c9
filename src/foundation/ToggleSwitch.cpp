/*
 * Paints the checkable button as a pill track with a knob at the left when off and at the right
 * when on; setTint changes the on colour.
 */
#include "ToggleSwitch.h"

#include "foundation/Theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_tint(Theme::blue())
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border lies on pixel centres; at 26×15 the track is
    // 25×14 with radius 7.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? m_tint : Theme::raised();
    if (!isEnabled())
        fill.setAlphaF(0.4);
    painter.setPen(QPen(isChecked() ? fill : Theme::border(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 3;
    // Knob 11 wide: it starts at 2 when off, and at 25.5 - 1.5 - 11 = 13 when on.
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(Qt::white) : Theme::textMuted());
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    // The ring shows only when focus came by keyboard.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(Theme::blue(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}

#include "moc_ToggleSwitch.cpp"
