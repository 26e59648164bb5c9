/*
 * Draws a file path as an underlined monospaced link followed by a small arrow, cutting the path
 * in its middle to fit the widget's width. The constructor sets the display text, tooltip and
 * accessible name. sizeHint asks for the whole text, but the Ignored horizontal policy lets
 * layouts make the widget narrower. paintEvent and hitButton both measure shownText, so clicks
 * land only where something is drawn.
 */
#include "apps/AppPathLink.h"

#include "foundation/DisplayName.h"
#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

namespace {

// The arrow icon's side and the space between text and arrow, in pixels.
constexpr int ArrowSide = 9;
constexpr int Gap = 6;

QFont linkFont()
{
    QFont font = Theme::monoFont10();
    font.setUnderline(true);
    return font;
}

} // namespace

AppPathLink::AppPathLink(const QString &path, bool ticked, QWidget *parent)
    : QAbstractButton(parent)
    , m_path(path)
    , m_ticked(ticked)
{
    setText(DisplayName::of(path));
    // An "&" in a path makes no Alt shortcut: Alt and a letter open the menus.
    setShortcut(QKeySequence());
    setFont(linkFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const QString show = QStringLiteral("Show in ") + PlatformText::fileManagerName();
    setToolTip(show);
    setAccessibleName(QStringLiteral("Show %1 in %2").arg(text(), PlatformText::fileManagerName()));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Width left for the text once gap and arrow are set aside, never negative: a 100-pixel widget
// leaves 85.
int AppPathLink::textRoom() const
{
    return std::max(0, width() - Gap - ArrowSide);
}

QString AppPathLink::shownText() const
{
    return QFontMetrics(font()).elidedText(text(), Qt::ElideMiddle, textRoom());
}

QSize AppPathLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + Gap + ArrowSide + 2, std::max(metrics.height(), ArrowSide) + 2};
}

QSize AppPathLink::minimumSizeHint() const
{
    // Leaves 20 pixels of text beside the arrow, 35 wide in all.
    return {Gap + ArrowSide + 20, sizeHint().height()};
}

bool AppPathLink::hitButton(const QPoint &pos) const
{
    // A click to the right of the drawn text, gap and arrow falls outside the button.
    return rect().contains(pos) && pos.x() <= QFontMetrics(font()).horizontalAdvance(shownText()) + Gap + ArrowSide;
}

void AppPathLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_ticked ? Theme::blue() : Theme::textFaint();
    painter.setFont(font());
    painter.setPen(color);
    const QString shown = shownText();
    const int textWidth = QFontMetrics(font()).horizontalAdvance(shown);
    painter.drawText(QRect(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    QColor arrow = Theme::blue();
    arrow.setAlphaF(0.6);
    // The arrow sits Gap pixels after the text's measured end and is centred vertically: a height
    // of 20 puts it at y 5.5.
    painter.drawPixmap(QPointF(textWidth + Gap, (height() - ArrowSide) / 2.0),
                       SymbolIcon::pixmap(QStringLiteral("arrow.up.right.square"), arrow, ArrowSide, devicePixelRatioF()));
    // Drawn last, so the focus ring lies over the text and the arrow.
    FocusRing::paint(painter, this, 3);
}

#include "moc_AppPathLink.cpp"
