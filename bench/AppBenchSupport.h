#pragma once

// What the App Manager benchmarks share: the fixture's locations, a service over them, and waiting for it.

#include "apps/AppService.h"
#include "platform/FileName.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

// Runs the GUI thread's events until busy() turns false.
template<typename Busy>
void waitWhile(Busy busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A fixture of bench/make_app_fixture.py: DIR/home with its user installation, DIR/system-flatpak for the
// system one, DIR/Applications for bundles, DIR/usr/share for the packaged apps' desktop entries and
// AppStream files.
inline AppLocations fixtureLocations(const QString &dir)
{
    AppLocations locations = AppLocations::underHome(dir + QStringLiteral("/home"), dir + QStringLiteral("/Applications"));
    locations.systemFlatpak = dir + QStringLiteral("/system-flatpak");
    locations.dataDirs = {dir + QStringLiteral("/usr/share")};
    locations.systemMetainfoFolders = {dir + QStringLiteral("/usr/share/metainfo"), dir + QStringLiteral("/usr/share/appdata")};
    // A launcher's bare program is looked for where a session's PATH leads, as in a real home.
    locations.programFolders.append(
        {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return locations;
}

// An AppService over the fixture DIR named on the command line; nothing (and the usage printed) without it.
inline std::unique_ptr<AppService> serviceFromArguments(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR   (a fixture from bench/make_app_fixture.py)\n", argv[0]);
        return nullptr;
    }
    auto service = std::make_unique<AppService>();
    service->setLocations(fixtureLocations(FileName::decode(QByteArray(argv[1]))));
    return service;
}
