/*
 * Paints the column titles on a surface-coloured strip with a 1-pixel bottom border. Each title
 * goes in the cell that a SearchRowLayout gives for the header's width. Narrowing that layout by
 * the trailing inset keeps the titles over rows that the list's scroll bar has narrowed.
 */
#include "SearchResultsHeader.h"

#include "browser/SearchRowLayout.h"
#include "foundation/Theme.h"

#include <QPainter>

namespace {

constexpr int PadY = 6;

} // namespace

SearchResultsHeader::SearchResultsHeader(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SearchResultsHeader::setTrailingInset(int inset)
{
    if (m_trailingInset == inset)
        return;
    m_trailingInset = inset;
    update();
}

QFont SearchResultsHeader::titleFont() const
{
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QSize SearchResultsHeader::sizeHint() const
{
    // 400 is only a preferred width. The fixed height is the font height plus 6 pixels above and
    // below, plus 1 for the border.
    return {400, QFontMetrics(titleFont()).height() + 2 * PadY + 1};
}

void SearchResultsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::border());

    // The layout leaves out the border row and the trailing inset: at width 800 with a 12-pixel
    // inset, the cells are laid out over 788 pixels.
    const SearchRowLayout layout(QRect(0, 0, width() - m_trailingInset, height() - 1));
    painter.setFont(titleFont());
    painter.setPen(Theme::textFaint());
    const auto title = [&painter](const QRect &cell, const char *text, Qt::Alignment alignment) {
        painter.drawText(cell, alignment | Qt::AlignVCenter, QString::fromLatin1(text));
    };
    title(layout.name, "NAME", Qt::AlignLeft);
    title(layout.path, "PATH", Qt::AlignLeft);
    title(layout.size, "SIZE", Qt::AlignRight);
    title(layout.modified, "MODIFIED", Qt::AlignRight);
}

#include "moc_SearchResultsHeader.cpp"
