#pragma once

// Draws the program's symbol names ("folder.fill", "xmark", ...) with the Material Design Icons
// compiled in under :/icons/mdi/, tinted to one colour. GUI thread only; owns a cache of drawn pixmaps.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class SymbolIcon
{
public:
    SymbolIcon() = delete;

    static bool hasSymbol(const QString &name);
    // ":/icons/mdi/<file>.svg" for a known name; an empty string otherwise.
    static QString resourcePath(const QString &name);
    // Every known name, sorted.
    static QStringList symbolNames();

    // A square pixmap of pixelSize device-independent pixels at the given ratio; an unknown name gives a
    // neutral fallback glyph, never a null pixmap. A non-positive size gives a null pixmap.
    static QPixmap pixmap(const QString &name, const QColor &tint, int pixelSize,
                          qreal devicePixelRatio = 1.0);
    // An icon that draws the symbol sharply at whatever size and ratio it is asked for.
    static QIcon icon(const QString &name, const QColor &tint);
};
