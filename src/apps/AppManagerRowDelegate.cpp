/*
 * Paints the rows of both App Manager lists and answers their tooltips. A full row draws its parts
 * left to right on fixed offsets from the row's left edge: check circle, icon, then the texts. The
 * size is drawn first against the trailing edge, and the name, badge and meta line are fitted into
 * the room left before it. Compact rows, for installed apps only, swap in a smaller layout with a
 * remove button at the trailing edge. badgeRect is static so helpEvent can find a ghost badge by
 * the same measurements that paint starts from.
 */
#include "AppManagerRowDelegate.h"

#include "apps/AppManagerListModel.h"
#include "apps/AppService.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// With CheckAreaWidth 36, icons start at x 40 and texts at 40 + 40 + 12 = 92 from the row's left
// edge.
constexpr int IconSide = 40;
constexpr int IconLeft = AppManagerRowDelegate::CheckAreaWidth + 4;
constexpr int TextLeft = IconLeft + IconSide + 12;
constexpr int Trailing = 16;
constexpr int BadgeGap = 6;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QFont badgeFont()
{
    QFont font = Theme::font(9, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

} // namespace

AppManagerRowDelegate::AppManagerRowDelegate(const AppService &service, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_service(service)
{ }

// A likeness outranks an unknown owner: a ghost with both flags set gets LooksInstalled.
AppManagerRowDelegate::GhostBadge AppManagerRowDelegate::badgeOf(const GhostApp &ghost)
{
    // A likeness is a fact about the group; an unreadable place only leaves the question open.
    if (ghost.looksInstalled)
        return GhostBadge::LooksInstalled;
    // Orphan is the remaining case, when neither flag is set.
    return ghost.ownerUnknown ? GhostBadge::OwnerUnknown : GhostBadge::Orphan;
}

QString AppManagerRowDelegate::ghostBadgeText(GhostBadge badge)
{
    // The Orphan case leaves the switch and falls to the final return, which also answers any
    // value outside the three.
    switch (badge) {
    case GhostBadge::LooksInstalled:
        return QStringLiteral("LOOKS INSTALLED");
    case GhostBadge::OwnerUnknown:
        return QStringLiteral("OWNER UNKNOWN");
    case GhostBadge::Orphan:
        break;
    }
    return QStringLiteral("ORPHAN");
}

QString AppManagerRowDelegate::ghostBadgeHelp(GhostBadge badge)
{
    switch (badge) {
    case GhostBadge::LooksInstalled:
        return QStringLiteral("This name or bundle ID matches an app you actually have installed. Removing these "
                              "files will likely break that app \u2014 review carefully.");
    case GhostBadge::OwnerUnknown:
        return QStringLiteral("A place that may hold installed apps can't be read now (the line above the list says "
                              "which), so whether an app still uses these files can't be checked. Tick only what you "
                              "know can go.");
    case GhostBadge::Orphan:
        break;
    }
    return QStringLiteral("No installed app matches this name or bundle ID \u2014 these files appear to be genuine "
                          "leftovers from a previous install.");
}

// Recomputes the badge's unmoved place from the row width alone. For a 600 px row, available is
// 600 - 92 - 16 - 90 = 402, so the name is capped at max(40, 292) = 292 px. A 100 px name gives
// nameWidth 102 and a badge at x 92 + 102 + 6 = 200.
QRect AppManagerRowDelegate::badgeRect(const QRect &row, const QString &name, GhostBadge badge)
{
    const QFontMetrics nameMetrics(Theme::font(13, QFont::Medium));
    const int available = row.width() - TextLeft - Trailing - 90;
    const int nameWidth = qMin(nameMetrics.horizontalAdvance(DisplayName::of(name)) + 2, qMax(40, available - 110));
    // Padding around the text: 6 before the symbol, room for the 9 px symbol, and a few px after
    // the text.
    const int width = QFontMetrics(badgeFont()).horizontalAdvance(ghostBadgeText(badge)) + 12 + 12 + 2;
    // Top 12 and height 16 line the badge up with the name line, which paint draws at top + 10
    // with height 19.
    return {row.left() + TextLeft + nameWidth + BadgeGap, row.top() + 12, width, 16};
}

void AppManagerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // Rows of any other model paint nothing, and paintCompact relies on this check having passed.
    const auto *model = qobject_cast<const AppManagerListModel *>(index.model());
    if (!model)
        return;
    if (m_compact) {
        paintCompact(painter, option, index);
        return;
    }
    const QRect row = option.rect;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const RealInstalledApp *app = model->appAt(index.row());
    const GhostApp *ghost = model->ghostAt(index.row());
    // A row that is neither an app nor a ghost paints nothing, not even its background.
    if (!app && !ghost)
        return;
    const QColor accent = app ? Theme::blue() : Theme::orange();
    const bool checked = app ? app->selected : ghost->selected;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(AppManagerListModel::ShownRole).toBool())
        painter->fillRect(row, withAlpha(accent, 0.08));

    // Sits within the first CheckAreaWidth px, where the list view takes a click as a tick.
    const QRect check(row.left() + 12, row.center().y() - 8, 16, 16);
    painter->drawPixmap(check.topLeft(),
                        SymbolIcon::pixmap(checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                           checked ? accent : Theme::textFaint(), 16, ratio));

    const QRect icon(row.left() + IconLeft, row.center().y() - IconSide / 2, IconSide, IconSide);
    QPainterPath iconShape;
    iconShape.addRoundedRect(QRectF(icon), 10, 10);
    if (app) {
        const QPixmap image = model->iconFor(*app, IconSide, ratio);
        if (!image.isNull()) {
            painter->save();
            painter->setClipPath(iconShape);
            painter->drawPixmap(icon, image);
            painter->restore();
        } else {
            QLinearGradient gradient(icon.topLeft(), icon.bottomRight());
            gradient.setColorAt(0, Theme::raised());
            gradient.setColorAt(1, Theme::hover());
            painter->fillPath(iconShape, gradient);
            // Subtracting half of the 16 px glyph centres it on the icon tile.
            painter->drawPixmap(icon.center() - QPoint(8, 8),
                                SymbolIcon::pixmap(QStringLiteral("app.fill"), Theme::textMuted(), 17, ratio));
        }
    } else {
        painter->fillPath(iconShape, withAlpha(Theme::orange(), 0.10));
        painter->drawPixmap(icon.center() - QPoint(8, 8),
                            SymbolIcon::pixmap(QStringLiteral("ghost"), Theme::orange(), 17, ratio));
    }

    // Size at the trailing edge first, so the texts know their room.
    const qint64 bytes = app ? app->totalSize() : ghost->totalSize();
    const QString sizeText = formatBytes(bytes);
    const QFont sizeFont = Theme::font(12, QFont::DemiBold);
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(sizeText);
    // One extra px keeps the rounded text width from clipping the last glyph; the text stays
    // right-aligned, ending Trailing px before the edge.
    const QRect sizeRect(row.right() - Trailing - sizeWidth, row.top(), sizeWidth + 1, row.height());
    painter->setFont(sizeFont);
    painter->setPen(app ? Theme::textPrimary() : Theme::orange());
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, sizeText);

    const int textRight = sizeRect.left() - 12;
    const QFont nameFont = Theme::font(13, QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QString name = DisplayName::of(app ? app->name : ghost->inferredName);
    int nameRoom = textRight - (row.left() + TextLeft);
    QRect badge;
    if (ghost) {
        badge = badgeRect(row, ghost->inferredName, badgeOf(*ghost));
        // The name may run up to the badge less the gap, but never gets under 20 px.
        nameRoom = qMax(20, badge.left() - BadgeGap - (row.left() + TextLeft));
        // A badge that would cross into the size column is pulled left, though not so far that the
        // name keeps under 20 px. With textRight 400 and a 110 px badge at 380, it moves to
        // max(118, 290) = 290, and the next line cuts the name's room from 282 to 290 - 6 - 92 =
        // 192.
        if (badge.right() > textRight)
            badge.moveLeft(qMax(row.left() + TextLeft + 20 + BadgeGap, textRight - badge.width()));
        nameRoom = qMin(nameRoom, badge.left() - BadgeGap - (row.left() + TextLeft));
    }
    painter->setFont(nameFont);
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRect(row.left() + TextLeft, row.top() + 10, qMax(0, nameRoom), 19),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, qMax(0, nameRoom)));

    QString meta;
    if (app) {
        // Installed rows read "v<version> · <relative date>"; ghost rows count their files and
        // distinct categories instead.
        meta = QStringLiteral("v%1 \u00b7 %2").arg(DisplayName::of(app->version), m_service.relativeDateText(*app));
    } else {
        meta = QStringLiteral("%1 files \u00b7 %2 categories")
                   .arg(ghost->files.size())
                   .arg(ghost->sortedCategories().size());
        const GhostBadge kind = badgeOf(*ghost);
        const QColor badgeColor = kind == GhostBadge::LooksInstalled ? Theme::orange()
            : kind == GhostBadge::OwnerUnknown                       ? Theme::textMuted()
                                                                     : Theme::green();
        const QString symbol = kind == GhostBadge::LooksInstalled ? QStringLiteral("exclamationmark.triangle.fill")
            : kind == GhostBadge::OwnerUnknown                    ? QStringLiteral("questionmark.circle.fill")
                                                                  : QStringLiteral("checkmark.seal.fill");
        // The badge is drawn only for ghosts, at the place fixed above, so the name was already
        // elided to end before it.
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badge), 4, 4);
        painter->fillPath(pill, withAlpha(badgeColor, 0.15));
        painter->drawPixmap(badge.left() + 6, badge.center().y() - 4, SymbolIcon::pixmap(symbol, badgeColor, 9, ratio));
        painter->setFont(badgeFont());
        painter->setPen(badgeColor);
        painter->drawText(badge.adjusted(18, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, ghostBadgeText(kind));
    }
    const QFont metaFont = Theme::font(11);
    painter->setFont(metaFont);
    painter->setPen(Theme::textFaint());
    // The meta line sits below the badge line, so it takes the whole width up to the size.
    const int metaRoom = textRight - (row.left() + TextLeft);
    painter->drawText(QRect(row.left() + TextLeft, row.top() + 32, qMax(0, metaRoom), 16),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(metaFont).elidedText(meta, Qt::ElideRight, qMax(0, metaRoom)));

    // A 1 px divider on the row's last line, starting 68 px in from the left.
    painter->fillRect(QRect(row.left() + 68, row.bottom(), row.width() - 68, 1), Theme::divider());
    painter->restore();
    // Drawn after the restore, on a clean painter, and over everything else in the row.
    ListKeys::paintCurrentMark(painter, option, 3);
}

