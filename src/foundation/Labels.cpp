/*
 * Builders that create a child label or recolour a widget, parented to the caller's widget. Text
 * labels get their colour from the label's own palette, symbol labels get a pixmap at the screen's
 * pixel ratio, and section titles are a text label with a themed font.
 */
#include "Labels.h"

#include "foundation/DecorativeImage.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QLabel>

QLabel *Labels::text(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // Fixed vertically: the label keeps its size hint's height however much room its layout
    // offers.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // A label inside a button would otherwise take the button's text role and draw in its colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QLabel *Labels::symbol(const QString &name, int pixelSize, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without an application object, the pixmap is asked for at ratio 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    label->setPixmap(SymbolIcon::pixmap(name, color, pixelSize, ratio));
    label->setFixedSize(pixelSize, pixelSize);
    // The object name carries the symbol's name, for example "symbol:clock".
    label->setObjectName(QStringLiteral("symbol:") + name);
    DecorativeImage::mark(label);
    return label;
}

QLabel *Labels::sectionTitle(const QString &text, QWidget *parent)
{
    QFont font = Theme::font(11, QFont::Bold);
    // Adds half a pixel between letters, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return Labels::text(text, font, Theme::textMuted(), parent);
}

void Labels::fillBackground(QWidget *widget, const QColor &color)
{
    // Without auto-fill, the Window colour set below would not be painted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}
