// Build tool: quillmere-icon DIR NAME writes the program's icon as DIR/NAME.svg and a 256 px DIR/NAME.png,
// both drawn from the logo mark, for the install rules.

#include "shell/TesselIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

namespace {

bool write(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: quillmere-icon DIR NAME\n";
        return 2;
    }
    const QDir dir(args.at(1));
    const QString name = args.at(2);
    if (!QDir().mkpath(dir.path())) {
        err << "cannot create " << dir.path() << '\n';
        return 1;
    }
    const QString svgPath = dir.filePath(name + QStringLiteral(".svg"));
    const QString pngPath = dir.filePath(name + QStringLiteral(".png"));
    if (!write(svgPath, TesselIcon::svg())) {
        err << "cannot write " << svgPath << '\n';
        return 1;
    }
    QSaveFile png(pngPath);
    if (!png.open(QIODevice::WriteOnly) || !TesselIcon::image(256).save(&png, "PNG") || !png.commit()) {
        err << "cannot write " << pngPath << '\n';
        return 1;
    }
    return 0;
}
