/*
 * Draws a rule's destination as one flat, focusable button: the caption, then the folder in its
 * DisplayName form shortened in the middle, then a pencil. setDestination keeps the raw path for
 * destination() and the shown form for painting and the accessible name, and asks for a new layout
 * because the width it wants follows the shown path. sizeHint and paintEvent lay the pieces out
 * with the same Spacing and PencilSize, so at the hinted width the folder fits with no eliding.
 */
#include "OrganizerDestinationButton.h"

#include "foundation/DisplayName.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int Spacing = 4;
constexpr int PencilSize = 9;

QFont captionFont()
{
    QFont font = Theme::font(8, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

const QString Caption = QStringLiteral("TO");

} // namespace

OrganizerDestinationButton::OrganizerDestinationButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void OrganizerDestinationButton::setDestination(const QString &path, const QColor &color)
{
    m_path = path;
    m_shownPath = DisplayName::of(path);
    m_color = color;
    setAccessibleName(QStringLiteral("Destination ") + m_shownPath);
    // The hint's width depends on m_shownPath, so the layout is told it changed before the
    // repaint.
    updateGeometry();
    update();
}

QSize OrganizerDestinationButton::sizeHint() const
{
    const int caption = QFontMetrics(captionFont()).horizontalAdvance(Caption);
    const int path = QFontMetrics(Theme::monoFont10()).horizontalAdvance(m_shownPath);
    // For a caption 14 px wide and a path 100 px wide: 1 + 14 + 4 + 100 + 1 + 4 + 9 + 2 = 135
    // wide, and 16 high to match the fixed vertical size policy.
    return {1 + caption + Spacing + path + 1 + Spacing + PencilSize + 2, 16};
}

QSize OrganizerDestinationButton::minimumSizeHint() const
{
    // A layout may shrink the button this far; paintEvent then gives up the path's width first.
    return {60, 16};
}

void OrganizerDestinationButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal midY = height() / 2.0;
    if (hasFocus()) {
        painter.setPen(QPen(Theme::blue(), 1));
        // The half-pixel inset keeps the 1 px ring on whole pixels, inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter.setPen(m_color);
    const QFont caption = captionFont();
    painter.setFont(caption);
    const int captionWidth = QFontMetrics(caption).horizontalAdvance(Caption);
    painter.drawText(QRectF(1, 0, captionWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, Caption);

    const QFont mono = Theme::monoFont10();
    const QFontMetrics metrics(mono);
    const int pathX = 1 + captionWidth + Spacing;
    // What is left for the path after caption, gap and pencil, clamped at 0 so a narrow button
    // elides the path away instead of asking for a negative width. With width 80 and a 14 px
    // caption: pathX = 19, room = 80 − 19 − 4 − 9 − 2 = 46.
    const int room = std::max(0, width() - pathX - Spacing - PencilSize - 2);
    const QString shown = metrics.elidedText(m_shownPath, Qt::ElideMiddle, room);
    painter.setFont(mono);
    painter.drawText(QRectF(pathX, 0, room + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);

    // The pencil follows the drawn text, not the right edge, so a short path has it right behind;
    // the min keeps it inside the room when the elided text measures wider.
    const int pencilX = pathX + std::min(room, metrics.horizontalAdvance(shown)) + Spacing;
    painter.drawPixmap(QPointF(pencilX, midY - PencilSize / 2.0),
                       SymbolIcon::pixmap(QStringLiteral("pencil"), Theme::blue(), PencilSize, devicePixelRatioF()));
}

#include "moc_OrganizerDestinationButton.cpp"
