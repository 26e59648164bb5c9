/*
 * Builds and styles the small widgets of the Bulk Rename page: each factory gives the new widget
 * to parent and returns it, and label, line and warning route their colours through setTextColor
 * and fill, which set palette roles.
 */
#include "RenameWidgets.h"

#include "foundation/DecorativeImage.h"
#include "foundation/Labels.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>

QLabel *RenameWidgets::label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a name containing "<" or "&" from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void RenameWidgets::setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a button a label would paint with the button's text role.
    label->setForegroundRole(QPalette::WindowText);
}

QLabel *RenameWidgets::symbol(const QString &name, int size, const QColor &color, QWidget *parent, int boxWidth)
{
    QLabel *label = Labels::symbol(name, size, color, parent);
    label->setAlignment(Qt::AlignCenter);
    // The width falls back to size when boxWidth is 0 or less: size 14 gives a 14 × 14 box,
    // boxWidth 20 a 20 × 14 one.
    label->setFixedSize(boxWidth > 0 ? boxWidth : size, size);
    return label;
}

void RenameWidgets::fill(QWidget *widget, const QColor &color)
{
    // Without auto fill the Window colour set below is never painted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QWidget *RenameWidgets::line(Qt::Orientation orientation, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    fill(widget, Theme::border());
    // Only the thickness is fixed, at 1 pixel; the length comes from the layout the line sits in.
    if (orientation == Qt::Horizontal)
        widget->setFixedHeight(1);
    else
        widget->setFixedWidth(1);
    return widget;
}

QString RenameWidgets::scrollBarStyle(const QColor &track)
{
    return QStringLiteral("QScrollBar:vertical { background: %1; width: 8px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 24px; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(track.alpha() == 0 ? QStringLiteral("transparent") : track.name(), Theme::border().name());
}

QWidget *RenameWidgets::warning(int fontSize, QLabel **text, QWidget *parent)
{
    auto *warning = new QWidget(parent);
    auto *row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *icon = new QLabel(warning);
    icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(), fontSize - 1,
                                       warning->devicePixelRatioF()));
    DecorativeImage::mark(icon);
    *text = label(QString(), Theme::font(fontSize), Theme::orange(), warning);
    (*text)->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(*text, 1);
    return warning;
}
