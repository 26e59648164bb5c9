/*
 * Shows a category's previewed files as painted rows and turns clicks, keys and the context menu
 * into signals carrying a path: toggle, open, reveal and copy. FileRowDelegate draws each row from
 * the model's roles, and revealRect places the reveal icon both for painting and for the click
 * region, so the two stay in step. The view grows to the height of all its rows and keeps no
 * scroll bars. It changes no choice itself; whoever handles the signals acts and then gives the
 * model new contents.
 */
#include "CleanupFileListView.h"

#include "cleanup/CleanupFileListModel.h"
#include "cleanup/CleanupTexts.h"
#include "cleanup/CleanupWidgets.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// Margin at both ends of each row, shared by the delegate and revealRect.
constexpr int Padding = 14;

class FileRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row is RowHeight tall; the width is only a hint, since the list gives each row its own
    // width.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {200, CleanupFileListView::RowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect rect = option.rect;
        const bool chosen = index.data(CleanupFileListModel::ChosenRole).toBool();
        // A chosen row gets a faint amber wash and the focused row a faint text-coloured one, and
        // both can stack.
        if (chosen)
            painter->fillRect(rect, CleanupWidgets::withAlpha(Theme::orange(), 0.06));
        if (option.state & QStyle::State_HasFocus)
            painter->fillRect(rect, CleanupWidgets::withAlpha(Theme::textPrimary(), 0.05));

        // Left to right from the padding: a 16-pixel box, an 8 gap, a 10-pixel file icon, an 8
        // gap, so the text starts 56 pixels in.
        int x = rect.left() + Padding;
        const QRectF box(x, rect.center().y() - 7.5, 16, 16);
        QPainterPath boxPath;
        boxPath.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->fillPath(boxPath, chosen ? Theme::orange() : Theme::background());
        painter->setPen(QPen(chosen ? Theme::orange() : Theme::border(), 1));
        painter->drawPath(boxPath);
        if (chosen)
            SymbolIcon::icon(QStringLiteral("checkmark"), Qt::white).paint(painter, box.adjusted(3, 3, -3, -3).toRect());
        x += 16 + 8;
        SymbolIcon::icon(QStringLiteral("doc"), Theme::textFaint()).paint(painter, QRect(x, rect.center().y() - 5, 10, 10));
        x += 10 + 8;

        // The right side is laid out inward from the reveal icon: the size ends 8 pixels before
        // it, and the text area ends 8 pixels before the size.
        const QRect reveal = CleanupFileListView::revealRect(rect);
        const QString size = formatBytes(index.data(CleanupFileListModel::SizeRole).toLongLong());
        const QFont sizeFont = Theme::font(11, QFont::Medium);
        const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
        const int sizeLeft = reveal.left() - 8 - sizeWidth;
        painter->setFont(sizeFont);
        painter->setPen(Theme::textMuted());
        painter->drawText(QRect(sizeLeft, rect.top(), sizeWidth, rect.height()), Qt::AlignVCenter | Qt::AlignRight, size);
        SymbolIcon::icon(QStringLiteral("arrow.up.right.square"), Theme::blue()).paint(painter, reveal.adjusted(3, 3, -3, -3));

        // Names are drawn as plain text: "&" and undecodable bytes show as they are, line breaks as marks.
        const int textWidth = std::max(0, sizeLeft - 8 - x);
        const QFont nameFont = Theme::font(11);
        const QFont pathFont = Theme::monoFont10();
        // Name on the upper line and path on the lower, each elided in the middle so both ends
        // stay readable.
        const QString name = DisplayName::of(index.data(Qt::DisplayRole).toString());
        const QString path = DisplayName::of(index.data(CleanupFileListModel::PathRole).toString());
        painter->setFont(nameFont);
        painter->setPen(Theme::textPrimary());
        painter->drawText(QRect(x, rect.top() + 5, textWidth, 15), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(nameFont).elidedText(name, Qt::ElideMiddle, textWidth));
        painter->setFont(pathFont);
        painter->setPen(Theme::textFaint());
        painter->drawText(QRect(x, rect.top() + 20, textWidth, 13), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(pathFont).elidedText(path, Qt::ElideMiddle, textWidth));
        painter->restore();
    }
};

} // namespace

