/*
 * Paints the card's square check box from its checked, enabled and focus state; a click changes
 * nothing itself, since the owner sets the state.
 */
#include "CleanupCheckBox.h"

#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

CleanupCheckBox::CleanupCheckBox(int side, QWidget *parent)
    : QAbstractButton(parent)
    , m_side(side)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
}

QSize CleanupCheckBox::sizeHint() const
{
    return {m_side, m_side};
}

void CleanupCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    // The half-pixel inset keeps the 1-pixel border on whole pixels rather than blurred across
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    const QColor border = isChecked() ? Theme::orange() : (isEnabled() ? Theme::border() : Theme::divider());
    painter.fillPath(path, isChecked() ? Theme::orange() : Theme::background());
    // Focus turns the border blue, even over the amber edge of a checked box.
    painter.setPen(QPen(hasFocus() ? Theme::blue() : border, 1));
    painter.drawPath(path);
    if (isChecked()) {
        // A quarter of the side as inset: a side of 20 draws a 10-pixel check mark.
        const int inset = m_side / 4;
        SymbolIcon::icon(QStringLiteral("checkmark"), Qt::white).paint(&painter, rect().adjusted(inset, inset, -inset, -inset));
    }
}

#include "moc_CleanupCheckBox.cpp"
