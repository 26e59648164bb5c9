/*
 * Builds every Organizer label through label(), which sets plain text and colours the palette.
 * caption and chip work out their font and styling before handing over to it, and symbol goes
 * straight to Labels. Colour text for style sheets comes from cssColor.
 */
#include "OrganizerWidgets.h"

#include "foundation/Labels.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QLabel>

QLabel *OrganizerWidgets::label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Plain text keeps a file name containing "<" from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, color);
    return label;
}

QLabel *OrganizerWidgets::symbol(const QString &name, const QColor &color, int size, QWidget *parent)
{
    return Labels::symbol(name, size, color, parent);
}

QLabel *OrganizerWidgets::caption(const QString &text, const QColor &color, QWidget *parent, int size)
{
    QFont font = Theme::font(size, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return label(text, font, color, parent);
}

QLabel *OrganizerWidgets::chip(const QString &text, const QColor &color, QWidget *parent)
{
    QLabel *chip = label(text, Theme::font(10, QFont::Medium), color, parent);
    // The background is the colour at 12 %: opaque red gives alpha qRound(1.0 × 0.12 × 255) = 31.
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; padding: 1px 5px; }")
                            .arg(color.name(), cssColor(color, 0.12)));
    return chip;
}

void OrganizerWidgets::setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Both roles get the colour: labels paint with WindowText, and widgets that draw text content
    // use Text.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QString OrganizerWidgets::cssColor(const QColor &color, qreal opacity)
{
    // Alpha is an integer from 0 to 255, scaled by both the colour's own alpha and opacity: alpha
    // 0.5 with opacity 0.12 gives qRound(15.3) = 15.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(color.alphaF() * opacity * 255));
}
