/*
 * Draws the Search box's action button as a rounded blue or red pill with a centred white label,
 * switched between "Search" and "Cancel" by setSearching. sizeHint measures both labels, so the
 * button keeps one width in either state, and paintEvent reads m_searching and isDown on every
 * paint.
 */
#include "SearchButton.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"

#include <QPainter>

namespace {

constexpr int PadX = 14;
constexpr int PadY = 6;

} // namespace

SearchButton::SearchButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("Search"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SearchButton::setSearching(bool searching)
{
    // An unchanged state returns early, so repeated calls neither reset the text nor repaint.
    if (m_searching == searching)
        return;
    m_searching = searching;
    setText(searching ? QStringLiteral("Cancel") : QStringLiteral("Search"));
    // The accessible name follows the visible label, so a screen reader announces Cancel while a
    // search runs.
    setAccessibleName(text());
    update();
}

QFont SearchButton::labelFont() const
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize SearchButton::sizeHint() const
{
    // Wide enough for either label, so the field does not jump when a search starts.
    const QFontMetrics metrics(labelFont());
    const int label = qMax(metrics.horizontalAdvance(QStringLiteral("Search")),
                           metrics.horizontalAdvance(QStringLiteral("Cancel")));
    // With labels 40 and 42 pixels wide, the hint is 42 + 2 × 14 = 70 pixels wide.
    return {label + 2 * PadX, metrics.height() + 2 * PadY};
}

void SearchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_searching ? Theme::red() : Theme::blue();
    // A pressed button divides the fill's brightness by 1.15.
    if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
    FocusRing::paint(painter, this, 6, Qt::white);
}

#include "moc_SearchButton.cpp"
