/*
 * Draws the duplicate rows as cards and turns mouse and key input into signals about groups and
 * copies. A header is the top of a card with rounded top corners, and each copy row continues it,
 * the last one closing the card with rounded bottom corners. The layout helpers are static so
 * painting, hit testing and the clickable regions handed to the base view use the same rectangles.
 * Every signal carries group and file ids or a path taken from the model at the moment of input,
 * never a row number.
 */
#include "DuplicateListView.h"

#include "duplicates/DuplicateListModel.h"
#include "foundation/Color.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/ListKeys.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// Width set aside for the keep badge, so paths start at the same x whether the badge says KEEP or
// DELETE.
constexpr int BadgeFrame = 78;
// Fixed width for the date column, right-aligned, so sizes line up across rows.
constexpr int DateWidth = 70;

// Through the pixmap cache: a screen of rows draws a dozen symbols, and each icon would render anew.
void drawSymbol(QPainter *painter, const QString &name, const QColor &color, const QRect &rect)
{
    // The pixmap is asked for at the painter's device pixel ratio so the symbol stays sharp on
    // high-density screens.
    painter->drawPixmap(rect, SymbolIcon::pixmap(name, color, rect.width(), painter->device()->devicePixelRatioF()));
}

QString keepWord(bool keep)
{
    return keep ? QStringLiteral("KEEP") : QStringLiteral("DELETE");
}

bool isLastRow(const QModelIndex &index)
{
    // Only the list's last row is last here; it gets the bottom inset.
    return index.row() == index.model()->rowCount() - 1;
}

QRect cardFor(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The same card the view computes in cardOf, taken here from model data because a delegate has
    // no view pointer.
    return DuplicateListView::cardRect(option.rect, index.data(DuplicateListModel::IsHeaderRole).toBool(),
                                       index.data(DuplicateListModel::IsFirstGroupRole).toBool(), isLastRow(index));
}

class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The last row of the whole list is taller by Inset, which cardRect then leaves blank
        // below the card.
        const int tail = isLastRow(index) ? DuplicateListView::Inset : 0;
        if (index.data(DuplicateListModel::IsHeaderRole).toBool()) {
            const bool first = index.data(DuplicateListModel::IsFirstGroupRole).toBool();
            // A header's height is the gap above it, Inset for the first group and GroupGap for
            // the rest, plus the header itself; cardRect cuts that gap off the top, so the two
            // must agree.
            return {300, (first ? DuplicateListView::Inset : DuplicateListView::GroupGap) + DuplicateListView::HeaderHeight + tail};
        }
        // The width is only nominal; the list is one column as wide as the viewport.
        return {300, DuplicateListView::FileRowHeight + tail};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Save and restore keep the antialiasing, pen and font set here from leaking into other
        // rows.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = cardFor(option, index);
        if (index.data(DuplicateListModel::IsHeaderRole).toBool())
            paintHeader(painter, card, index);
        else
            paintFile(painter, option, card, index);
        painter->restore();
    }

