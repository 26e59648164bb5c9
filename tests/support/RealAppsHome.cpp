/*
 * Builds, in a FixtureTree, a home and system folders laid out as on a lived-in GNOME desktop. A
 * fixed table of apps drives it: some are installed as Flatpaks, packages, snaps or AppImages, and
 * some are removed with only their data left, beside files the session itself writes. build writes
 * each app's data and then installs it, and locations points the program's search paths into the
 * same tree. idFolders, dataFolders and label let tests say which folders belong to which app and
 * name each case.
 */
#include "RealAppsHome.h"

#include "AppImageFixture.h"
#include "FixtureTree.h"
#include "FlatpakFixture.h"

using Install = RealAppsHome::Install;

namespace {

// Names for the installed field of App, so each row of the table reads as installed or removed.
constexpr bool Installed = true;
constexpr bool Removed = false;

// What a GNOME session writes for itself, whatever apps it has: never any app's data.
const char *const SessionOwnFiles[] = {
    ".config/mimeapps.list",
    ".config/user-dirs.locale",
    ".config/dconf/user",
    ".config/pulse/cookie",
    ".config/gtk-3.0/bookmarks",
    ".config/gnome-initial-setup-done",
    ".config/goa-1.0/accounts.conf",
    ".config/monitors.xml",
    ".config/evolution/sources/system-proxy.source",
    ".cache/fontconfig/cache-7.bin",
    ".cache/thumbnails/normal/0a1b2c3d4e5f60718293a4b5c6d7e8f9.png",
    ".cache/mesa_shader_cache/index",
    ".cache/tracker3/files/meta.db",
    ".cache/gstreamer-1.0/registry.x86_64.bin",
    ".cache/event-sound-cache.tdb.5f3a9c0d1e2b4a6c8d7e9f0a1b2c3d4e.x86_64-pc-linux-gnu",
    ".local/share/recently-used.xbel",
    ".local/share/keyrings/login.keyring",
    ".local/share/gvfs-metadata/home",
    ".local/share/gnome-shell/application_state",
    ".local/state/wireplumber/default-nodes",
    ".local/state/lesshst"};

// Pairs each bit of App::folders with the folder under home where a folder named by the app's id
// is made; idFolders follows this order.
const std::pair<int, const char *> FolderNames[] = {{RealAppsHome::Container, ".var/app"},
                                                    {RealAppsHome::Cache, ".cache"},
                                                    {RealAppsHome::Config, ".config"},
                                                    {RealAppsHome::Data, ".local/share"},
                                                    {RealAppsHome::State, ".local/state"}};

// An AppStream component whose name also serves as its summary. The launchable line is added only
// when a desktop entry name is given, as that name plus .desktop.
QByteArray realAppsMetainfo(const QString &id, const QString &type, const QString &name, const QString &launchable)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"%1\">\n  <id>%2</id>\n"
                                 "  <name>%3</name>\n  <summary>%3</summary>\n")
                      .arg(type, id, name);
    if (!launchable.isEmpty())
        xml += QStringLiteral("  <launchable type=\"desktop-id\">%1.desktop</launchable>\n").arg(launchable);
    return (xml + QStringLiteral("</component>\n")).toUtf8();
}

QByteArray realAppsEntry(const RealAppsHome::App &app, const QString &exec)
{
    // An empty windowClass adds no StartupWMClass line.
    QByteArray entry = AppImageFixture::desktopEntry(QString::fromUtf8(app.name), exec);
    if (*app.windowClass)
        entry += QByteArray("StartupWMClass=") + app.windowClass + '\n';
    return entry;
}

