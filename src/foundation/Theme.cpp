/*
 * Holds the palette colours, the chart palette and the fonts, each built once on first call and
 * returned by value afterwards.
 */
#include "Theme.h"

#include "foundation/Color.h"

#include <QFontDatabase>

// Defines one colour getter: the function-local static is parsed from the hex string on the first
// call, and C++ makes that first initialisation thread-safe.
#define QUILLMERE_THEME_COLOR(name, hex)                                  \
    QColor Theme::name()                                                  \
    {                                                                     \
        static const QColor color = Color::fromHex(QStringLiteral(hex)); \
        return color;                                                     \
    }

QUILLMERE_THEME_COLOR(background, "0d1117")
QUILLMERE_THEME_COLOR(surface, "161b22")
QUILLMERE_THEME_COLOR(hover, "1c2128")
QUILLMERE_THEME_COLOR(raised, "21262d")
QUILLMERE_THEME_COLOR(border, "30363d")
QUILLMERE_THEME_COLOR(divider, "21262d")
QUILLMERE_THEME_COLOR(textPrimary, "e6edf3")
QUILLMERE_THEME_COLOR(textSecondary, "c9d1d9")
QUILLMERE_THEME_COLOR(textMuted, "8b949e")
QUILLMERE_THEME_COLOR(textFaint, "484f58")
QUILLMERE_THEME_COLOR(blue, "58a6ff")
QUILLMERE_THEME_COLOR(purple, "a371f7")
QUILLMERE_THEME_COLOR(green, "3fb950")
QUILLMERE_THEME_COLOR(red, "da3633")
QUILLMERE_THEME_COLOR(orange, "d29922")
QUILLMERE_THEME_COLOR(teal, "39d2c0")
QUILLMERE_THEME_COLOR(pink, "f778ba")

#undef QUILLMERE_THEME_COLOR

const QList<QColor> &Theme::chartPalette()
{
    // Series order: entry 0 is blue, and the muted text colour closes the eight.
    static const QList<QColor> palette{blue(), purple(), green(), red(), orange(), teal(), pink(), textMuted()};
    return palette;
}

QColor Theme::chartColor(qsizetype index)
{
    const QList<QColor> &palette = chartPalette();
    const qsizetype count = palette.size();
    // Wraps any index, negative too: with 8 entries, 10 gives 2 and -1 gives (-1 + 8) % 8 = 7.
    return palette.at(((index % count) + count) % count);
}

namespace {

QFont monoFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    // Regular weight whatever the system's fixed font carries.
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

QFont Theme::font(int pixelSize, QFont::Weight weight)
{
    // A default QFont follows the application's default family; only size and weight are set.
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont Theme::monoFont11()
{
    static const QFont font = monoFont(11);
    return font;
}

QFont Theme::monoFont10()
{
    static const QFont font = monoFont(10);
    return font;
}