private:
    static void paintHeader(QPainter *painter, const QRect &card, const QModelIndex &index)
    {
        QPainterPath path;
        // Half-pixel insets put the 1-pixel border on pixel centres so it draws crisp; the bottom
        // is left open because copy rows continue the card.
        const QRectF box = QRectF(card).adjusted(0.5, 0.5, -0.5, 0);
        path.moveTo(box.bottomLeft());
        path.lineTo(box.left(), box.top() + 8);
        // Each corner arc has radius 8, one quarter turn of a 16 by 16 box, drawn
        // counter-clockwise from the left side to the top.
        path.arcTo(QRectF(box.left(), box.top(), 16, 16), 180, -90);
        path.lineTo(box.right() - 8, box.top());
        path.arcTo(QRectF(box.right() - 16, box.top(), 16, 16), 90, -90);
        path.lineTo(box.bottomRight());
        painter->fillPath(path, Theme::surface());
        painter->setPen(QPen(Theme::border(), 1));
        painter->drawPath(path);
        // A 1-pixel divider across the card's bottom, inside the side borders, separates the
        // header from its first copy.
        painter->fillRect(QRect(card.left() + 1, card.bottom(), card.width() - 2, 1), Theme::divider());

        const int centre = card.center().y();
        int x = card.left() + 12;
        // The kind symbol is 16 pixels square, centred vertically and 12 pixels in from the card's
        // left edge.
        drawSymbol(painter, index.data(DuplicateListModel::KindSymbolRole).toString(), Theme::textMuted(), QRect(x, centre - 8, 16, 16));
        x += 16 + 10;

        const QString recoverable = index.data(DuplicateListModel::RecoverableRole).toString();
        // These rectangles come from the same helpers the regions use, so the drawn buttons are
        // the clickable ones.
        const QRect newest = DuplicateListView::newestRect(card, recoverable);
        const QRect oldest = DuplicateListView::oldestRect(card, recoverable);
        const QFont badgeFont = Theme::font(11, QFont::Medium);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(recoverable) + 16;
        // The badge's width here must match the width oldestRect assumes: text advance plus 16, 12
        // from the card's right edge.
        const QRect badge(card.right() - 12 - badgeWidth, centre - 10, badgeWidth, 20);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 8, 8);
        painter->fillPath(badgePath, Color::withAlpha(Theme::red(), 0.1));
        painter->setFont(badgeFont);
        painter->setPen(Theme::red());
        painter->drawText(badge, Qt::AlignCenter, recoverable);
        paintCommand(painter, newest, QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Newest"));
        paintCommand(painter, oldest, QStringLiteral("clock.fill"), QStringLiteral("Oldest"));

        // Title and subtitle get the space between the symbol and the Newest button, never less
        // than zero.
        const int textWidth = std::max(0, newest.left() - 10 - x);
        const QFont titleFont = Theme::font(13, QFont::Medium);
        const QFont subtitleFont = Theme::font(11);
        const QString title = DisplayName::of(index.data(DuplicateListModel::TitleRole).toString());
        painter->setFont(titleFont);
        painter->setPen(Theme::textPrimary());
        painter->drawText(QRect(x, centre - 17, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(titleFont).elidedText(title, Qt::ElideMiddle, textWidth));
        painter->setFont(subtitleFont);
        painter->setPen(Theme::textFaint());
        painter->drawText(QRect(x, centre + 3, textWidth, 15), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(subtitleFont).elidedText(index.data(DuplicateListModel::SubtitleRole).toString(),
                                                                Qt::ElideRight, textWidth));
    }

    static void paintCommand(QPainter *painter, const QRect &rect, const QString &symbol, const QString &title)
    {
        QPainterPath path;
        path.addRoundedRect(rect, 4, 4);
        painter->fillPath(path, Theme::raised());
        // The 10-pixel symbol sits 6 pixels in and the text starts 18 pixels in, which is where
        // the width formula in oldestRect and newestRect gets its 18.
        drawSymbol(painter, symbol, Theme::textMuted(), QRect(rect.left() + 6, rect.center().y() - 5, 10, 10));
        painter->setFont(Theme::font(10, QFont::Medium));
        painter->setPen(Theme::textMuted());
        painter->drawText(rect.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    }

    static void paintFile(QPainter *painter, const QStyleOptionViewItem &option, const QRect &card, const QModelIndex &index)
    {
        const bool keep = index.data(DuplicateListModel::KeepRole).toBool();
        const bool last = index.data(DuplicateListModel::IsLastInGroupRole).toBool();
        const QColor tone = keep ? Theme::green() : Theme::red();

        QPainterPath path;
        // Half-pixel insets on the sides, and on the bottom only for the last row, whose bottom
        // edge is part of the border.
        const QRectF box = QRectF(card).adjusted(0.5, 0, -0.5, last ? -0.5 : 0);
        if (last) {
            path.moveTo(box.topLeft());
            path.lineTo(box.left(), box.bottom() - 8);
            // Bottom corners round off with radius 8, turning clockwise from left side to bottom
            // and from bottom to right side.
            path.arcTo(QRectF(box.left(), box.bottom() - 16, 16, 16), 180, 90);
            path.lineTo(box.right() - 8, box.bottom());
            path.arcTo(QRectF(box.right() - 16, box.bottom() - 16, 16, 16), 270, 90);
            path.lineTo(box.topRight());
        } else {
            // A middle copy is a plain rectangle; its top joins the divider of the row above.
            path.addRect(box);
        }
        painter->fillPath(path, Theme::background());
        // A faint green or red wash over the background marks whether the copy is kept, and
        // selection adds a further 5 percent tint on top.
        painter->fillPath(path, Color::withAlpha(tone, 0.03));
        if (option.state & QStyle::State_Selected)
            painter->fillPath(path, Color::withAlpha(Theme::textPrimary(), 0.05));
        painter->setPen(QPen(Theme::border(), 1));
        if (last) {
            painter->drawPath(path);
        } else {
            // Only the sides are stroked, with a divider at the bottom, so stacked rows read as
            // one card.
            painter->drawLine(box.topLeft(), box.bottomLeft());
            painter->drawLine(box.topRight(), box.bottomRight());
            painter->fillRect(QRect(card.left() + 1, card.bottom(), card.width() - 2, 1), Theme::divider());
        }

        // Keep badge.
        const QRect badgeArea = DuplicateListView::badgeRect(card);
        const QString word = keepWord(keep);
        const QFont badgeFont = Theme::font(10, QFont::Bold);
        // The badge is as wide as its word, inside the fixed BadgeFrame area.
        const QRect badge = DuplicateListView::keepBadgeRect(card, keep);
        QPainterPath badgePath;
        badgePath.addRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter->fillPath(badgePath, Color::withAlpha(tone, 0.15));
        painter->setPen(QPen(Color::withAlpha(tone, 0.4), 1));
        painter->drawPath(badgePath);
        drawSymbol(painter, keep ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("trash.fill"), tone, QRect(badge.left() + 8, badge.center().y() - 5, 10, 10));
        painter->setFont(badgeFont);
        painter->setPen(tone);
        // Text begins 22 pixels in: 8 of padding, 10 of symbol and 4 of gap, the same sum
        // keepBadgeRect uses.
        painter->drawText(badge.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, word);

        // Reveal button, date, size.
        const QRect reveal = DuplicateListView::revealRect(card);
        QPainterPath revealPath;
        revealPath.addRoundedRect(reveal, 4, 4);
        painter->fillPath(revealPath, Theme::raised());
        drawSymbol(painter, QStringLiteral("folder"), Theme::textMuted(), reveal.adjusted(5, 5, -5, -5));
        const QFont smallFont = Theme::font(10);
        painter->setFont(smallFont);
        painter->setPen(Theme::textFaint());
        // Right to left: reveal button, 10-pixel gap, date column, 10-pixel gap, size text.
        const QRect date(reveal.left() - 10 - DateWidth, card.top(), DateWidth, card.height());
        painter->drawText(date, Qt::AlignRight | Qt::AlignVCenter,
                          DuplicateListModel::dateText(index.data(DuplicateListModel::ModifiedRole).toDateTime()));
        const QString size = formatBytes(index.data(DuplicateListModel::SizeRole).toLongLong());
        const int sizeWidth = QFontMetrics(smallFont).horizontalAdvance(size);
        const QRect sizeRect(date.left() - 10 - sizeWidth, card.top(), sizeWidth, card.height());
        painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);

        // The path as plain text: "&" and undecodable bytes show as they are, line breaks as marks. A copy outside
        // the scan folders says so at the path's end.
        const int x = badgeArea.left() + BadgeFrame + 10;
        int pathEnd = sizeRect.left() - 10;
        if (index.data(DuplicateListModel::OutsideRole).toBool()) {
            const QString note = QString(DuplicateListModel::OutsideText);
            const int noteWidth = QFontMetrics(smallFont).horizontalAdvance(note);
            // The note takes its width plus a gap from the path's space and is drawn in that freed
            // strip.
            pathEnd -= noteWidth + 10;
            painter->setFont(smallFont);
            painter->setPen(Theme::orange());
            painter->drawText(QRect(pathEnd + 10, card.top(), noteWidth, card.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, note);
        }
        // Zero width when the row is too narrow for the path; the elided text is then empty.
        const int width = std::max(0, pathEnd - x);
        const QString text = DisplayName::of(index.data(DuplicateListModel::PathRole).toString());
        const QFont mono = Theme::monoFont11();
        painter->setFont(mono);
        painter->setPen(Theme::textSecondary());
        painter->drawText(QRect(x, card.top(), width, card.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(mono).elidedText(text, Qt::ElideMiddle, width));
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionViewItem mark = option;
            mark.rect = card.adjusted(1, 1, -1, -1);
            // The mark is drawn inside the card's border; the last row passes 6 and others 0,
            // matching which rows have rounded bottom corners.
            ListKeys::paintCurrentMark(painter, mark, last ? 6 : 0);
        }
    }
};

} // namespace