// The image as its build tools lay it out: the entry in usr/share/applications with a link to it at the root,
// the program, AppRun and, where the app has one, its AppStream file.
QList<AppImageFixture::Item> realAppsImage(const RealAppsHome::App &app)
{
    // Obsidian, whose program and entry are both "obsidian", gives
    // usr/share/applications/obsidian.desktop with Exec "obsidian %U", a link obsidian.desktop to
    // it, a usr/bin/obsidian script and AppRun linking to that script. An item with empty contents
    // and a third field is a link.
    const QString entry = QLatin1String(app.entry) + QLatin1String(".desktop");
    const QString program = QLatin1String("usr/bin/") + QLatin1String(app.program);
    QList<AppImageFixture::Item> items{
        {QStringLiteral("usr/share/applications/") + entry, realAppsEntry(app, QLatin1String(app.program) + " %U")},
        {entry, {}, QStringLiteral("usr/share/applications/") + entry},
        {program, QByteArray("#!/bin/sh\n")},
        {QStringLiteral("AppRun"), {}, program}};
    // Krita's component org.kde.krita, for example, gives
    // usr/share/metainfo/org.kde.krita.appdata.xml.
    if (*app.component)
        items.append({QStringLiteral("usr/share/metainfo/") + QLatin1String(app.component) + ".appdata.xml",
                      realAppsMetainfo(app.component, app.componentType, app.name, app.entry)});
    return items;
}

QString installApp(FixtureTree &tree, const RealAppsHome::App &app)
{
    const QString name = QString::fromUtf8(app.name);
    // Returns a message a test can fail with, empty when all went well; only the AppImage case
    // returns one, as the other cases do not check what they write.
    switch (app.install) {
    case Install::FlatpakUser:
    case Install::FlatpakSystem: {
        // The entry laid out as flatpak exports it: Exec goes through flatpak run, with @@u and @@
        // around the file argument, and X-Flatpak names the id.
        const QByteArray entry =
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/usr/bin/flatpak run --branch=stable "
                           "--arch=x86_64 --command=%2 %3 @@u %U @@\nIcon=%3\nX-Flatpak=%3\n")
                .arg(name, app.program, app.id)
                .toUtf8();
        // User installs go under the fixture's home and system ones under var/lib/flatpak, the
        // folder locations gives as systemFlatpak.
        const QString installation = app.install == Install::FlatpakUser ? QStringLiteral("home/.local/share/flatpak")
                                                                         : QStringLiteral("var/lib/flatpak");
        FlatpakFixture::deploy(tree, installation,
                               {.id = app.id, .name = name, .version = QStringLiteral("1.0"), .desktopEntry = entry});
        return {};
    }
    case Install::Package:
        // A package without an entry name, as the font is, gets only its AppStream file, and one
        // without a component gets only its entry.
        if (*app.entry)
            tree.file(QStringLiteral("usr/share/applications/") + app.entry + ".desktop", realAppsEntry(app, app.exec));
        if (*app.component)
            tree.file(QStringLiteral("usr/share/metainfo/") + app.component + ".metainfo.xml",
                      realAppsMetainfo(app.component, app.componentType, name, app.entry));
        return {};
    case Install::Snap:
        // Snap entries go where snapd exports them, a data dir that locations adds.
        tree.file(QStringLiteral("var/lib/snapd/desktop/applications/") + app.entry + ".desktop",
                  realAppsEntry(app, app.exec));
        return {};
    case Install::AppImage: {
        // An app with an entry gets a full image. One without an entry gets only the runtime
        // followed by 4096 zero bytes, made executable for its owner: Tiny RDM becomes
        // ~/bin/tiny-rdm this way and is known only through its launcher.
        const QString image = tree.path(QStringLiteral("home/") + app.image);
        if (*app.entry) {
            if (!AppImageFixture::make(image, realAppsImage(app)))
                return QStringLiteral("could not make the AppImage %1").arg(image);
        } else if (tree.file(QStringLiteral("home/") + app.image, AppImageFixture::runtime() + QByteArray(4096, '\0'))
                       .isEmpty()
                   || !QFile::setPermissions(image, QFile::permissions(image) | QFile::ExeOwner)) {
            return QStringLiteral("could not write %1").arg(image);
        }
        // The launcher's Exec has <image> replaced with the image's full path in the tree, so
        // Yaak's "<image> %U" becomes that path followed by %U.
        if (*app.launcher)
            tree.file(QStringLiteral("home/") + app.launcher,
                      realAppsEntry(app, QString::fromUtf8(app.exec).replace(QLatin1String("<image>"), image)));
        return {};
    }
    }
    return {};
}

} // namespace

