#pragma once

// The small label builders every page and sheet uses: one line of plain text in a font and colour, a symbol
// at a size, a widget filled with one colour. GUI thread.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

class Labels
{
public:
    Labels() = delete;

    // Plain text (a file name may look like markup), never taller than one line needs.
    static QLabel *text(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    static QLabel *symbol(const QString &name, int pixelSize, const QColor &color, QWidget *parent);
    // A card's capitalised title: small, bold, spaced out, muted.
    static QLabel *sectionTitle(const QString &text, QWidget *parent);
    static void fillBackground(QWidget *widget, const QColor &color);
};
