#pragma once

// Finds an application icon by name in an icon folder laid out like the hicolor theme
// (ICONS/hicolor/64x64/apps/NAME.png, ICONS/hicolor/scalable/apps/NAME.svg). Keeps no state; safe
// from any thread.

#include <QString>

class HicolorIcon
{
public:
    // The PNG of the smallest size that is at least side pixels, else a scalable SVG, else the largest
    // smaller PNG; empty when none exists or the name is not one plain file name.
    static QString find(const QString &iconsFolder, const QString &name, int side);
};
