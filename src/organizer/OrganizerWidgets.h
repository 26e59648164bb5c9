#pragma once

// The small labels the Organizer page is made of: plain text, symbols, small captions and chips.
// GUI thread.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

class OrganizerWidgets
{
public:
    OrganizerWidgets() = delete;

    static QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    static QLabel *symbol(const QString &name, const QColor &color, int size, QWidget *parent);
    // 8 points bold, tracked 0.5 ("MATCH", "FROM", "SOURCE FOLDER" at 10).
    static QLabel *caption(const QString &text, const QColor &color, QWidget *parent, int size = 8);
    // Text on the colour at 12 % in a small rounded box.
    static QLabel *chip(const QString &text, const QColor &color, QWidget *parent);
    static void setTextColor(QWidget *widget, const QColor &color);
    // "rgba(r, g, b, a)" for style sheets.
    static QString cssColor(const QColor &color, qreal opacity = 1.0);
};