DuplicateListView::DuplicateListView(DuplicateListModel *model, QWidget *parent)
    : RegionListView(parent)
    , m_model(model)
{
    setModel(model);
    setItemDelegate(new RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows differ in height, headers taller than copies, so scrolling goes by pixel rather than by
    // item.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Only copies can be current, since headers are not selectable and the key and mouse handlers
    // skip them.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Duplicate groups"));
    // The list's background matches the theme behind the cards, so the insets and gaps around them
    // blend in.
    setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }").arg(Theme::background().name()));
    ScrollBarStyle::apply(this);
}

QRect DuplicateListView::cardRect(const QRect &rowRect, bool header, bool firstGroup, bool lastRow)
{
    // Only a header has space above its card: Inset for the first group, GroupGap between groups.
    const int top = header ? (firstGroup ? Inset : GroupGap) : 0;
    // Inset on both sides, and at the bottom of the list's last row, mirrors the delegate's
    // sizeHint.
    return rowRect.adjusted(Inset, top, -Inset, lastRow ? -Inset : 0);
}

QRect DuplicateListView::badgeRect(const QRect &card)
{
    // A box BadgeFrame wide and 20 high, 12 pixels in and centred vertically.
    return {card.left() + 12, card.center().y() - 10, BadgeFrame, 20};
}

