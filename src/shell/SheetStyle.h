#pragma once

// Small builders shared by the sheets and the About window: coloured labels and
// symbols, divider lines, section headers and the round close button. GUI thread.

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class PillButton;
class QLabel;
class QDialog;
class QScrollArea;
class QVBoxLayout;
class QWidget;

class SheetStyle
{
public:
    SheetStyle() = delete;

    static QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    // A label that wraps onto as many lines as it needs.
    static QLabel *wrappingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    static QLabel *symbol(const QString &name, int pixelSize, const QColor &color, QWidget *parent);
    // A 1-pixel line across its parent's width.
    static QWidget *divider(const QColor &color, QWidget *parent);
    // The symbol in the accent colour, then the title in capitals, bold, slightly spread.
    static QWidget *sectionHeader(const QString &symbol, int symbolSize, const QColor &accent, const QString &title,
                                  int spacing, QWidget *parent);
    // The 22 × 22 round "xmark" button of a sheet's header.
    static PillButton *closeButton(const QString &accessibleName, const QColor &glyph, const QColor &disc,
                                   QWidget *parent);
    static void fillBackground(QWidget *widget, const QColor &color);
    // Names, titles and fixes the size of a sheet on the page background; gives its empty root column.
    // Escape and the desktop's close keys (Ctrl+W, Ctrl+F4) close window, as in every window but the
    // main one. A dialog has Escape already; this adds the rest.
    static void addCloseKeys(QWidget *window);
    static QVBoxLayout *setUpSheet(QDialog *sheet, const QString &objectName, const QString &title, QSize size);
    // Vertical only, on the sheet background, with a slim indicator instead of the desktop's bar.
    static void styleScrollArea(QScrollArea *scroll);
    // Focus marks are drawn only after the keyboard moved the focus, not on a window's first focus.
    static bool showsFocus(const QWidget *widget);
    static QColor withAlpha(const QColor &color, qreal alpha);
};
