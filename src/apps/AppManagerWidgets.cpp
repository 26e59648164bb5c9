/*
 * Builders for the App Manager's small widgets: each function creates a widget under the given
 * parent and styles it from Theme and Labels. warningFrame gives the unreadable-places line and
 * the "looks installed" badge the same orange tint. unreadableLine and setUnreadableLine work as a
 * pair: the first builds the line hidden, and the second finds its label by object name, fills it,
 * and shows the line only when there is text. appDataUnreadableLine chains the two, taking its
 * text and help from AppManagerController and its places from the AppService.
 */
#include "AppManagerWidgets.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppSizeBar.h"
#include "foundation/CardStyle.h"
#include "foundation/Color.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A frame tinted with the warning orange, rounded; its style reaches only the frame itself, by name.
QFrame *warningFrame(const QString &name, qreal alpha, int radius, QWidget *parent)
{
    // The frame gets an object name so that the QFrame#name selector styles this frame alone, not
    // the QFrame children placed inside it.
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    const QColor fill = Color::withAlpha(Theme::orange(), alpha);
    // The fill colour is written out as its four integer channels from QColor, so the alpha passed
    // in reaches the style sheet through Color::withAlpha.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(%2, %3, %4, %5); border-radius: %6px; }")
                             .arg(name)
                             .arg(fill.red())
                             .arg(fill.green())
                             .arg(fill.blue())
                             .arg(fill.alpha())
                             .arg(radius));
    return frame;
}

} // namespace

PillButton *AppManagerWidgets::pill(const QString &text, const QString &symbol, int size, const QColor &foreground,
                                    const QColor &background, QWidget *parent, const QString &tip)
{
    auto *button = new PillButton(text, parent);
    dress(button, symbol, size, foreground, background, tip);
    return button;
}

void AppManagerWidgets::dress(PillButton *button, const QString &symbol, int size, const QColor &foreground,
                              const QColor &background, const QString &tip)
{
    // The button's own text decides whether a text part follows the symbol, so a button made with
    // empty text shows only its symbol.
    const QString text = button->text();
    QList<PillButton::Part> parts;
    if (!symbol.isEmpty())
        parts.append(PillButton::Part{symbol, size, 0});
    // A default Part is appended after the symbol part only when there is text, so a button with
    // neither symbol nor text gets an empty part list.
    if (!text.isEmpty())
        parts.append(PillButton::Part{});
    button->setParts(parts);
    button->setSpacing(4);
    // The font is one point larger than the symbol size: a size of 11 gives a 12-point medium
    // font.
    button->setFont(Theme::font(size + 1, QFont::Medium));
    button->setForeground(foreground);
    button->setBackground(background);
    button->setCornerRadius(6);
    // A fully transparent background means a flat, bare button with 2-point padding; any visible
    // fill gets the larger 10×5 pill padding.
    button->setPadding(background.alpha() == 0 ? QMargins(2, 2, 2, 2) : QMargins(10, 5, 10, 5));
    if (!tip.isEmpty())
        button->setToolTip(tip);
    // Without text the tool tip becomes the accessible name; when both are empty, the name is
    // empty.
    button->setAccessibleName(text.isEmpty() ? tip : text);
}

QFrame *AppManagerWidgets::card(QWidget *parent, int padding, int spacing, QVBoxLayout **layout)
{
    auto *frame = new QFrame(parent);
    Labels::fillBackground(frame, Theme::surface());
    CardStyle::apply(frame);
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(padding, padding, padding, padding);
    box->setSpacing(spacing);
    *layout = box;
    return frame;
}

QLabel *AppManagerWidgets::sectionTitle(const QString &text, QWidget *parent)
{
    QFont font = Theme::font(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return Labels::text(text, font, Theme::textFaint(), parent);
}

QWidget *AppManagerWidgets::sizeRow(const QString &symbol, const QColor &color, const QString &label, qint64 bytes,
                                    qint64 denominator, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel *icon = Labels::symbol(symbol, 12, color, row);
    // A fixed 20-point icon column keeps the labels and bars of stacked size rows aligned,
    // whatever the symbol's width.
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->addWidget(Labels::text(label, Theme::font(12), Theme::textSecondary(), row));
    line->addStretch(1);
    QFont mono = Theme::monoFont11();
    // Sizes use the theme's monospace face at 12 pixels and medium weight, so figures in stacked
    // rows line up digit by digit.
    mono.setPixelSize(12);
    mono.setWeight(QFont::Medium);
    line->addWidget(Labels::text(formatBytes(bytes), mono, Theme::textPrimary(), row));
    column->addLayout(line);
    // The bar shows bytes as a share of denominator, so rows given the same denominator can be
    // compared by bar length.
    column->addWidget(new AppSizeBar(bytes, denominator, color, row));
    // Stretch 1 gives the label-and-bar column all the width the icon does not take.
    layout->addLayout(column, 1);
    return row;
}

QWidget *AppManagerWidgets::totalRow(qint64 bytes, const QColor &color, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        Labels::text(QStringLiteral("Total"), Theme::font(13, QFont::DemiBold), Theme::textPrimary(), row));
    layout->addStretch(1);
    layout->addWidget(Labels::text(formatBytes(bytes), Theme::font(14, QFont::Bold), color, row));
    return row;
}

