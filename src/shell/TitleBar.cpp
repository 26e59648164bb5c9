/*
 * Lays out a strip with the SearchPill at its right end. Clicking the pill and pressing Ctrl+K
 * both re-emit searchRequested. paintEvent fills the surface and draws a 1-px border along the
 * bottom.
 */
#include "TitleBar.h"

#include "foundation/Theme.h"
#include "shell/SearchPill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent)
    , m_pill(new SearchPill(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    // The stretch before the pill pushes it to the right end.
    layout->addStretch(1);
    layout->addWidget(m_pill);
    connect(m_pill, &SearchPill::clicked, this, &TitleBar::searchRequested);

    // Window-wide: works on every page while the main window is active.
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), this);
    // Window context makes the shortcut fire while any widget in this window has focus, not only
    // the title bar.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &TitleBar::searchRequested);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // The border occupies the bottom pixel row, y = height() − 1.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::border());
}

#include "moc_TitleBar.cpp"