CleanupFileListView::CleanupFileListView(CleanupFileListModel *model, QWidget *parent)
    : RegionListView(parent)
    , m_model(model)
{
    setModel(model);
    setItemDelegate(new FileRowDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Files"));
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // Refits on each reset, since the shown count changes only through a reset; the height always
    // equals all rows, so the view itself never scrolls.
    const auto fit = [this] { setFixedHeight(m_model->rowCount() * RowHeight); };
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    fit();
}

QSize CleanupFileListView::sizeHint() const
{
    return {400, m_model->rowCount() * RowHeight};
}

QRect CleanupFileListView::revealRect(const QRect &rowRect)
{
    // A 17-pixel square ending Padding before the row's right edge, centred vertically.
    return {rowRect.right() - Padding - 17, rowRect.center().y() - 8, 17, 17};
}

void CleanupFileListView::mousePressEvent(QMouseEvent *event)
{
    // A press only moves the current row and skips the base press handling; the action waits for
    // the release.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        setCurrentIndex(index);
    event->accept();
}

void CleanupFileListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left-button release on a row acts: on the reveal icon it reveals, anywhere else on
    // the row it toggles the choice.
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const int region = regionAt(index, event->position().toPoint());
    if (region >= 0)
        pressRegion(index, region);
    else
        Q_EMIT toggleRequested(m_model->pathAt(index.row()));
}

QList<RegionListView::Region> CleanupFileListView::regions(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    // One region per row, region 0: the reveal icon, labelled with the reveal text.
    return {{revealRect(visualRect(index)), CleanupTexts::revealLabel(), CleanupTexts::revealLabel()}};
}

void CleanupFileListView::pressRegion(const QModelIndex &index, int region)
{
    if (region == 0)
        Q_EMIT revealRequested(m_model->pathAt(index.row()));
}

void CleanupFileListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        const QString path = m_model->pathAt(index.row());
        switch (event->key()) {
        // Space toggles, Return or Enter opens, and the Menu key opens the row's menu at its
        // centre; without a current row every key goes to QListView.
        case Qt::Key_Space:
            Q_EMIT toggleRequested(path);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT openRequested(path);
            return;
        case Qt::Key_Menu: {
            QMenu *menu = makeContextMenu(index.row(), this);
            menu->popup(viewport()->mapToGlobal(visualRect(index).center()));
            return;
        }
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

QModelIndex CleanupFileListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MovePageUp && action != MovePageDown)
        return RegionListView::moveCursor(action, modifiers);
    const int rows = m_model->rowCount();
    if (rows == 0)
        return {};
    // A page is the rows now visible less one, and at least one: with 8 rows visible it moves 7,
    // clamped to the first and last row.
    const int page = std::max(1, visibleRegion().boundingRect().height() / RowHeight - 1);
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    const int target = action == MovePageUp ? std::max(0, current - page) : std::min(rows - 1, current + page);
    return m_model->index(target, 0);
}

void CleanupFileListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Right-clicks off the rows show no menu; on a row, that row becomes current before the menu
    // opens.
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    QMenu *menu = makeContextMenu(index.row(), this);
    menu->popup(event->globalPos());
}

QMenu *CleanupFileListView::makeContextMenu(int row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Deleted once it closes, so each popup is a fresh menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The path is captured by value, so an action acts on the row as it was when the menu opened.
    const QString path = m_model->pathAt(row);
    menu->addAction(QStringLiteral("Open"), this, [this, path] { Q_EMIT openRequested(path); });
    menu->addAction(CleanupTexts::revealLabel(), this, [this, path] { Q_EMIT revealRequested(path); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, path] { Q_EMIT copyRequested(path); });
    menu->addSeparator();
    // The label of the last item follows the row's choice at the moment the menu is built.
    menu->addAction(m_model->isChosen(row) ? QStringLiteral("Exclude from Cleanup") : QStringLiteral("Include in Cleanup"),
                    this, [this, path] { Q_EMIT toggleRequested(path); });
    return menu;
}

#include "moc_CleanupFileListView.cpp"
