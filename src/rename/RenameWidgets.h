#pragma once

// Small building blocks the Bulk Rename page's parts share: plain-text labels, symbols, fills, 1-point
// lines and the slim scroll bars. Each new widget is owned by parent. GUI thread.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

class RenameWidgets
{
public:
    RenameWidgets() = delete;

    // Shows the text as typed, never as markup.
    static QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    static void setTextColor(QLabel *label, const QColor &color);
    // A symbol of size points, centred in a box boxWidth wide (0: size).
    static QLabel *symbol(const QString &name, int size, const QColor &color, QWidget *parent, int boxWidth = 0);
    static void fill(QWidget *widget, const QColor &color);
    static QWidget *line(Qt::Orientation orientation, QWidget *parent);
    // A warning: the triangle and an orange, wrapping text, which *text is set to.
    static QWidget *warning(int fontSize, QLabel **text, QWidget *parent);
    // Style sheet rules for slim vertical scroll bars on a track of that colour.
    static QString scrollBarStyle(const QColor &track);
};
