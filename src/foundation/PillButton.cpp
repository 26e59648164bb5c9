/*
 * Lays out a row of parts (symbols, spinners and the button's text), measures it for layouts and
 * paints it on an optional rounded fill and outline. Setters that change the size call
 * updateGeometry so the layout asks again; those that change only colours just repaint. Measuring
 * goes through textFont, widthBesideText and textSize, and partRects reuses the same figures, so
 * what is painted fits what was asked for and sits centred in whatever size the layout gives. The
 * spinner timer runs only while a spinner part exists and the button is visible; setParts,
 * showEvent and hideEvent keep it in step.
 */
#include "PillButton.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

PillButton::PillButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_parts{Part{}}
    , m_foreground(Theme::textPrimary())
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinnerTimer.setInterval(ActivitySpinner::FrameMs);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        // Advances one step per frame; the modulo keeps the angle within 0 to 359.
        m_spinnerAngle = (m_spinnerAngle + ActivitySpinner::StepDegrees) % 360;
        update();
    });
}

void PillButton::setParts(const QList<Part> &parts)
{
    m_parts = parts;
    updateGeometry();
    // Starts the timer when the new parts include a spinner and the button is shown, and stops it
    // when none is left.
    syncSpinnerTimer();
    update();
}

void PillButton::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    update();
}

void PillButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void PillButton::setForeground(const QColor &color)
{
    m_foreground = color;
    update();
}

void PillButton::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void PillButton::setBorder(const QColor &color)
{
    m_border = color;
    update();
}

void PillButton::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void PillButton::setHoverColors(const QColor &foreground, const QColor &background, const QColor &border)
{
    m_hoverForeground = foreground;
    m_hoverBackground = background;
    m_hoverBorder = border;
    update();
}

void PillButton::setUnderlineOnHover(bool underline)
{
    m_underlineOnHover = underline;
    update();
}

void PillButton::setLetterSpacing(qreal spacing)
{
    m_letterSpacing = spacing;
    updateGeometry();
    update();
}

void PillButton::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    QSizePolicy policy = sizePolicy();
    // Layouts call heightForWidth only when this policy flag is set, alongside hasHeightForWidth.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void PillButton::setDimsWhenDisabled(bool dims)
{
    m_dimsWhenDisabled = dims;
    update();
}

bool PillButton::isSpinning() const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [](const Part &part) { return part.spinner; });
}

void PillButton::syncSpinnerTimer()
{
    // A hidden button never ticks, so an off-screen spinner costs no repaints.
    if (isSpinning() && isVisible())
        m_spinnerTimer.start();
    else
        m_spinnerTimer.stop();
}

QFont PillButton::textFont() const
{
    QFont result = font();
    // Zero keeps the font's own spacing instead of forcing absolute spacing on it.
    if (m_letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return result;
}

int PillButton::partWidth(const Part &part) const
{
    // A symbol or spinner part takes its symbol size; a text part takes the text's full one-line
    // width.
    if (part.symbolSize > 0)
        return part.symbolSize;
    return QFontMetrics(textFont()).horizontalAdvance(text());
}

QSize PillButton::sizeHint() const
{
    // Always the one-line size, even with wrapping on.
    return sizeHintFor(m_parts);
}

QSize PillButton::minimumSizeHint() const
{
    const QSize oneLine = sizeHint();
    if (!m_wordWrap)
        return oneLine;
    // A wrapping text may narrow to a few characters a line; heightForWidth gives the height then.
    const QFontMetrics metrics(textFont());
    const int textWidth = metrics.horizontalAdvance(text());
    // Width allows the text about eight average characters, or its whole width if that is less.
    // With average width 7 and a 200-pixel text, the text gets 56. The height stays one line;
    // heightForWidth gives the wrapped height.
    return QSize(widthBesideText() + std::min(textWidth, metrics.averageCharWidth() * 8), oneLine.height());
}

int PillButton::heightForWidth(int width) const
{
    if (!m_wordWrap)
        return sizeHint().height();
    // The text may use only what the symbols, spacing and padding leave; a symbol taller than the
    // wrapped text sets the height instead.
    int height = qCeil(textSize(width - widthBesideText()).height());
    for (const Part &part : m_parts)
        height = qMax(height, part.symbolSize);
    return height + m_padding.top() + m_padding.bottom();
}

int PillButton::widthBesideText() const
{
    int width = m_padding.left() + m_padding.right();
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts.at(i);
        // A text part adds only its leading padding and spacing. For a 11-pixel symbol then text,
        // spacing 4 and padding 12 on each side: 24 + 11 + 4 = 39.
        width += part.leadingPadding + (i > 0 ? m_spacing : 0) + (part.symbolSize > 0 ? part.symbolSize : 0);
    }
    return width;
}

