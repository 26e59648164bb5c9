/*
 * Makes a themed strip with a 1px border line on its top or bottom edge.
 */
#include "EdgeStrip.h"

#include "foundation/Theme.h"

#include <QWidget>

QWidget *EdgeStrip::make(const QString &name, Edge edge, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    // Without this attribute a plain QWidget does not paint its style-sheet background.
    widget->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector keeps the style off child widgets.
    widget->setStyleSheet(QStringLiteral("#%1 { background: %2; border: none; border-%3: 1px solid %4; }")
                              .arg(name, Theme::surface().name(),
                                   edge == Edge::Top ? QStringLiteral("top") : QStringLiteral("bottom"),
                                   Theme::border().name()));
    return widget;
}
