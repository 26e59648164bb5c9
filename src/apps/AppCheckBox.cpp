/*
 * Draws a fixed-size square check box. The constructor makes it checkable and sets its size from
 * sizeHint. paintEvent draws the rounded square and, when checked, a white check mark centred in
 * it.
 */
#include "AppCheckBox.h"

#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

AppCheckBox::AppCheckBox(int side, bool small, const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_side(side)
    , m_small(small)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    // sizeHint reads m_side, which the initializer list has already set.
    setFixedSize(sizeHint());
}

QSize AppCheckBox::sizeHint() const
{
    // One pixel of room on each side of the box: side 16 gives 18×18.
    return {m_side + 2, m_side + 2};
}

void AppCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel pen on whole pixels, so the outline stays sharp.
    const QRectF box = QRectF(1, 1, m_side, m_side).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool ticked = isChecked();
    painter.setPen(QPen(ticked ? Theme::blue() : (hasFocus() ? Theme::blue() : Theme::border()), 1));
    painter.setBrush(ticked ? Theme::blue() : Theme::background());
    painter.drawRoundedRect(box, 3, 3);
    if (ticked) {
        // The mark is offset by half its size from the box centre: 8 for a small box, 9 otherwise.
        const int mark = m_small ? 8 : 9;
        painter.drawPixmap(QPointF(box.center().x() - mark / 2.0, box.center().y() - mark / 2.0),
                           SymbolIcon::pixmap(QStringLiteral("checkmark"), Qt::white, mark, devicePixelRatioF()));
    }
}

#include "moc_AppCheckBox.cpp"
