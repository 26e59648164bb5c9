#include "SymbolIcon.h"

#include "SymbolIconEngine.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// One table row: symbol is the program's name, mdiFile a file name without ".svg" that mdiPath
// completes; several rows may name the same file, as "trash" and "trash.fill" do.
struct SymbolRow {
    const char *symbol;
    const char *mdiFile;
};

// Symbol name → Material Design Icons file (without ".svg"), sorted by symbol name.
// scripts/fetch-icons reads the second column to copy exactly these files, so keep one row per line.
constexpr SymbolRow Symbols[] = {
    {"ant", "bug"},
    {"app.badge.checkmark", "application-cog"},
    {"app.fill", "application"},
    {"archivebox.fill", "archive"},
    {"arrow.clockwise", "refresh"},
    {"arrow.down.circle.fill", "arrow-down-circle"},
    {"arrow.right", "arrow-right"},
    {"arrow.triangle.2.circlepath", "sync"},
    {"arrow.turn.up.left", "arrow-left-top"},
    {"arrow.up.arrow.down", "swap-vertical"},
    {"arrow.up.forward.app", "open-in-new"},
    {"arrow.up.forward.app.fill", "open-in-new"},
    {"arrow.up.right.square", "arrow-top-right-bold-box"},
    {"arrow.uturn.backward", "undo"},
    {"bolt.fill", "lightning-bolt"},
    {"books.vertical.fill", "bookshelf"},
    {"camera.fill", "camera"},
    {"chart.bar.fill", "chart-bar"},
    {"checkmark", "check"},
    {"checkmark.circle.fill", "check-circle"},
    {"checkmark.seal.fill", "check-decagram"},
    {"checkmark.shield.fill", "shield-check"},
    {"chevron.down", "chevron-down"},
    {"chevron.down.circle", "chevron-down-circle"},
    {"chevron.left", "chevron-left"},
    {"chevron.left.forwardslash.chevron.right", "xml"},
    {"chevron.right", "chevron-right"},
    {"chevron.up", "chevron-up"},
    {"chevron.up.circle", "chevron-up-circle"},
    {"circle", "circle-outline"},
    {"clock", "clock"},
    {"clock.arrow.circlepath", "history"},
    {"clock.fill", "clock"},
    {"cube.fill", "cube"},
    {"curlybraces", "code-braces"},
    {"cursorarrow.click", "cursor-default-click"},
    {"desktopcomputer", "monitor"},
    {"doc", "file-outline"},
    {"doc.fill", "file"},
    {"doc.on.doc", "file-multiple"},
    {"doc.on.doc.fill", "file-multiple"},
    {"doc.richtext.fill", "file-pdf-box"},
    {"doc.text.fill", "file-document"},
    {"doc.text.magnifyingglass", "file-search"},
    {"doc.zipper", "zip-box"},
    {"ellipsis", "dots-horizontal"},
    {"envelope", "email"},
    {"exclamationmark.triangle.fill", "alert"},
    {"externaldrive.fill", "harddisk"},
    {"eye", "eye"},
    {"eye.fill", "eye"},
    {"eye.slash", "eye-off"},
    {"eye.slash.fill", "eye-off"},
    {"film.fill", "filmstrip"},
    {"folder", "folder"},
    {"folder.badge.gearshape", "folder-cog"},
    {"folder.badge.minus", "folder-minus"},
    {"folder.badge.plus", "folder-plus"},
    {"folder.badge.questionmark", "folder-question"},
    {"folder.fill", "folder"},
    {"gearshape", "cog"},
    {"gearshape.fill", "cog"},
    {"ghost", "ghost"},
    {"globe", "web"},
    {"hammer.fill", "hammer"},
    {"house.fill", "home"},
    {"icloud.fill", "cloud"},
    {"info.circle", "information"},
    {"internaldrive", "harddisk"},
    {"internaldrive.fill", "harddisk"},
    {"lightbulb.fill", "lightbulb"},
    {"line.3.horizontal.decrease", "filter-variant"},
    {"line.3.horizontal.decrease.circle", "filter-variant"},
    {"list.bullet", "format-list-bulleted"},
    {"lock.fill", "lock"},
    {"lock.open.fill", "lock-open-variant"},
    {"lock.shield", "shield-lock"},
    {"lock.shield.fill", "shield-lock"},
    {"magnifyingglass", "magnify"},
    {"music.note", "music-note"},
    {"opticaldisc.fill", "disc"},
    {"pencil", "pencil"},
    {"photo.fill", "image"},
    {"plus", "plus"},
    {"plus.circle.fill", "plus-circle"},
    {"questionmark.circle", "help-circle"},
    {"questionmark.circle.fill", "help-circle"},
    {"questionmark.folder", "folder-question"},
    {"questionmark.folder.fill", "folder-question"},
    {"rectangle.split.3x3.fill", "grid"},
    {"shield.fill", "shield"},
    {"shippingbox.fill", "package-variant-closed"},
    {"sidebar.left", "dock-left"},
    {"sidebar.right", "dock-right"},
    {"sparkles", "creation"},
    {"square.and.arrow.up", "export-variant"},
    {"square.grid.2x2", "view-grid"},
    {"star.fill", "star"},
    {"tablecells.fill", "table"},
    {"terminal", "console"},
    {"text.cursor", "cursor-text"},
    {"textformat.abc", "alphabetical-variant"},
    {"trash", "trash-can"},
    {"trash.fill", "trash-can"},
    {"wrench.and.screwdriver.fill", "tools"},
    {"xmark", "close"},
    {"xmark.circle", "close-circle"},
    {"xmark.circle.fill", "close-circle"},
};

