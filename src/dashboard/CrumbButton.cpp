/*
 * Draws a breadcrumb button from its own fields: an optional symbol, then the text elided to
 * whatever width the layout leaves. The size hints ask for the full text but accept as little as
 * the symbol and 28 pixels, so a short row cuts crumbs first; each setter that changes the width
 * calls updateGeometry so the layout asks again.
 */
#include "CrumbButton.h"

#include "foundation/DisplayName.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CrumbButton::CrumbButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click presses the crumb without moving the keyboard to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLabel(text);
}

void CrumbButton::setSymbol(const QString &symbol, int size)
{
    m_symbol = symbol;
    m_symbolSize = size;
    updateGeometry();
    update();
}

void CrumbButton::setLabel(const QString &text)
{
    setText(text);
    // An "&" in a folder's name makes no Alt shortcut: Alt and a letter open the menus.
    setShortcut(QKeySequence());
    setAccessibleName(DisplayName::of(text));
    setToolTip(DisplayName::of(text));
    updateGeometry();
    update();
}

void CrumbButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CrumbButton::setTextFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

int CrumbButton::symbolWidth() const
{
    // A 12-pixel symbol takes 15 pixels with its gap; none takes 0.
    return m_symbol.isEmpty() ? 0 : m_symbolSize + SymbolGap;
}

QString CrumbButton::shownText() const
{
    const QFontMetricsF metrics(m_font);
    return metrics.elidedText(DisplayName::of(text()), Qt::ElideRight, width() - symbolWidth());
}

QSize CrumbButton::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(DisplayName::of(text()))));
    const int height = std::max(int(std::ceil(metrics.height())), m_symbolSize);
    return {symbolWidth() + textWidth, height};
}

QSize CrumbButton::minimumSizeHint() const
{
    const QSize full = sizeHint();
    // A text narrower than 28 pixels asks for no less than its full width, so it is never
    // squeezed; with a 12-pixel symbol and a 20-pixel text both hints are 35 wide.
    return {std::min(full.width(), symbolWidth() + MinimumTextWidth), full.height()};
}

void CrumbButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    int x = 0;
    if (!m_symbol.isEmpty()) {
        const QPixmap glyph = SymbolIcon::pixmap(m_symbol, m_color, m_symbolSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(0, (height() - m_symbolSize) / 2.0), glyph);
        x = symbolWidth();
    }
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPen focus(m_color);
        focus.setStyle(Qt::DotLine);
        painter.setPen(focus);
        // The -1 keeps the dotted frame's right and bottom lines inside the button.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

#include "moc_CrumbButton.cpp"
