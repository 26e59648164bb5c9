/*
 * Picks an application icon from a hicolor-style theme by scanning its size folders. pixelSize
 * turns a folder name into an effective size, and isFile requires a regular file per
 * FileStatus::ofTarget. find keeps the best PNG at or above the wanted side, the best PNG below
 * it, and any scalable SVG.
 */
#include "platform/HicolorIcon.h"

#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"

#include <limits>

namespace {

// "64x64" or "64x64@2" → 64 (128 for the doubled one); 0 for anything else.
int pixelSize(const QString &folderName)
{
    const qsizetype at = folderName.indexOf(u'@');
    const QString base = at < 0 ? folderName : folderName.left(at);
    const QStringList sides = base.split(u'x');
    // Only square names count: "64x32" gives 0.
    if (sides.size() != 2 || sides.at(0) != sides.at(1))
        return 0;
    bool ok = false;
    const int side = sides.at(0).toInt(&ok);
    int scale = 1;
    if (at >= 0) {
        bool scaleOk = false;
        scale = folderName.mid(at + 1).toInt(&scaleOk);
        // A scale outside 1 to 8 rejects the folder; "64x64@2" gives 128.
        if (!scaleOk || scale < 1 || scale > 8)
            return 0;
    }
    return ok && side > 0 && side <= 4096 ? side * scale : 0;
}

bool isFile(const QString &path)
{
    const FileStatus status = FileStatus::ofTarget(path);
    return status.exists && status.kind == FileStatus::Kind::Regular;
}

} // namespace

QString HicolorIcon::find(const QString &iconsFolder, const QString &name, int side)
{
    // Names that could leave the apps folder or cut the path short give nothing.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')
        || name.contains(QChar(u'\0')))
        return {};
    const QString theme = iconsFolder + QLatin1String("/hicolor");
    const std::optional<QList<DirectoryEntry>> sizes = DirectoryReader::read(theme, false);
    if (!sizes)
        return {};
    QString atLeast;
    int atLeastSide = std::numeric_limits<int>::max();
    QString below;
    int belowSide = 0;
    QString scalable;
    for (const DirectoryEntry &entry : *sizes) {
        const QString folder = theme + u'/' + entry.name + QLatin1String("/apps/");
        if (entry.name == QLatin1String("scalable")) {
            if (isFile(folder + name + QLatin1String(".svg")))
                scalable = folder + name + QLatin1String(".svg");
            continue;
        }
        const int pixels = pixelSize(entry.name);
        // Folders whose name is not a square size, or that lack NAME.png, are skipped.
        if (pixels == 0 || !isFile(folder + name + QLatin1String(".png")))
            continue;
        // With side 48 and folders 32, 64 and 128, atLeast ends at 64 and below at 32.
        if (pixels >= side && pixels < atLeastSide) {
            atLeast = folder + name + QLatin1String(".png");
            atLeastSide = pixels;
        } else if (pixels < side && pixels > belowSide) {
            below = folder + name + QLatin1String(".png");
            belowSide = pixels;
        }
    }
    if (!atLeast.isEmpty())
        return atLeast;
    // A large enough PNG wins over the SVG, and the SVG wins over a smaller PNG.
    return scalable.isEmpty() ? below : scalable;
}
