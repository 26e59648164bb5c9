#pragma once

// Small builders the Smart Cleanup page and its cards share: plain-text labels, symbol images, link-like
// buttons and palette colours at an opacity. GUI thread.

#include <QColor>
#include <QFont>
#include <QString>

class PillButton;
class QLabel;
class QWidget;

class CleanupWidgets
{
public:
    static QColor withAlpha(QColor color, qreal alpha);
    // Plain text: "&", "<" and line breaks in names show as they are.
    static QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
    static QLabel *symbolLabel(const QString &symbol, const QColor &color, int size, QWidget *parent);
    static PillButton *linkButton(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                                  QWidget *parent);
    // The "Select All" | "Select None" pair of the list (11 points) and of each preview (10 points).
    static PillButton *selectAllLabel(int pixelSize, QWidget *parent);
    static PillButton *selectNoneLabel(int pixelSize, QWidget *parent);
};