constexpr bool isStrictlySorted()
{
    for (size_t i = 1; i < std::size(Symbols); ++i) {
        // Neighbours are compared as byte strings, so a prefix sorts first: "eye" before
        // "eye.fill", and "eye.fill" before "eye.slash".
        if (std::string_view(Symbols[i - 1].symbol) >= std::string_view(Symbols[i].symbol))
            return false;
    }
    return true;
}
// Sorted rows keep symbolNames() sorted and make a repeated name a build error.
static_assert(isStrictlySorted());

// Drawn for names the table lacks: visibly a placeholder, yet calm enough not to alarm anyone.
constexpr const char *FallbackIcon = "help-circle-outline";

// The file name is taken as Latin-1; "check" gives ":/icons/mdi/check.svg".
QString mdiPath(const char *file)
{
    return QStringLiteral(":/icons/mdi/%1.svg").arg(QLatin1String(file));
}

const QHash<QString, QString> &pathsBySymbol()
{
    // Built once, on the first call from any public function, and shared by all later calls; since
    // the table's names are unique, no insert overwrites another.
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> result;
        for (const SymbolRow &row : Symbols)
            result.insert(QLatin1String(row.symbol), mdiPath(row.mdiFile));
        return result;
    }();
    return paths;
}

// Renders into a transparent square devicePixels on a side. A drawing with a 24×12 default size,
// drawn at 48, scales to 48×24 and sits at y 12; an empty default size is treated as 1×1 and so
// fills the square.
QPixmap drawTinted(const QString &svgPath, const QColor &tint, int devicePixels)
{
    QPixmap pixmap(devicePixels, devicePixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svgPath);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the drawing's own proportions inside the square, centred.
    QSizeF shape = renderer.defaultSize().isEmpty() ? QSizeF(1, 1) : QSizeF(renderer.defaultSize());
    shape.scale(devicePixels, devicePixels, Qt::KeepAspectRatio);
    renderer.render(&painter,
                    QRectF(QPointF((devicePixels - shape.width()) / 2, (devicePixels - shape.height()) / 2),
                           shape));
    // The icons are drawn in black; keep their coverage and take the tint's colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
    return pixmap;
}

} // namespace

bool SymbolIcon::hasSymbol(const QString &name)
{
    // Same lookup as resourcePath, without building a string for the answer.
    return pathsBySymbol().contains(name);
}

QString SymbolIcon::resourcePath(const QString &name)
{
    // An unknown name yields a default-constructed, empty QString, which pixmap tests to choose
    // the fallback.
    return pathsBySymbol().value(name);
}

QStringList SymbolIcon::symbolNames()
{
    // Walks the table rather than the hash, whose order is unspecified, so the result keeps the
    // table's sorted order.
    QStringList names;
    names.reserve(int(std::size(Symbols)));
    for (const SymbolRow &row : Symbols)
        names.append(QLatin1String(row.symbol));
    return names;
}

QPixmap SymbolIcon::pixmap(const QString &name, const QColor &tint, int pixelSize, qreal devicePixelRatio)
{
    // Returns before the cache is touched, so no entry is made for a size of zero or less.
    if (pixelSize <= 0)
        return {};
    // A ratio of zero or less counts as 1. The device size is rounded and held at least 1: 16 at
    // 1.5 gives 24, 1 at 0.25 gives 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int devicePixels = std::max(1, qRound(pixelSize * ratio));

    // Keyed by the drawing, not the name: names that share a drawing, and every unknown name, share one entry.
    QString path = resourcePath(name);
    if (path.isEmpty())
        path = mdiPath(FallbackIcon);
    // HexArgb keeps alpha, so tints differing only in transparency get separate entries; the key
    // holds pixelSize and ratio, so 16 at 2 and 32 at 1 are cached apart though both are 32 device
    // pixels.
    const QString key = path + QLatin1Char('|') + tint.name(QColor::HexArgb) + QLatin1Char('|')
        + QString::number(pixelSize) + QLatin1Char('|') + QString::number(ratio);
    // Never emptied: each distinct key stays for the life of the process.
    static QHash<QString, QPixmap> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    QPixmap drawn = drawTinted(path, tint, devicePixels);
    // Makes the pixmap report pixelSize logical pixels, e.g. 24 device pixels at 1.5 as 16.
    drawn.setDevicePixelRatio(ratio);
    cache.insert(key, drawn);
    return drawn;
}

QIcon SymbolIcon::icon(const QString &name, const QColor &tint)
{
    // QIcon takes ownership of the engine; it keeps only the name and tint and draws through
    // pixmap on each request.
    return QIcon(new SymbolIconEngine(name, tint));
}
