#pragma once

// Small building blocks the File Browser's bands share: themed labels, symbol labels, 1-point lines
// and filled panels. Each returns a new widget owned by parent. GUI thread.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QAbstractScrollArea;
class QLabel;
class QWidget;

class BrowserWidgets
{
public:
    BrowserWidgets() = delete;

    static QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    // A symbol drawn at size points in a box of the same size (or boxWidth wide).
    static QLabel *symbol(const QString &name, int size, const QColor &color, QWidget *parent, int boxWidth = 0);
    static void setSymbol(QLabel *label, const QString &name, int size, const QColor &color);
    // A 1-point line: vertical lines are height tall (0: as tall as the layout makes them).
    static QWidget *verticalLine(const QColor &color, QWidget *parent, int height = 0);
    static QWidget *horizontalLine(const QColor &color, QWidget *parent);
    static void fill(QWidget *widget, const QColor &color);
    static void setTextColor(QLabel *label, const QColor &color);
    // Slim scroll bars in the palette, without arrow buttons.
    static void styleScrollBars(QAbstractScrollArea *area);
    // text wrapped into at most maxLines lines of width, the last ending in "…" when the rest does not fit.
    static QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines);
};
