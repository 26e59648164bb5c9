/*
 * Fills a page with the theme background and shows only the given title as a 22-pixel bold heading
 * at the top.
 */
#include "EmptyPageView.h"

#include "foundation/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyPageView::EmptyPageView(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pageTitle"));
    QFont font = heading->font();
    font.setPixelSize(22);
    font.setBold(true);
    heading->setFont(font);
    // The heading's colour comes from a style sheet, so it does not depend on the palette set
    // above.
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textPrimary().name()));
    layout->addWidget(heading);
    // The stretch takes the remaining height, which keeps the heading pinned to the top.
    layout->addStretch(1);
}

#include "moc_EmptyPageView.cpp"