const QList<RealAppsHome::App> &RealAppsHome::apps()
{
    // Built once, on the first call, and shared by every caller. Judging by installApp, rows run
    // in this order: id, name, how installed, whether installed, folder bits, program, entry,
    // component, component type, exec, image, launcher, window class and other data. Fields at the
    // end are left out where a row has no use for them.
    static const QList<App> table{
        // Flatpaks, installed: four under com.github, the namespace of thousands of unrelated apps.
        {"com.github.tchx84.Flatseal", "Flatseal", Install::FlatpakUser, Installed, Container,
         "com.github.tchx84.Flatseal"},
        {"com.github.johnfactotum.Foliate", "Foliate", Install::FlatpakUser, Installed, Container, "foliate"},
        {"com.github.rafostar.Clapper", "Clapper", Install::FlatpakUser, Installed, Container, "clapper"},
        {"com.usebottles.bottles", "Bottles", Install::FlatpakUser, Installed, Container, "bottles"},
        {"io.github.celluloid_player.Celluloid", "Celluloid", Install::FlatpakSystem, Installed, Container,
         "celluloid"},
        {"org.mozilla.firefox", "Firefox", Install::FlatpakSystem, Installed, Container, "firefox"},
        {"com.obsproject.Studio", "OBS Studio", Install::FlatpakSystem, Installed, Container, "obs"},
        {"com.github.KRTirtho.Spotube", "Spotube", Install::FlatpakUser, Installed, Container, "spotube"},
        // Flatpaks removed: only their ~/.var/app folders are left.
        {"com.spotify.Client", "Spotify", Install::FlatpakUser, Removed, Container},
        {"com.github.wwmm.easyeffects", "Easy Effects", Install::FlatpakUser, Removed, Container},
        {"com.github.PintaProject.Pinta", "Pinta", Install::FlatpakUser, Removed, Container},
        {"com.github.xournalpp.xournalpp", "Xournal++", Install::FlatpakUser, Removed, Container},
        {"com.github.flxzt.rnote", "Rnote", Install::FlatpakUser, Removed, Container},
        {"io.github.shiftey.Desktop", "GitHub Desktop", Install::FlatpakUser, Removed, Container},
        {"org.gnome.Lollypop", "Lollypop", Install::FlatpakUser, Removed, Container},
        {"org.gnome.Boxes", "Boxes", Install::FlatpakSystem, Removed, Container},
        {"org.gnome.Builder", "Builder", Install::FlatpakUser, Removed, Container},
        {"org.gnome.Shotwell", "Shotwell", Install::FlatpakUser, Removed, Container},
        {"org.kde.okular", "Okular", Install::FlatpakUser, Removed, Container},
        {"org.kde.kdenlive", "Kdenlive", Install::FlatpakUser, Removed, Container},
        {"com.discordapp.Discord", "Discord", Install::FlatpakUser, Removed, Container},
        {"org.gimp.GIMP", "GNU Image Manipulation Program", Install::FlatpakSystem, Removed, Container},
        {"de.haeckerfelix.Fragments", "Fragments", Install::FlatpakUser, Removed, Container},
        {"app.zen_browser.zen", "Zen Browser", Install::FlatpakUser, Removed, Container},
        {"org.telegram.desktop", "Telegram Desktop", Install::FlatpakUser, Removed, Container},
        {"org.signal.Signal", "Signal", Install::FlatpakUser, Removed, Container},
        {"com.heroicgameslauncher.hgl", "Heroic Games Launcher", Install::FlatpakUser, Removed, Container},
        // Distribution packages: desktop entries and AppStream files in /usr/share. The Okular package took the
        // place of its Flatpak; a font's AppStream file is no app.
        {"org.gnome.Nautilus", "Files", Install::Package, Installed, 0, "nautilus", "org.gnome.Nautilus",
         "org.gnome.Nautilus", "desktop-application", "nautilus --new-window %U"},
        {"org.kde.okular",
         "Okular",
         Install::Package,
         Installed,
         0,
         "okular",
         "org.kde.okular",
         "org.kde.okular",
         "desktop-application",
         "okular %U",
         "",
         "",
         "",
         {".config/okularrc", ".local/share/okular/"}},
        {"element-desktop",
         "Element",
         Install::Package,
         Installed,
         0,
         "element-desktop",
         "element-desktop",
         "",
         "",
         "/opt/Element/element-desktop %U",
         "",
         "",
         "",
         {".config/Element/"}},
        {"xdg-desktop-portal-gtk", "Portal", Install::Package, Installed, 0, "xdg-desktop-portal-gtk",
         "xdg-desktop-portal-gtk", "", "", "/usr/libexec/xdg-desktop-portal-gtk"},
        {"org.gnome.cantarell", "Cantarell", Install::Package, Installed, 0, "", "", "org.gnome.cantarell", "font"},
        {"org.gnome.TextEditor", "Text Editor", Install::Package, Removed, Data},
        {"spotify_spotify",
         "Spotify",
         Install::Snap,
         Installed,
         0,
         "spotify",
         "spotify_spotify",
         "",
         "",
         "env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/spotify_spotify.desktop /snap/bin/spotify %U",
         "",
         "",
         "",
         {"snap/spotify/"}},
        // AppImages, in the places people keep them and started the ways they start them. Tauri and Flutter apps
        // keep their data under their bundle identifier. Pot's, Hoppscotch's and Yaak's images carry an entry named
        // by that identifier, as images repackaged with appimage-builder do; GitButler's is named after its product,
        // as Tauri's own bundler names it, so nothing in that image says the id its data goes by.
        {"com.pot-app.desktop", "Pot", Install::AppImage, Installed, Config | Cache | Data, "pot",
         "com.pot-app.desktop", "", "", "<image>", "Applications/pot_3.0.6_amd64.AppImage",
         ".config/autostart/pot.desktop"},
        // Renamed into a command in ~/.local/bin, run by that bare name.
        {"io.hoppscotch.desktop", "Hoppscotch", Install::AppImage, Installed, Data | Cache, "hoppscotch",
         "io.hoppscotch.desktop", "", "", "hoppscotch %U", ".local/bin/hoppscotch",
         ".local/share/applications/hoppscotch.desktop"},
        {"app.yaak.desktop", "Yaak", Install::AppImage, Installed, Data | Cache, "yaak", "app.yaak.desktop", "", "",
         "<image> %U", "tools/yaak_2024.13.0_amd64.AppImage", "Desktop/yaak.desktop"},
        {"com.gitbutler.app", "GitButler", Install::AppImage, Installed, Data | Cache, "gitbutler-tauri", "GitButler",
         "", "", "systemd-run --user --scope <image> %U", "opt/GitButler_0.14.4_amd64.AppImage",
         ".local/share/applications/gitbutler.desktop"},
        {"org.localsend.localsend_app", "LocalSend", Install::AppImage, Installed, Data, "localsend_app",
         "org.localsend.localsend_app", "", "", "sh -c \"sleep 10 && <image> --hidden\"",
         "Apps/LocalSend-1.15.4-linux-x86-64.AppImage", ".config/autostart/localsend.desktop"},
        // Renamed into ~/bin and known only through the launcher that runs it by that name.
        {"com.tinyrdm.app", "Tiny RDM", Install::AppImage, Installed, Config, "tiny-rdm", "", "", "", "tiny-rdm %U",
         "bin/tiny-rdm", ".local/share/applications/tiny-rdm.desktop", "com.tinyrdm.app"},
        {"org.kde.krita",
         "Krita",
         Install::AppImage,
         Installed,
         0,
         "krita",
         "org.kde.krita",
         "org.kde.krita",
         "desktop-application",
         "appimage-run <image> %U",
         ".local/opt/krita/krita-5.2.6-x86_64.AppImage",
         ".local/share/applications/krita.desktop",
         "",
         {".config/kritarc", ".local/share/krita/"}},
        // Run from where it was saved; electron-builder names the entry after the program.
        {"md.obsidian.Obsidian",
         "Obsidian",
         Install::AppImage,
         Installed,
         0,
         "obsidian",
         "obsidian",
         "",
         "",
         "",
         "Downloads/Obsidian-1.7.7.AppImage",
         "",
         "",
         {".config/obsidian/"}},
        {"io.github.clash-verge-rev.clash-verge-rev", "Clash Verge", Install::AppImage, Removed, Data},
        {"com.modrinth.theseus", "Modrinth App", Install::AppImage, Removed, Data},
    };
    return table;
}

