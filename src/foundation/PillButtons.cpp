/*
 * Builds the two shared pill buttons from fixed Theme fonts and colours, each a new PillButton
 * owned by parent.
 */
#include "PillButtons.h"

#include "foundation/Color.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

PillButton *PillButtons::stop(QWidget *parent, Size size)
{
    // Compact shrinks font, padding and corner radius together.
    const bool compact = size == Size::Compact;
    auto *button = new PillButton(QStringLiteral("Cancel"), parent);
    button->setFont(Theme::font(compact ? 10 : 11, QFont::Medium));
    button->setForeground(Theme::red());
    // The fill is the same red at 12 % alpha.
    button->setBackground(Color::withAlpha(Theme::red(), 0.12f));
    button->setPadding(compact ? QMargins(6, 2, 6, 2) : QMargins(10, 4, 10, 4));
    button->setCornerRadius(compact ? 4 : 5);
    button->setToolTip(QStringLiteral("Stop scanning"));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

PillButton *PillButtons::tinted(const QString &text, const QString &symbol, const QColor &color, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(12, QFont::Medium));
    // A symbol of 11 with no leading padding, then a default Part, which shows the text.
    button->setParts({{symbol, 11, 0}, {}});
    button->setForeground(color);
    // The fill is the given colour at 10 % alpha.
    button->setBackground(Color::withAlpha(color, 0.1f));
    button->setPadding(QMargins(12, 5, 12, 5));
    button->setCornerRadius(6);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