QRect DuplicateListView::keepBadgeRect(const QRect &card, bool keep)
{
    const QRect area = badgeRect(card);
    const int word = QFontMetrics(Theme::font(10, QFont::Bold)).horizontalAdvance(keepWord(keep));
    // Padding 8, symbol 10, gap 4, word, padding 8; paintFile draws with the same offsets.
    return {area.left(), area.top(), 8 + 10 + 4 + word + 8, area.height()};
}

QString DuplicateListView::keepBadgeHelp(bool keep)
{
    return keep ? QStringLiteral("Click to mark this copy for deletion") : QStringLiteral("Click to keep this copy");
}

QRect DuplicateListView::revealRect(const QRect &card)
{
    // A 22-pixel square 12 pixels from the card's right edge.
    return {card.right() - 12 - 22, card.center().y() - 11, 22, 22};
}

QRect DuplicateListView::oldestRect(const QRect &card, const QString &recoverable)
{
    const int badgeWidth = QFontMetrics(Theme::font(11, QFont::Medium)).horizontalAdvance(recoverable) + 16;
    const int width = 18 + QFontMetrics(Theme::font(10, QFont::Medium)).horizontalAdvance(QStringLiteral("Oldest")) + 6;
    // Laid out right to left: the recoverable badge is 12 from the edge and Oldest sits 10 to its
    // left; the badge width must match paintHeader's.
    return {card.right() - 12 - badgeWidth - 10 - width, card.center().y() - 10, width, 20};
}

