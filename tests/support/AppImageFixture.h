#pragma once

// Real-shaped AppImages for App Manager tests: an ELF runtime (a copy of a small ELF program of the system,
// marked in its header as the AppImage runtimes are) followed by a SquashFS image that mksquashfs makes at
// test time, holding the files and links given; or, of the older type 1, by an ISO 9660 image.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class AppImageFixture
{
public:
    struct Item {
        QString path;       // inside the image, such as "org.v.App.desktop" or "usr/share/metainfo/x.xml"
        QByteArray content; // a file's bytes
        QString linkTarget = {}; // set: a symbolic link to this instead of a file
        bool hardLink = false;   // with linkTarget: a second name of that file of the image instead
    };

    // Why no image can be made here (mksquashfs or the runtime missing); empty when one can.
    static QString missing();
    // Writes file: the runtime, then the image of items, made with mksquashfs's options added. False on failure.
    static bool make(const QString &file, const QList<Item> &items, const QStringList &options = {});
    // Writes file as a type-1 AppImage: the runtime marked type 1, then the start of an ISO 9660 image, which
    // the image reader does not read (its file name speaks for it). Needs no mksquashfs.
    static bool makeTypeOne(const QString &file);
    // The system's ELF program, marked as the runtime of an image of type (0: unmarked).
    static QByteArray runtime(int type = 2);
    // Cuts the image of an AppImage made by make() short, as an interrupted download leaves it: its super
    // block stays, the tables it names are gone.
    static bool cutShort(const QString &file);
    // The usual content of an app's image: its desktop entry at the root, its AppStream file, its program.
    static QList<Item> app(const QString &desktopId, const QString &name, const QString &program,
                           const QString &componentId = QString());

    static QByteArray desktopEntry(const QString &name, const QString &exec);
    static QByteArray metainfo(const QString &componentId, const QString &launchable);
};
