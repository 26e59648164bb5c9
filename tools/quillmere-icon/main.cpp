// Build tool: quillmere-icon DIR NAME writes the program's icon as DIR/NAME.svg and a 256 px DIR/NAME.png,
// both drawn from the logo mark, for the install rules.

#include "platform/FileReplacer.h"
#include "shell/TesselIcon.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // DIR and NAME must both be given and nothing more; a bad call exits with 2, while failures
    // below exit with 1.
    if (args.size() != 3) {
        err << "usage: quillmere-icon DIR NAME\n";
        return 2;
    }
    const QDir dir(args.at(1));
    const QString name = args.at(2);
    // mkpath also succeeds when DIR already exists, so a rerun into the same folder works.
    if (!QDir().mkpath(dir.path())) {
        err << "cannot create " << dir.path() << '\n';
        return 1;
    }
    const QString svgPath = dir.filePath(name + QStringLiteral(".svg"));
    const QString pngPath = dir.filePath(name + QStringLiteral(".png"));
    QString error;
    // The SVG is written first; if a later step fails, it stays in place.
    if (!FileReplacer::replace(svgPath, TesselIcon::svg(), &error, FileReplacer::Sync::Checked,
                               FileReplacer::NewFile::Document)) {
        err << error << '\n';
        return 1;
    }
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory first, so a drawing failure leaves nothing written at pngPath.
    if (!buffer.open(QIODevice::WriteOnly) || !TesselIcon::image(256).save(&buffer, "PNG")) {
        err << "cannot draw " << pngPath << '\n';
        return 1;
    }
    if (!FileReplacer::replace(pngPath, png, &error, FileReplacer::Sync::Checked, FileReplacer::NewFile::Document)) {
        err << error << '\n';
        return 1;
    }
    // Installed for every user to read.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Mode 0644 (owner reads and writes, the rest read), set only after both files are written.
    if (!QFile::setPermissions(svgPath, readable) || !QFile::setPermissions(pngPath, readable)) {
        err << "cannot make " << dir.path() << "'s icons readable\n";
        return 1;
    }
    return 0;
}