QRect DuplicateListView::newestRect(const QRect &card, const QString &recoverable)
{
    const QRect oldest = oldestRect(card, recoverable);
    const int width = 18 + QFontMetrics(Theme::font(10, QFont::Medium)).horizontalAdvance(QStringLiteral("Newest")) + 6;
    // Newest sits 4 pixels left of Oldest, at the same height.
    return {oldest.left() - 4 - width, oldest.top(), width, oldest.height()};
}

QRect DuplicateListView::cardOf(const QModelIndex &index) const
{
    // Uses the view's own visual rect; cardFor builds the same rectangle for the delegate.
    return cardRect(visualRect(index), m_model->isHeader(index.row()),
                    index.data(DuplicateListModel::IsFirstGroupRole).toBool(), index.row() == m_model->rowCount() - 1);
}

void DuplicateListView::selectFile(const QUuid &groupId, const QUuid &fileId)
{
    const int row = m_model->rowOf(groupId, fileId);
    // A copy no longer in the model leaves the current row as it is.
    if (row >= 0)
        setCurrentIndex(m_model->index(row));
}

void DuplicateListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only sets the current row, and only for copies; the base handler is not called, so no
    // selection or drag starts and toggling waits for the release.
    if (index.isValid() && !m_model->isHeader(index.row()))
        setCurrentIndex(index);
    // Accepted even on a header or empty space, so the press goes no further.
    event->accept();
}

void DuplicateListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each click of a double click already toggled once; nothing more.
    event->accept();
}

// Acts on release: the left button, inside the card rather than its gaps, then a region if one is
// hit, else the copy's keep mark flips.
void DuplicateListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // A click in the inset or in the gap above a header does nothing.
    if (!cardOf(index).contains(point))
        return;
    const int region = regionAt(index, point);
    if (region >= 0) {
        pressRegion(index, region);
        return;
    }
    const DuplicateFileEntry *file = m_model->fileAt(index.row());
    // Headers have no file, so a click on a header outside its buttons is ignored.
    if (file)
        Q_EMIT toggleRequested(m_model->groupIdAt(index.row()), file->id);
}

QList<RegionListView::Region> DuplicateListView::regions(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QRect card = cardOf(index);
    if (m_model->isHeader(index.row())) {
        const QString recoverable = index.data(DuplicateListModel::RecoverableRole).toString();
        // The order sets the region indexes pressRegion reads: 0 is Newest, 1 is Oldest.
        return {{newestRect(card, recoverable), QStringLiteral("Newest"), {}},
                {oldestRect(card, recoverable), QStringLiteral("Oldest"), {}}};
    }
    const DuplicateFileEntry *file = m_model->fileAt(index.row());
    if (!file)
        return {};
    const QString help = keepBadgeHelp(file->keep);
    const QString reveal = QStringLiteral("Reveal in ") + PlatformText::fileManagerName();
    // For a copy, region 0 is the keep badge and 1 the reveal button; a stale row gives no
    // regions.
    return {{keepBadgeRect(card, file->keep), help, help}, {revealRect(card), reveal, reveal}};
}

void DuplicateListView::pressRegion(const QModelIndex &index, int region)
{
    const int row = index.row();
    const QUuid groupId = m_model->groupIdAt(row);
    if (m_model->isHeader(row)) {
        // Header regions ask for a keep-newest or keep-oldest choice for the whole group by its
        // id.
        if (region == 0)
            Q_EMIT keepNewestRequested(groupId);
        else if (region == 1)
            Q_EMIT keepOldestRequested(groupId);
        return;
    }
    // Looked up again through the model, so a row that went stale since the regions were built
    // emits nothing.
    const DuplicateFileEntry *file = m_model->fileAt(row);
    if (!file)
        return;
    if (region == 0)
        Q_EMIT toggleRequested(groupId, file->id);
    else if (region == 1)
        Q_EMIT revealRequested(file->path);
}

void DuplicateListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    const DuplicateFileEntry *file = index.isValid() ? m_model->fileAt(index.row()) : nullptr;
    // Preview and ToggleCurrent both flip the current copy's mark; Open and Menu also act only on
    // a copy and stop the key there.
    switch (ListKeys::command(event)) {
    case ListKeys::Command::Preview:
    case ListKeys::Command::ToggleCurrent:
        if (file)
            Q_EMIT toggleRequested(m_model->groupIdAt(index.row()), file->id);
        return;
    case ListKeys::Command::Open:
        if (file)
            Q_EMIT openRequested(file->path);
        return;
    case ListKeys::Command::Menu:
        if (file) {
            QMenu *menu = makeContextMenu(index.row(), this);
            // The menu opens at the position ListKeys gives for the current row, since a key press
            // has no pointer position.
            menu->popup(viewport()->mapToGlobal(ListKeys::menuPosition(this, index)));
        }
        return;
    default:
        break;
    }
    // Keys ListKeys does not claim go to the base, which calls moveCursor for navigation.
    QListView::keyPressEvent(event);
}

QModelIndex DuplicateListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int target = current;
    int step = 1;
    // At least one row, else one less than the number of copy rows the viewport holds, so one row
    // of context stays on screen.
    const int page = std::max(1, viewport()->height() / FileRowHeight - 1);
    switch (action) {
    case MoveUp:
    case MovePrevious:
        // With no current row, Up and Previous start from row 0, a header, and then step backward
        // off the list.
        target = current < 0 ? 0 : current - 1;
        step = -1;
        break;
    case MoveDown:
    case MoveNext:
        target = current + 1;
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = rows - 1;
        step = -1;
        break;
    case MovePageUp:
        target = std::max(0, current - page);
        step = -1;
        break;
    case MovePageDown:
        target = std::min(rows - 1, current + page);
        break;
    default:
        return QListView::moveCursor(action, modifiers);
    }
    // The clamp keeps Down at the last row from running past the end; the loop below then steps
    // over headers in the direction of travel.
    target = std::clamp(target, 0, rows - 1);
    while (target >= 0 && target < rows && m_model->isHeader(target))
        target += step;
    if (target < 0 || target >= rows) {
        // Nothing further that way: Page Up and Home settle on the first copy, the others stay.
        target = step < 0 ? m_model->firstFileRow() : current;
    }
    return target >= 0 ? m_model->index(target) : QModelIndex();
}

void DuplicateListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Headers and empty space get no menu.
    if (!index.isValid() || m_model->isHeader(index.row()))
        return;
    // The clicked copy becomes current before the menu opens, so the highlight shows which copy
    // the menu acts on.
    setCurrentIndex(index);
    QMenu *menu = makeContextMenu(index.row(), this);
    menu->popup(event->globalPos());
}

QMenu *DuplicateListView::makeContextMenu(int row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The popup is not kept anywhere; it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const DuplicateFileEntry *file = m_model->fileAt(row);
    if (!file)
        return menu;
    const QUuid groupId = m_model->groupIdAt(row);
    const QUuid fileId = file->id;
    // Ids and path are copied now, so each action emits what the row showed when the menu opened
    // even if the groups change meanwhile.
    const QString path = file->path;
    // Each action names the view as its context, so no action fires after the view is gone.
    menu->addAction(QStringLiteral("Open"), this, [this, path] { Q_EMIT openRequested(path); });
    menu->addAction(QStringLiteral("Quick Look"), this, [this, path] { Q_EMIT quickLookRequested(path); });
    menu->addAction(QStringLiteral("Reveal in File Manager"), this, [this, path] { Q_EMIT revealRequested(path); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, path] { Q_EMIT copyRequested(path); });
    menu->addSeparator();
    // The label follows the copy's current mark; the action sends the same toggle as a click.
    menu->addAction(file->keep ? QStringLiteral("Mark for Deletion") : QStringLiteral("Keep This One"), this,
                    [this, groupId, fileId] { Q_EMIT toggleRequested(groupId, fileId); });
    menu->addAction(QStringLiteral("Keep Only This (mark others for deletion)"), this,
                    [this, groupId, fileId] { Q_EMIT keepOnlyRequested(groupId, fileId); });
    return menu;
}

#include "moc_DuplicateListView.cpp"