QString RealAppsHome::build(FixtureTree &tree)
{
    // Names the desktop and download folders, so launchers in ~/Desktop and images in ~/Downloads
    // sit in the folders such a home declares.
    tree.file(QStringLiteral("home/.config/user-dirs.dirs"),
              QByteArray("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"));
    // Written on every build; none of them belongs to any app in the table.
    for (const char *file : SessionOwnFiles)
        tree.file(QStringLiteral("home/") + QLatin1String(file), 2048);
    // An empty system autostart folder, under the etc/xdg that locations gives as a config dir.
    tree.folder(QStringLiteral("etc/xdg/autostart"));
    for (const App &app : apps()) {
        // A folder of a settings file and a cache; an item of the other data not ending in "/" is one file.
        for (const QString &item : idFolders(app) + app.otherData) {
            const QString relative = QStringLiteral("home/") + item;
            const bool written = item.endsWith(u'/') || !app.otherData.contains(item)
                ? !tree.file(relative + QStringLiteral("/settings.json"), 4096).isEmpty()
                    && !tree.file(relative + QStringLiteral("/cache/blob"), 12288).isEmpty()
                : !tree.file(relative, 3000).isEmpty();
            // The first write that fails ends the build with its path; items already written stay.
            if (!written)
                return QStringLiteral("could not write %1").arg(tree.path(relative));
        }
        // Removed apps stop here, with only their data left.
        if (app.installed) {
            if (const QString error = installApp(tree, app); !error.isEmpty())
                return error;
        }
    }
    return {};
}

