/*
 * Paints each file row from the roles of OrganizerFileListModel, and gives the view the check box
 * and reveal rectangles so clicks are tested against the very geometry painted. From the left come
 * check box, type symbol, and the name over its path; from the right the reveal button, then the
 * size to its left; the text gets whatever lies between. Every row is RowHeight tall whatever it
 * shows, which lets the list view take its height as rows times RowHeight.
 */
#include "OrganizerFileDelegate.h"

#include "foundation/DisplayName.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "organizer/OrganizerFileListModel.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

namespace {

constexpr int Padding = 12;
constexpr int Gap = 10;
constexpr int CheckSize = 16;
constexpr int IconFrame = 16;
constexpr int RevealSize = 18;

} // namespace

OrganizerFileDelegate::OrganizerFileDelegate(const QColor &ruleColor, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_ruleColor(ruleColor)
{ }

QSize OrganizerFileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The same height for every index: the view sets uniform item sizes and fits its height to the
    // row count times RowHeight, so a height varying here would break both.
    return {option.rect.width(), RowHeight};
}

QRect OrganizerFileDelegate::checkBoxRect(const QRect &row)
{
    // Centred on the row, one pixel lower: for a row from top 0 and 40 high, center().y() is 19,
    // so the box spans 12 to 27.
    return {row.left() + Padding, row.center().y() - CheckSize / 2 + 1, CheckSize, CheckSize};
}

QRect OrganizerFileDelegate::revealRect(const QRect &row)
{
    // QRect::right() is left + width − 1, hence the + 1: for a row 300 wide the button spans 270
    // to 287, Padding pixels from the edge.
    return {row.right() - Padding - RevealSize + 1, row.center().y() - RevealSize / 2 + 1, RevealSize, RevealSize};
}

void OrganizerFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    const bool included = index.data(OrganizerFileListModel::IncludedRole).toBool();
    // Symbols are rendered at the painted device's pixel ratio, so they stay sharp on high-density
    // screens.
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Opacity, font and pen are changed below; without save and restore they would carry into the
    // next row painted with this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (index.row() % 2 == 1) {
        QColor stripe = Theme::divider();
        stripe.setAlphaF(0.2);
        painter->fillRect(row, stripe);
    }
    // The keyboard mark is laid over the stripe, so the current row is visible on odd rows too.
    if (ListKeys::showsKeyboardMark(option)) {
        QColor active = Theme::blue();
        active.setAlphaF(0.12);
        painter->fillRect(row, active);
    }

    // Inset by half a pixel so the 1 px border falls on whole pixels.
    const QRectF box = QRectF(checkBoxRect(row)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(included ? m_ruleColor : Theme::border(), 1));
    painter->setBrush(included ? m_ruleColor : Theme::background());
    painter->drawRoundedRect(box, 3, 3);
    if (included) {
        const QPixmap check = SymbolIcon::pixmap(QStringLiteral("checkmark"), Qt::white, 10, dpr);
        // The 10 px check is drawn 5 px up and left of the box's centre, so it sits centred.
        painter->drawPixmap(QPointF(box.center().x() - 5, box.center().y() - 5), check);
    }

    int x = row.left() + Padding + CheckSize + Gap;
    // An excluded row fades its symbol to 0.4 and its text to 0.5; the reveal button and the size
    // are drawn at full opacity either way.
    painter->setOpacity(included ? 1.0 : 0.4);
    const QPixmap icon
        = SymbolIcon::pixmap(index.data(OrganizerFileListModel::SymbolRole).toString(), Theme::textMuted(), 12, dpr);
    // The 12 px symbol is centred in its 16 px frame: (16 − 12) / 2 = 2 px in.
    painter->drawPixmap(QPointF(x + (IconFrame - 12) / 2.0, row.center().y() - 5.5), icon);
    x += IconFrame + Gap;

    const QRect reveal = revealRect(row);
    painter->setOpacity(1.0);
    painter->drawPixmap(QPointF(reveal.center().x() - 5 + 0.5, reveal.center().y() - 5 + 0.5),
                        SymbolIcon::pixmap(QStringLiteral("folder"), Theme::textMuted(), 10, dpr));

    const QString sizeText = index.data(OrganizerFileListModel::SizeTextRole).toString();
    const QFont sizeFontValue = Theme::monoFont10();
    const int sizeWidth = QFontMetrics(sizeFontValue).horizontalAdvance(sizeText);
    // The size is measured first, so it ends exactly Gap pixels before the reveal button and the
    // text's width can be derived from where it starts.
    const int sizeX = reveal.left() - Gap - sizeWidth;
    painter->setFont(sizeFontValue);
    painter->setPen(Theme::textFaint());
    painter->drawText(QRect(sizeX, row.top(), sizeWidth + 1, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                      sizeText);

    // Clamped at 0: in a row too narrow, name and path are elided to nothing rather than given a
    // negative width.
    const int nameWidth = std::max(0, sizeX - Gap - x);
    painter->setOpacity(included ? 1.0 : 0.5);
    QFont nameFont = Theme::font(12);
    nameFont.setStrikeOut(!included);
    const QFontMetrics nameMetrics(nameFont);
    const QFont pathFont = Theme::monoFont10();
    const QFontMetrics pathMetrics(pathFont);
    // Name and path are stacked one pixel apart, and the pair is centred vertically in the row.
    const int blockHeight = nameMetrics.height() + 1 + pathMetrics.height();
    const int top = row.top() + (row.height() - blockHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(Theme::textPrimary());
    // Each on its one line: a line break in a name is drawn as a mark, never as a second line.
    const QString name = DisplayName::of(index.data(Qt::DisplayRole).toString());
    const QString path = DisplayName::of(index.data(OrganizerFileListModel::PathRole).toString());
    painter->drawText(QRect(x, top, nameWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameMetrics.elidedText(name, Qt::ElideMiddle, nameWidth));
    painter->setFont(pathFont);
    painter->setPen(Theme::textFaint());
    painter->drawText(QRect(x, top + nameMetrics.height() + 1, nameWidth, pathMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      pathMetrics.elidedText(path, Qt::ElideMiddle, nameWidth));
    painter->restore();
}

#include "moc_OrganizerFileDelegate.cpp"
