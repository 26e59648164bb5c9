/*
 * Builds the small widgets the Smart Cleanup page and its cards share; each builder makes a new
 * widget owned by the given parent and styles it from Theme, and the "Select All" and "Select
 * None" buttons are linkButton with a fixed caption, a medium weight and their own colour.
 */
#include "CleanupWidgets.h"

#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QLabel>

QColor CleanupWidgets::withAlpha(QColor color, qreal alpha)
{
    // The colour comes by value, so the caller's own colour keeps its alpha; setAlphaF takes 0
    // (clear) to 1 (opaque).
    color.setAlphaF(alpha);
    return color;
}

QLabel *CleanupWidgets::textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel draws its text in the palette's WindowText role, so the colour goes there rather than
    // into a style sheet.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *CleanupWidgets::symbolLabel(const QString &symbol, const QColor &color, int size, QWidget *parent)
{
    return Labels::symbol(symbol, size, color, parent);
}

PillButton *CleanupWidgets::linkButton(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                                       QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(pixelSize, weight));
    button->setForeground(color);
    // Hover shows the same colour a quarter lighter: lighter(125) is 125% of its brightness.
    button->setHoverColors(color.lighter(125));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PillButton *CleanupWidgets::selectAllLabel(int pixelSize, QWidget *parent)
{
    return linkButton(QStringLiteral("Select All"), pixelSize, QFont::Medium, Theme::orange(), parent);
}

PillButton *CleanupWidgets::selectNoneLabel(int pixelSize, QWidget *parent)
{
    return linkButton(QStringLiteral("Select None"), pixelSize, QFont::Medium, Theme::textMuted(), parent);
}