void AppManagerRowDelegate::paintCompact(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // The qobject_cast in paint already checked the model's type.
    const auto *model = static_cast<const AppManagerListModel *>(index.model());
    const RealInstalledApp *app = model->appAt(index.row());
    // Ghost rows have no compact form and stay blank here.
    if (!app)
        return;
    const QRect row = option.rect;
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() % 2 == 0)
        painter->fillRect(row, withAlpha(Theme::hover(), 0.3));
    const QRect icon(row.left() + 10, row.center().y() - 13, 26, 26);
    const QPixmap image = model->iconFor(*app, 26, ratio);
    if (!image.isNull())
        painter->drawPixmap(icon, image);
    else
        painter->drawPixmap(icon.center() - QPoint(9, 9),
                            SymbolIcon::pixmap(QStringLiteral("app.fill"), Theme::textFaint(), 18, ratio));
    // The 16 px button lies inside the last RemoveAreaWidth px, where helpEvent shows its tooltip;
    // the 12 px glyph is offset by 2 to centre it.
    const QRect remove(row.right() - 10 - 16, row.center().y() - 8, 16, 16);
    painter->drawPixmap(remove.topLeft() + QPoint(2, 2),
                        SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), Theme::textFaint(), 12, ratio));
    const QString sizeText = formatBytes(app->totalSize());
    const QFont sizeFont = Theme::font(11, QFont::Medium);
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(sizeText);
    const QRect size(remove.left() - 10 - sizeWidth, row.top(), sizeWidth + 1, row.height());
    painter->setFont(sizeFont);
    painter->setPen(Theme::textMuted());
    painter->drawText(size, Qt::AlignRight | Qt::AlignVCenter, sizeText);
    const int left = icon.right() + 11;
    const int room = qMax(0, size.left() - 10 - left);
    const QFont nameFont = Theme::font(12, QFont::Medium);
    painter->setFont(nameFont);
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRect(left, row.top() + 4, room, 17), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(DisplayName::of(app->name), Qt::ElideRight, room));
    QFont mono = Theme::monoFont10();
    painter->setFont(mono);
    painter->setPen(Theme::textFaint());
    painter->drawText(QRect(left, row.top() + 21, room, 14), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(mono).elidedText(DisplayName::of(app->bundleID), Qt::ElideMiddle, room));
    painter->restore();
    ListKeys::paintCurrentMark(painter, option, 3);
}

QSize AppManagerRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Ignores the index, so every row in one mode has the same height.
    return {option.rect.width(), m_compact ? CompactRowHeight : RowHeight};
}

bool AppManagerRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const auto *model = qobject_cast<const AppManagerListModel *>(index.model());
    const GhostApp *ghost = model ? model->ghostAt(index.row()) : nullptr;
    // In compact mode the whole last RemoveAreaWidth px of the row counts as the remove button.
    if (event && m_compact && event->type() == QEvent::ToolTip
        && event->pos().x() >= option.rect.right() - RemoveAreaWidth) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Remove from selection"), view);
        return true;
    }
    // Hit-tests the badge's unmoved place from badgeRect. Returning true keeps the base class from
    // showing the row's own tooltip as well.
    if (event && ghost && event->type() == QEvent::ToolTip
        && badgeRect(option.rect, ghost->inferredName, badgeOf(*ghost)).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), ghostBadgeHelp(badgeOf(*ghost)), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

#include "moc_AppManagerRowDelegate.cpp"
