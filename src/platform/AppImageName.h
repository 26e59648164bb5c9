#pragma once

// What an AppImage's file name says: "Name-1.2.3-x86_64.AppImage" is "Name", version "1.2.3". Only
// the name is read; nothing inside the file is opened, run or mounted. Keeps no state.

#include <QString>

class AppImageName
{
public:
    // A name ending in ".AppImage" or ".appimage" with something before it.
    static bool isAppImage(const QString &fileName);

    struct Parts {
        QString name;
        QString version; // empty when the name carries none
    };
    // The name without its extension and a trailing architecture ("-x86_64", "_amd64", ...); the version
    // is the rest from the first later "-" or "_" piece that starts with a digit (or "v" and a digit).
    static Parts parse(const QString &fileName);
};
