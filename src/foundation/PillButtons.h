#pragma once

// The pill buttons several pages build alike: the red Cancel that stops a scan and the tinted pill of a
// page's main action (Rescan). Each returns a new PillButton owned by parent. GUI thread.

#include <QColor>
#include <QString>

class PillButton;
class QWidget;

class PillButtons
{
public:
    PillButtons() = delete;

    // Compact: the smaller form the Dashboard's cards use beside their own status text.
    enum class Size { Regular, Compact };

    // "Cancel" in red on a light red fill, with "Stop scanning" as its help.
    static PillButton *stop(QWidget *parent, Size size = Size::Regular);
    // text after symbol, in color on a light fill of the same colour.
    static PillButton *tinted(const QString &text, const QString &symbol, const QColor &color, QWidget *parent);
};