QFrame *AppManagerWidgets::divider(QWidget *parent, bool vertical)
{
    auto *frame = new QFrame(parent);
    // A vertical divider has a fixed 1×30 size; a horizontal one fixes only its 1-point height and
    // takes its width from the layout.
    if (vertical)
        frame->setFixedSize(1, 30);
    else
        frame->setFixedHeight(1);
    Labels::fillBackground(frame, Theme::border());
    return frame;
}

void AppManagerWidgets::dividedBand(QWidget *band, QLayout *content)
{
    Labels::fillBackground(band, Theme::surface());
    // The column is installed as band's own layout, so band must not have a layout yet.
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(content);
    column->addWidget(divider(band));
}

void AppManagerWidgets::fadeUnless(QWidget *row, bool ticked)
{
    // A ticked row is left as it is, and an effect set on it earlier is not removed here.
    if (ticked)
        return;
    auto *fade = new QGraphicsOpacityEffect(row);
    fade->setOpacity(0.5);
    row->setGraphicsEffect(fade);
}

QFrame *AppManagerWidgets::unreadableLine(QWidget *parent, const QMargins &around)
{
    // The margins belong to the line, so a hidden line leaves no gap.
    auto *line = new QFrame(parent);
    // The outer frame carries no style; only the inner box has the tint, so the margins given in
    // around stay transparent.
    line->setObjectName(QStringLiteral("unreadablePlaces"));
    auto *outer = new QVBoxLayout(line);
    outer->setContentsMargins(around);
    QFrame *box = warningFrame(QStringLiteral("unreadablePlacesBox"), 0.12, 6, line);
    outer->addWidget(box);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    layout->addWidget(Labels::symbol(QStringLiteral("exclamationmark.triangle.fill"), 11, Theme::orange(), box), 0,
                      Qt::AlignTop);
    QLabel *text = Labels::text(QString(), Theme::font(11), Theme::textSecondary(), box);
    text->setObjectName(QStringLiteral("unreadablePlacesText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab focus lets a keyboard user reach the selectable text.
    text->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(text, 1);
    // The line starts hidden and appears only once setUnreadableLine gives it non-empty text.
    line->hide();
    return line;
}

void AppManagerWidgets::setUnreadableLine(QFrame *line, const QString &text, const QString &help)
{
    // The label is found by its object name, so line must be a frame that unreadableLine built.
    auto *label = line->findChild<QLabel *>(QStringLiteral("unreadablePlacesText"));
    label->setText(text);
    label->setToolTip(help);
    label->setAccessibleName(text);
    label->setAccessibleDescription(help);
    // Empty text hides the whole line, margins included.
    line->setVisible(!text.isEmpty());
}

QFrame *AppManagerWidgets::appDataUnreadableLine(const AppService &service, const QList<AssociatedFile> &files,
                                                 QWidget *parent)
{
    QFrame *line = unreadableLine(parent);
    // Places are fetched only when some file has an unknown owner; otherwise the controller
    // receives an empty list of places.
    const bool unticked =
        std::any_of(files.cbegin(), files.cend(), [](const AssociatedFile &file) { return file.ownerUnknown; });
    const QList<AppCatalog::UnreadablePlace> places =
        unticked ? service.appsUnreadablePlaces() : QList<AppCatalog::UnreadablePlace>();
    setUnreadableLine(line, AppManagerController::appDataUnreadableLine(places, service.homePath()),
                      AppManagerController::unreadableHelp(places, service.homePath()));
    return line;
}

QWidget *AppManagerWidgets::placeholder(const QString &symbol, const QString &title, const QString &subtitle,
                                        QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    // The stretches above and below centre the symbol, title and subtitle vertically.
    layout->addStretch(1);
    QColor faint = Theme::textFaint();
    QColor symbolColor = faint;
    // The symbol is drawn at 30% of the faint colour and the subtitle at 60%, so the title stays
    // the most visible part.
    symbolColor.setAlphaF(0.3);
    QLabel *icon = Labels::symbol(symbol, 48, symbolColor, box);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *heading = Labels::text(title, Theme::font(14), faint, box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    layout->addWidget(heading);
    QColor subtle = faint;
    subtle.setAlphaF(0.6);
    QLabel *detail = Labels::text(subtitle, Theme::font(12), subtle, box);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    layout->addWidget(detail);
    layout->addStretch(1);
    return box;
}

QWidget *AppManagerWidgets::looksInstalledBadge(QWidget *parent)
{
    QFrame *badge = warningFrame(QStringLiteral("looksInstalledBadge"), 0.15, 4, parent);
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(4);
    layout->addWidget(Labels::symbol(QStringLiteral("exclamationmark.triangle.fill"), 9, Theme::orange(), badge));
    QFont font = Theme::font(9, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // The text and help come from the row delegate, so this badge reads the same as the
    // LooksInstalled badge in the ghost list.
    const QString text = AppManagerRowDelegate::ghostBadgeText(AppManagerRowDelegate::GhostBadge::LooksInstalled);
    layout->addWidget(Labels::text(text, font, Theme::orange(), badge));
    badge->setToolTip(AppManagerRowDelegate::ghostBadgeHelp(AppManagerRowDelegate::GhostBadge::LooksInstalled));
    badge->setAccessibleName(text);
    badge->setAccessibleDescription(badge->toolTip());
    return badge;
}