QSizeF PillButton::textSize(qreal width) const
{
    const QFontMetrics metrics(textFont());
    const int natural = metrics.horizontalAdvance(text());
    // Without wrapping the natural width comes back even when wider than width.
    if (!m_wordWrap || natural <= width)
        return QSizeF(natural, metrics.height());
    QTextLayout layout(text(), textFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Never below one pixel, so a button narrower than its symbols and padding still lays out
        // lines.
        line.setLineWidth(std::max<qreal>(width, 1));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // The widest line rounded up, but never more than the width allowed; the height is the sum of
    // the lines.
    return QSizeF(std::min<qreal>(std::max<qreal>(width, 1), std::ceil(widest)), height);
}

QSize PillButton::sizeHintFor(const QList<Part> &parts) const
{
    int width = 0;
    // Starting from the font's height keeps a row of small symbols at least a text line tall.
    int height = QFontMetrics(textFont()).height();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Text parts count unwrapped here: for that example with a 45-pixel text, 11 + 45 + 4 + 24
        // = 84.
        width += partWidth(parts.at(i)) + parts.at(i).leadingPadding + (i > 0 ? m_spacing : 0);
        height = qMax(height, parts.at(i).symbolSize);
    }
    return QSize(width + m_padding.left() + m_padding.right(), height + m_padding.top() + m_padding.bottom());
}

QList<QRectF> PillButton::partRects() const
{
    QList<QRectF> rects;
    rects.reserve(m_parts.size());
    const int besideText = widthBesideText();
    // Measured at the real width, so a wrapped text gets its wrapped box here.
    const QSizeF text = textSize(width() - besideText);
    int contentWidth = besideText - m_padding.left() - m_padding.right();
    for (const Part &part : m_parts) {
        if (part.symbolSize <= 0)
            contentWidth += qCeil(text.width());
    }
    // Centres the row: a 100-pixel button with 60 pixels of content starts at 20.
    qreal x = (width() - contentWidth) / 2.0;
    const qreal midY = height() / 2.0;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts.at(i);
        x += part.leadingPadding + (i > 0 ? m_spacing : 0);
        const qreal w = part.symbolSize > 0 ? part.symbolSize : qCeil(text.width());
        const qreal h = part.symbolSize > 0 ? part.symbolSize : text.height();
        // Each part is centred on the button's middle height.
        rects.append(QRectF(x, midY - h / 2.0, w, h));
        x += w;
    }
    return rects;
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the fill so fill, outline and parts all dim together.
    if (looksDisabled() && m_dimsWhenDisabled)
        painter.setOpacity(Theme::DisabledOpacity);
    // A button that looks disabled never shows hover colours or the underline.
    const bool hover = m_hovered && !looksDisabled();
    const QColor foreground = hover && m_hoverForeground.isValid() ? m_hoverForeground : m_foreground;
    const QColor background = hover && m_hoverBackground.isValid() ? m_hoverBackground : m_background;
    const QColor border = hover && m_hoverBorder.isValid() ? m_hoverBorder : m_border;

    // The half-pixel inset puts a 1-pixel outline on whole pixels, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(border.alpha() > 0 ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(background);
    // Nothing is drawn for the box when both fill and outline are fully transparent.
    if (background.alpha() > 0 || border.alpha() > 0)
        painter.drawRoundedRect(box, m_radius, m_radius);

    const QFont font = textFont();
    QFont drawn = font;
    drawn.setUnderline(hover && m_underlineOnHover);
    painter.setFont(drawn);
    painter.setPen(foreground);
    const QList<QRectF> places = partRects();
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts.at(i);
        const QRectF &place = places.at(i);
        // Checked before symbolSize, since a spinner part also carries a symbol size.
        if (part.spinner) {
            ActivitySpinner::paintArc(painter, place, foreground, m_spinnerAngle);
        } else if (part.symbolSize > 0) {
            // The symbol is rendered in the current foreground at the screen's pixel ratio.
            const QPixmap icon = SymbolIcon::pixmap(part.symbol, foreground, part.symbolSize, devicePixelRatioF());
            painter.drawPixmap(place.topLeft(), icon);
        } else if (m_wordWrap) {
            QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            painter.drawText(place.adjusted(0, 0, 1, 0), text(), option);
        } else {
            painter.drawText(place.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    }
    // Reset so the focus ring is drawn at full opacity.
    painter.setOpacity(1.0);
    // A square button still gets a ring rounded by at least 4.
    FocusRing::paint(painter, this, std::max<qreal>(m_radius, 4));
}

void PillButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void PillButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void PillButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A new font changes every measurement, so the layout must ask again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}

void PillButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // Resumes the spinner once the button appears.
    syncSpinnerTimer();
}

void PillButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // Stops the spinner while hidden.
    syncSpinnerTimer();
}

#include "moc_PillButton.cpp"