AppLocations RealAppsHome::locations(const QString &root)
{
    // Home and its XDG folders come from underHome; the system lists are set to folders in the
    // same tree, so installApp's files there are found.
    AppLocations locations = AppLocations::underHome(root + QStringLiteral("/home"));
    // var/lib/snapd/desktop is a data dir because its applications folder holds the snap entries.
    locations.dataDirs = {root + QStringLiteral("/usr/share"), root + QStringLiteral("/var/lib/snapd/desktop")};
    locations.configDirs = {root + QStringLiteral("/etc/xdg")};
    locations.systemFlatpak = root + QStringLiteral("/var/lib/flatpak");
    locations.systemMetainfoFolders = {root + QStringLiteral("/usr/share/metainfo")};
    return locations;
}

QStringList RealAppsHome::idFolders(const App &app)
{
    QStringList folders;
    // One folder per set bit, in FolderNames' order. Bottles with Container gives
    // .var/app/com.usebottles.bottles, and Pot with Config | Cache | Data gives .cache, .config
    // and .local/share folders of com.pot-app.desktop, in that order.
    for (const auto &[flag, folder] : FolderNames) {
        if (app.folders & flag)
            folders.append(QLatin1String(folder) + u'/' + QLatin1String(app.id));
    }
    return folders;
}

QStringList RealAppsHome::dataFolders(const App &app)
{
    QStringList folders = idFolders(app);
    // The "/" that marks a folder item is dropped, so Element's .config/Element/ is listed as
    // .config/Element.
    for (const QString &other : app.otherData)
        folders.append(other.endsWith(u'/') ? other.chopped(1) : other);
    return folders;
}

QString RealAppsHome::installedAs(const App &app)
{
    switch (app.install) {
    case Install::FlatpakUser:
        return QStringLiteral("Flatpak (user)");
    case Install::FlatpakSystem:
        return QStringLiteral("Flatpak (system)");
    case Install::Package:
        // An installed package with no entry is named by its component type, so Cantarell reads
        // "package of a font"; removed packages read just "package".
        return *app.entry || !app.installed ? QStringLiteral("package")
                                            : QStringLiteral("package of a %1").arg(QLatin1String(app.componentType));
    case Install::Snap:
        return QStringLiteral("snap");
    case Install::AppImage:
        // An AppImage with an image path shows it under ~, as in "AppImage
        // ~/Downloads/Obsidian-1.7.7.AppImage"; one without a path reads just "AppImage".
        return *app.image ? QStringLiteral("AppImage ~/") + app.image : QStringLiteral("AppImage");
    }
    return {};
}

QString RealAppsHome::label(const App &app)
{
    // For example "Pinta, Flatpak (user), removed" or "Files, package".
    return QStringLiteral("%1, %2%3")
        .arg(QString::fromUtf8(app.name), installedAs(app), app.installed ? QString() : QStringLiteral(", removed"));
}
