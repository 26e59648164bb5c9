/*
 * Maps a listing entry to a symbol name and a theme colour, and paints a small link mark over a
 * symbol that is already drawn. Both lookups return at once for folders; for files they read a
 * function-local static table that firstRowWins builds on the first call only. Any extension a
 * table does not list, including an empty one, gets a default. drawLinkMark saves and restores the
 * painter, so the caller's pen and brush come back unchanged.
 */
#include "FileItemIcon.h"

#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QHash>

#include <algorithm>

namespace {

// Each extension maps to the value of the first table row that lists it; rows come in table order,
// so an extension listed twice keeps its earlier row.
template<typename Value>
QHash<QString, Value> firstRowWins(std::initializer_list<std::pair<Value, QStringList>> rows)
{
    QHash<QString, Value> table;
    for (const auto &[value, extensions] : rows) {
        for (const QString &ext : extensions) {
            // Without this check insert would replace the stored value, and the last row listing
            // an extension would win instead.
            if (!table.contains(ext))
                table.insert(ext, value);
        }
    }
    return table;
}

} // namespace

QString FileItemIcon::icon(bool isDirectory, const QString &ext)
{
    if (isDirectory)
        return QStringLiteral("folder.fill");
    // The lookup is an exact key match on the lower-case extension, so an upper-case "JPG" falls
    // through to the default symbol.
    static const QHash<QString, QString> symbols = firstRowWins<QString>({
        {"photo.fill", {"jpg", "jpeg", "png", "gif", "svg", "webp", "heic", "tiff"}},
        {"film.fill", {"mp4", "mov", "avi", "mkv", "wmv"}},
        {"music.note", {"mp3", "wav", "flac", "aac", "m4a"}},
        {"doc.richtext.fill", {"pdf"}},
        {"doc.text.fill", {"doc", "docx", "txt", "md", "rtf", "pages"}},
        {"tablecells.fill", {"xls", "xlsx", "csv", "numbers"}},
        {"rectangle.split.3x3.fill", {"ppt", "pptx", "key"}},
        {"doc.zipper", {"zip", "tar", "gz", "rar", "7z", "dmg"}},
        {"chevron.left.forwardslash.chevron.right",
         {"js", "ts", "py", "rb", "go", "rs", "java", "swift", "c", "cpp", "h"}},
        {"curlybraces", {"html", "css", "json", "xml", "yaml", "yml"}},
        {"app.fill", {"app"}},
    });
    // An unlisted or empty extension gets the generic document symbol.
    return symbols.value(ext, QStringLiteral("doc.fill"));
}

QColor FileItemIcon::iconColor(bool isDirectory, const QString &ext)
{
    if (isDirectory)
        return Theme::blue();
    // This table lists fewer extensions than the symbol table: tiff, xls or json still get their
    // own symbol but fall through to textMuted here.
    static const QHash<QString, QColor> colors = firstRowWins<QColor>({
        {Theme::green(), {"jpg", "jpeg", "png", "gif", "svg", "webp", "heic"}},
        {Theme::purple(), {"mp4", "mov", "avi", "mkv"}},
        {Theme::orange(), {"mp3", "wav", "flac", "aac", "pdf", "doc", "docx", "txt", "md"}},
        {Theme::red(), {"zip", "tar", "gz", "rar", "dmg"}},
        {Theme::teal(), {"js", "ts", "py", "swift", "html", "css"}},
    });
    return colors.value(ext, Theme::textMuted());
}

void FileItemIcon::drawLinkMark(QPainter *painter, const QRect &symbol, qreal ratio)
{
    // Half the symbol, at least 9 points, so the mark stays legible on the 14-point list symbol.
    const int size = std::max(9, symbol.width() / 2);
    // QRect::bottom() is top + height - 1, so the disc reaches 3 below the symbol and 2 to its
    // left. A 14-wide symbol gives size max(9, 7) = 9; a 32-wide one gives 16.
    const QRectF disc(symbol.left() - 2, symbol.bottom() + 3 - size, size, size);
    // The state is saved because NoPen and the surface brush must not leak into the caller's later
    // drawing.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::surface());
    painter->drawEllipse(disc);
    // The arrow is 2 smaller than the disc, which leaves a thin ring of surface colour around it.
    const int arrow = size - 2;
    const QPixmap mark =
        SymbolIcon::pixmap(QStringLiteral("arrow.up.right.square"), Theme::textPrimary(), arrow, ratio);
    // Dividing by 2.0 keeps the half-point offset of an odd arrow size, so the pixmap sits centred
    // on the disc.
    painter->drawPixmap(QPointF(disc.center().x() - arrow / 2.0, disc.center().y() - arrow / 2.0), mark);
    painter->restore();
}
