/*
 * Static builders for the sheets. Most of them pass text, symbols and fills through to Labels and
 * add only the sheet's own layout, fonts and colours. setUpSheet prepares a dialog and returns its
 * zero-margin root column, into which callers add a header and a scroll area. addCloseKeys and
 * styleScrollArea finish the window and its scrolling, and showsFocus decides when focus marks
 * appear. No state is kept between calls.
 */
#include "SheetStyle.h"

#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

QLabel *SheetStyle::label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return Labels::text(text, font, color, parent);
}

QLabel *SheetStyle::wrappingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *result = label(text, font, color, parent);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The Minimum vertical policy lets the label grow to the height of its wrapped lines without
    // being squeezed below it.
    result->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return result;
}

QLabel *SheetStyle::symbol(const QString &name, int pixelSize, const QColor &color, QWidget *parent)
{
    return Labels::symbol(name, pixelSize, color, parent);
}

QWidget *SheetStyle::divider(const QColor &color, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // The fixed height alone makes it a line; its width comes from the layout it is added to.
    line->setFixedHeight(1);
    fillBackground(line, color);
    return line;
}

QWidget *SheetStyle::sectionHeader(const QString &symbolName, int symbolSize, const QColor &accent,
                                   const QString &title, int spacing, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(symbol(symbolName, symbolSize, accent, header));
    QFont titleFont = Theme::font(9, QFont::Bold);
    // An absolute spacing of 0.6 pixels spreads the upper-cased title; the spacing argument is
    // only the gap between the symbol and the title.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel *titleLabel = label(title.toUpper(), titleFont, Theme::textFaint(), header);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    row->addWidget(titleLabel);
    row->addStretch(1);
    return header;
}

PillButton *SheetStyle::closeButton(const QString &accessibleName, const QColor &glyph, const QColor &disc,
                                    QWidget *parent)
{
    // The text is empty so the button shows only its xmark part, and the accessible name set below
    // is then the only label screen readers get.
    auto *button = new PillButton(QString(), parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setParts({PillButton::Part{QStringLiteral("xmark"), 11, 0}});
    button->setForeground(glyph);
    button->setBackground(disc);
    // A radius of 11 is half of the 22-pixel size, so the disc is a full circle.
    button->setCornerRadius(11);
    button->setFixedSize(22, 22);
    button->setAccessibleName(accessibleName);
    return button;
}

void SheetStyle::fillBackground(QWidget *widget, const QColor &color)
{
    Labels::fillBackground(widget, color);
}

QColor SheetStyle::withAlpha(const QColor &color, qreal alpha)
{
    QColor result = color;
    // The alpha is replaced, not multiplied: a colour already at 0.5 passed with 0.12 comes out at
    // 0.12.
    result.setAlphaF(alpha);
    return result;
}

void SheetStyle::styleScrollArea(QScrollArea *scroll)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fillBackground(scroll->viewport(), Theme::background());
    // The colour names are written into the style sheet when this runs, so the bar keeps the
    // colours the theme had at that moment.
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 8px; margin: 2px 1px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::handle:vertical:hover { background: %3; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(Theme::background().name(), Theme::border().name(), Theme::textFaint().name()));
}

bool SheetStyle::showsFocus(const QWidget *widget)
{
    // Qt sets WA_KeyboardFocusChange on the window once the user moves focus with the keyboard, so
    // a widget focused by a click or on opening shows no mark.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void SheetStyle::addCloseKeys(QWidget *window)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    // Dialogs already close on Escape themselves, so Escape is added only for other windows; the
    // desktop's Close bindings are added for both.
    if (!qobject_cast<QDialog *>(window))
        keys.prepend(QKeySequence(Qt::Key_Escape));
    for (const QKeySequence &key : std::as_const(keys)) {
        auto *shortcut = new QShortcut(key, window);
        // WindowShortcut fires only while this window is active, so a sheet's close keys do not
        // reach the main window behind it.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

QVBoxLayout *SheetStyle::setUpSheet(QDialog *sheet, const QString &objectName, const QString &title, QSize size)
{
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    // Sheets cannot be resized; the size is the caller's own constant.
    sheet->setFixedSize(size);
    fillBackground(sheet, Theme::background());
    auto *root = new QVBoxLayout(sheet);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}
