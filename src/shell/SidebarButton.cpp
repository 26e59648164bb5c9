/*
 * Draws a sidebar row by hand and uses QAbstractButton only for clicks, focus and the checked
 * state. Each paint fills the background when the row is checked or hovered, adds a bar and blue
 * tint when it is checked, then draws the item's symbol, an optional red badge at the right edge
 * and the title in the space left. Clicks never toggle the state, because nextCheckState is empty;
 * the sidebar calls setSelected instead. setBadgeText keeps the accessible name in step with the
 * badge.
 */
#include "SidebarButton.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

SidebarButton::SidebarButton(SidebarItem item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    // The accessible name starts as the bare title, and setBadgeText rebuilds it from text().
    setText(SidebarCatalogue::title(item));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    // Screen readers say which page is on; one row of the sidebar is checked at a time.
    setCheckable(true);
    setAutoExclusive(true);
    // TabFocus means a click does not take the focus, so the focus ring appears only after
    // keyboard navigation.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// One symbol name per page. The empty string returns only for a value outside the listed cases.
QString SidebarButton::symbolName(SidebarItem item)
{
    switch (item) {
    case SidebarItem::Dashboard:
        return QStringLiteral("square.grid.2x2");
    case SidebarItem::FileBrowser:
        return QStringLiteral("folder");
    case SidebarItem::Search:
        return QStringLiteral("magnifyingglass");
    case SidebarItem::DiskAnalyzer:
        return QStringLiteral("internaldrive");
    case SidebarItem::Duplicates:
        return QStringLiteral("doc.on.doc");
    case SidebarItem::BulkRename:
        return QStringLiteral("textformat.abc");
    case SidebarItem::Cleanup:
        return QStringLiteral("trash");
    case SidebarItem::Organizer:
        return QStringLiteral("folder.badge.gearshape");
    case SidebarItem::AppManager:
        return QStringLiteral("app.badge.checkmark");
    }
    return {};
}

void SidebarButton::setSelected(bool selected)
{
    // Returning early leaves auto-exclusivity untouched when nothing would change.
    if (selected == isChecked())
        return;
    // The group refuses to uncheck its checked row by itself; checking another row unchecks it.
    if (!selected)
        setAutoExclusive(false);
    // Exclusivity is off only around an uncheck and is restored at once, so the row stays in the
    // group.
    setChecked(selected);
    setAutoExclusive(true);
}

void SidebarButton::setBadgeText(const QString &text, const QString &spoken)
{
    // The name is rebuilt even when the badge text is unchanged, so a new spoken text still takes
    // effect. Example: title "Duplicates", text "9", spoken "9 copies" gives "Duplicates, 9
    // copies"; an empty spoken falls back to "9", and an empty text leaves just "Duplicates".
    setAccessibleName(text.isEmpty() ? this->text() : this->text() + QStringLiteral(", ") + (spoken.isEmpty() ? text : spoken));
    if (m_badge == text)
        return;
    m_badge = text;
    update();
}

QSize SidebarButton::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(13));
    // The height is the 13-point line height, but never less than the 16 the symbol needs, plus 12
    // of padding. A 17-pixel line gives 29.
    return {220, qMax(metrics.height(), 16) + 12};
}

void SidebarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Checked wins over hover; an unchecked hovered row gets the hover colour at alpha 128.
    if (isChecked())
        painter.fillRect(rect(), Theme::hover());
    else if (m_hovered)
        painter.fillRect(rect(), QColor(Theme::hover().red(), Theme::hover().green(), Theme::hover().blue(), 128));

    const int centerY = height() / 2;
    int x = 14;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::blue());
        // A 2 × 16 bar at x = 14, centred vertically, with corners of radius 1.
        painter.drawRoundedRect(QRectF(x, centerY - 8, 2, 16), 1, 1);
    }
    // x moves past the bar's width and a 10-pixel gap even when no bar is drawn, so the symbol
    // never shifts when the selection changes.
    x += 2 + 10;

    const QColor accent = isChecked() ? Theme::blue() : Theme::textMuted();
    const QPixmap symbol = SymbolIcon::pixmap(symbolName(m_item), accent, 13, devicePixelRatioF());
    // The 13-pixel symbol is centred in an 18-pixel slot: (18 − 13) / 2 = 2.5 across, and centerY
    // − 6.5 down.
    painter.drawPixmap(QPointF(x + (18 - 13) / 2.0, centerY - 6.5), symbol);
    x += 18 + 10;

    QRect badgeRect;
    if (!m_badge.isEmpty()) {
        const QFont badgeFont = Theme::font(10, QFont::Medium);
        const QFontMetrics metrics(badgeFont);
        const QSize size(metrics.horizontalAdvance(m_badge) + 12, metrics.height() + 4);
        // The badge's right edge is 14 pixels from the row's edge; it is 12 wider than its text
        // and 4 taller than its line.
        badgeRect = QRect(width() - 14 - size.width(), centerY - size.height() / 2, size.width(), size.height());
        QColor fill = Theme::red();
        fill.setAlphaF(0.15f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badgeRect, 8, 8);
        painter.setFont(badgeFont);
        painter.setPen(Theme::red());
        painter.drawText(badgeRect, Qt::AlignCenter, m_badge);
    }

    painter.setFont(Theme::font(13));
    painter.setPen(isChecked() ? Theme::blue() : Theme::textSecondary());
    // The title's box ends 6 pixels before the badge, or 14 from the edge when there is no badge.
    const int right = badgeRect.isNull() ? width() - 14 : badgeRect.left() - 6;
    painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The focus ring is painted last, over the fill and the text.
    FocusRing::paint(painter, this, 4);
}

void SidebarButton::enterEvent(QEnterEvent *event)
{
    // The enter and leave pair keeps m_hovered current, and each change repaints the row.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

#include "moc_SidebarButton.cpp"
