/*
 * Helpers that build the File Browser's small widgets: plain-text labels, symbol labels, 1-point
 * lines and filled panels. Each widget is created with new under the given parent. Colors go
 * through the widget's palette, Window for fills and WindowText for label text, with no style
 * sheets. elidedLines splits text into display lines with QTextLayout and folds whatever does not
 * fit into one elided last line.
 */
#include "BrowserWidgets.h"

#include "foundation/DecorativeImage.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QTextLayout>

QLabel *BrowserWidgets::label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Plain text, so a name that looks like HTML is shown as written and not rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, color);
    return label;
}

QLabel *BrowserWidgets::symbol(const QString &name, int size, const QColor &color, QWidget *parent, int boxWidth)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    // The box is the wider of size and boxWidth, and always size tall: size 16 with boxWidth 24
    // gives 24×16, and the default boxWidth 0 gives 16×16.
    label->setFixedSize(std::max(size, boxWidth), size);
    setSymbol(label, name, size, color);
    DecorativeImage::mark(label);
    return label;
}

void BrowserWidgets::setSymbol(QLabel *label, const QString &name, int size, const QColor &color)
{
    // The pixmap is drawn at the label's device pixel ratio so it stays sharp on high-DPI screens;
    // the name is also kept as the "symbol" property, readable from the widget later.
    label->setPixmap(SymbolIcon::pixmap(name, color, size, label->devicePixelRatioF()));
    label->setProperty("symbol", name);
}

QWidget *BrowserWidgets::verticalLine(const QColor &color, QWidget *parent, int height)
{
    auto *line = new QWidget(parent);
    line->setFixedWidth(1);
    // A height of 0 or less fixes only the width and leaves the height to the layout.
    if (height > 0)
        line->setFixedHeight(height);
    fill(line, color);
    return line;
}

QWidget *BrowserWidgets::horizontalLine(const QColor &color, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    fill(line, color);
    return line;
}

void BrowserWidgets::fill(QWidget *widget, const QColor &color)
{
    // Without auto-fill a plain QWidget paints no background, so the Window color set below would
    // never show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

void BrowserWidgets::setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void BrowserWidgets::styleScrollBars(QAbstractScrollArea *area)
{
    ScrollBarStyle::apply(area);
}

QStringList BrowserWidgets::elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    // A non-positive width or maxLines, or empty text, gives an empty list.
    if (width <= 0 || maxLines <= 0 || text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks inside a word only when that word is wider than a whole line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < maxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The line is trimmed for display, but consumed uses the untrimmed positions, so no
        // character is skipped or shown twice.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    const QString rest = text.mid(consumed);
    // Text that fit inside the laid-out lines leaves rest empty, and no last line is added.
    if (!rest.isEmpty())
        lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
    return lines;
}
