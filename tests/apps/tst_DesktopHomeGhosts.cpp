/*
 * Builds fixture homes from compact item lists and checks what the ghost scan and an app's
 * uninstall offer for each item. build turns each KIND:WHAT string into files, folders, links,
 * desktop entries, AppStream files, Flatpak deployments or AppImages in a FixtureTree. It records
 * in a Home the paths whose expected outcome is known, then points the service at the tree through
 * AppLocations. The first test compares the ticked and unticked ghost files with the L and R
 * lists. The second also checks which AppImages are listed, what one app's uninstall ticks and
 * sends to the trash, and that nothing else is removed. Rows that need a type-2 AppImage are
 * skipped with the reason AppImageFixture::missing() gives.
 */
#include "AppImageFixture.h"
#include "AppsFixture.h"
#include "FlatpakFixture.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "platform/FileName.h"

#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

// Homes as the desktops and their usual apps leave them, with those apps installed the way a distribution,
// Flatpak or an AppImage installs them: the ghost scan offers none of their data ticked, and every true
// leftover it does. Each item is KIND:WHAT, a name ending in "/" a folder:
//   C, K, D, S, V  an item in ~/.config, ~/.cache, ~/.local/share, ~/.local/state or ~/.var/app
//   E, U           a desktop entry ID|Name|Exec in the system's or the user's applications folder
//   M              an AppStream file ID|LAUNCHABLE in the system's metainfo folder
//   F              a Flatpak app ID|Name of the user installation
//   A, T           an AppImage FILE|DESKTOP ID|Name|program in ~/Applications, made as a real one; T: FILE
//                  alone, its image cut short
//   L              a true leftover: offered, ticked
//   R              data of an installed app known only by its name: offered unticked, looking installed
// and, for the homes where apps live anywhere the desktop can start them (a path is relative to home, <home>
// stands for it and <root> for the fixture's root, which holds usr/local/bin on the program search path and the
// mount folders media and media/u):
//   I              a real AppImage PATH|DESKTOP ID|Name|program; 1: a type-1 AppImage at PATH; H: the same whose
//                  root entry ID.desktop links to usr/share/applications/x.desktop, a link to its neighbour
//   N              a symbolic link PATH|TARGET
//   O, X           an ordinary file at PATH; X: an ELF program that is no AppImage
//   W              a file PATH|TEXT
//   Y, Z           an autostart entry ID|Name|Exec of the user's or the system's autostart folder
//   J              a Flatpak app ID|Name of a further installation that /etc/flatpak/installations.d names
//   0              a folder at PATH that cannot be listed
//   P              data of the app the row uninstalls: in its uninstall ticked, never a ghost
//   Q              data of another installed app: never ticked, as a ghost or in the uninstall
class DesktopHomeGhostsTest : public QObject
{
    Q_OBJECT

private:
    // Paths build records, by kind: L into leftovers, R into lookAlikes, P into own, Q into
    // others, and folders of kind 0 into locked. The kinds C, K, D, S and V are created but
    // recorded nowhere, so the scan may offer none of them.
    struct Home {
        QStringList leftovers;
        QStringList lookAlikes;
        QStringList own;
        QStringList others;
        // Folders set to mode 0. The second test restores them to 0755 through a scope guard,
        // which also runs when a check returns early.
        QStringList locked;
    };

    // Lays out home in the fixture and points the service at it; false when a kind is unknown or an AppImage
    // could not be made.
    static bool build(AppsFixture &fixture, const QStringList &home, Home &made)
    {
        // Home-data kinds and the folder under home each one names. Items of these kinds, like L,
        // R, P and Q, only create a file or folder and skip the kind chain below.
        const QHash<QChar, QString> folders{{u'C', QStringLiteral(".config")},
                                            {u'K', QStringLiteral(".cache")},
                                            {u'D', QStringLiteral(".local/share")},
                                            {u'S', QStringLiteral(".local/state")},
                                            {u'V', QStringLiteral(".var/app")}};
        // usr/share and etc/xdg are created up front and later become the only data and config
        // dirs, so E, M and Z items land where the service looks.
        const QString usr = fixture.tree.folder(QStringLiteral("usr/share"));
        const QString xdg = fixture.tree.folder(QStringLiteral("etc/xdg"));
        const QString root = fixture.tree.root();
        // A path below the root as the tree names it.
        const auto inTree = [&root](const QString &path) { return path.mid(root.size() + 1); };
        for (const QString &item : home) {
            const QChar kind = item.at(0);
            // mid(2) skips the kind letter and its colon. The placeholders are expanded before
            // splitting, so any part may use <home> or <root>.
            const QString what = QString(item.mid(2))
                                     .replace(QLatin1String("<home>"), fixture.home)
                                     .replace(QLatin1String("<root>"), root);
            const QStringList parts = what.split(u'|');
            QString relative;
            // L, R, P and Q already carry a path relative to home.
            if (folders.contains(kind))
                relative = folders.value(kind) + u'/' + what;
            else if (QStringView(u"LRPQ").contains(kind))
                relative = what;
            if (!relative.isEmpty()) {
                // A trailing slash makes a folder, passing 8192 to homeFolder; anything else makes
                // a file, passing 4096. The absolute path returned is what gets recorded.
                const QString path = relative.endsWith(u'/') ? fixture.homeFolder(relative.chopped(1), 8192)
                                                             : fixture.homeFile(relative, 4096);
                // Only the four outcome kinds are recorded; C, K, D, S and V map to no list.
                QStringList *list = kind == u'L' ? &made.leftovers
                    : kind == u'R'               ? &made.lookAlikes
                    : kind == u'P'               ? &made.own
                    : kind == u'Q'               ? &made.others
                                                 : nullptr;
                if (list)
                    list->append(path);
                continue;
            }
            // The first part taken as a path, either absolute or relative to home. The entry,
            // Flatpak and A/T kinds use it as an ID or file name instead.
            const QString file = parts.at(0).startsWith(u'/') ? parts.at(0) : fixture.home + u'/' + parts.at(0);
            if (kind == u'E' || kind == u'U' || kind == u'Y' || kind == u'Z') {
                // An item written ID|| splits into an empty name and an empty Exec, and its entry
                // keeps only the type, with no Name or Exec line.
                QByteArray entry("[Desktop Entry]\nType=Application\n");
                if (!parts.value(1).isEmpty())
                    entry += "Name=" + parts.at(1).toUtf8() + "\nExec=" + parts.at(2).toUtf8() + '\n';
                // E goes to the system applications folder, U to the user's, Y to the user's
                // autostart folder and Z to the system's.
                const QString folder = kind == u'E' ? QStringLiteral("usr/share/applications/")
                    : kind == u'U'                  ? QStringLiteral("home/.local/share/applications/")
                    : kind == u'Y'                  ? QStringLiteral("home/.config/autostart/")
                                                    : QStringLiteral("etc/xdg/autostart/");
                fixture.tree.file(folder + parts.at(0) + QStringLiteral(".desktop"), entry);
            } else if (kind == u'M') {
                // M writes an AppStream file named after its ID, whose launchable is the second
                // part.
                fixture.tree.file(QStringLiteral("usr/share/metainfo/") + parts.at(0) + QStringLiteral(".metainfo.xml"),
                                  AppImageFixture::metainfo(parts.at(0), parts.at(1)));
            } else if (kind == u'F' || kind == u'J') {
                // F deploys into the user installation and J into extra-flatpak, both at version
                // "1".
                FlatpakFixture::deploy(fixture.tree,
                                       kind == u'F' ? QStringLiteral("home/.local/share/flatpak")
                                                    : QStringLiteral("extra-flatpak"),
                                       {parts.at(0), parts.at(1), QStringLiteral("1")});
                // Each J item rewrites the same extra.conf, so every J app belongs to the one
                // installation named "extra", under <root>/extra-flatpak.
                if (kind == u'J')
                    fixture.tree.file(QStringLiteral("etc/flatpak/installations.d/extra.conf"),
                                      "[Installation \"extra\"]\nPath=" + FileName::encode(root) + "/extra-flatpak\n");
            } else if (kind == u'A' || kind == u'T' || kind == u'I' || kind == u'H') {
                const QString path =
                    kind == u'I' || kind == u'H' ? file : fixture.home + QStringLiteral("/Applications/") + parts.at(0);
                QList<AppImageFixture::Item> items = kind == u'T'
                    ? AppImageFixture::app(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("x"))
                    : AppImageFixture::app(parts.at(1), parts.at(2), parts.at(3));
                // For H:Applications/Tiny_RDM.AppImage|com.tinyrdm.app|Tiny RDM|tiny-rdm, the
                // entry moves to usr/share/applications/tiny-rdm.desktop. The root entry
                // com.tinyrdm.app.desktop then links to x.desktop, which links on to
                // tiny-rdm.desktop, so the ID is reached only by following two links.
                if (kind == u'H') {
                    // No AppStream file to name the id: only the chain of links does.
                    items.removeAt(1);
                    const QString applications = QStringLiteral("usr/share/applications/");
                    items.first().path = applications + parts.at(3) + QStringLiteral(".desktop");
                    items.append(
                        {parts.at(1) + QStringLiteral(".desktop"), {}, applications + QStringLiteral("x.desktop")});
                    items.append(
                        {applications + QStringLiteral("x.desktop"), {}, parts.at(3) + QStringLiteral(".desktop")});
                }
                // A failure to make the image, or for T to cut it short, makes build return false
                // and the calling QVERIFY fail.
                if (!AppImageFixture::make(path, items) || (kind == u'T' && !AppImageFixture::cutShort(path)))
                    return false;
            } else if (kind == u'1') {
                if (!AppImageFixture::makeTypeOne(file))
                    return false;
            } else if (kind == u'N') {
                // A relative link target is taken from home; the link itself may sit under home or
                // under <root>.
                const QString target = parts.at(1).startsWith(u'/') ? parts.at(1) : fixture.home + u'/' + parts.at(1);
                fixture.tree.link(inTree(file), target);
            } else if (kind == u'O') {
                fixture.tree.file(inTree(file), 4096);
            } else if (kind == u'X') {
                // X writes AppImageFixture::runtime(0) as the whole file content.
                fixture.tree.file(inTree(file), AppImageFixture::runtime(0));
            } else if (kind == u'W') {
                fixture.tree.file(inTree(file), parts.at(1).toUtf8());
            } else if (kind == u'0') {
                fixture.tree.folder(inTree(file));
                // Mode 0 removes every permission so that listing the folder fails for an ordinary
                // user. A chmod that fails aborts build.
                if (::chmod(FileName::encode(file).constData(), 0) != 0)
                    return false;
                made.locked.append(file);
            } else {
                // An unknown kind letter fails the row instead of being skipped silently.
                return false;
            }
        }
        // The user folders come from the home's own user-dirs.dirs, read now that it is written.
        AppLocations locations = AppLocations::underHome(fixture.home, fixture.root);
        // These lists replace the system-wide folders underHome chose, so only the tree's entries,
        // AppStream files and autostart files are read.
        locations.dataDirs = {usr};
        locations.configDirs = {xdg};
        locations.systemMetainfoFolders = {usr + QStringLiteral("/metainfo")};
        // Programs are searched in <root>/usr/local/bin, ~/bin and ~/.local/bin, which lets the
        // rows whose entries run tiny-rdm by its bare name find the AppImage.
        locations.programFolders = {fixture.tree.folder(QStringLiteral("usr/local/bin")),
                                    fixture.home + QStringLiteral("/bin"),
                                    fixture.home + QStringLiteral("/.local/bin")};
        // Only media and media/u exist in the tree, so paths under <root>/media/u/disk stand for a
        // disk that is not mounted.
        locations.mountFolders = {fixture.tree.folder(QStringLiteral("media")),
                                  fixture.tree.folder(QStringLiteral("media/u"))};
        // installations.d inside the tree, read for the J items and for the row whose W item
        // writes sd.conf there.
        locations.flatpakInstallationsConfig = root + QStringLiteral("/etc/flatpak/installations.d");
        // Set only after every item is written, since underHome reads the home's user-dirs.dirs.
        fixture.service.setLocations(locations);
        return true;
    }

    // Why home cannot be made here: it holds an AppImage of type 2 and mksquashfs is missing.
    static QString needsSquashfs(const QStringList &home)
    {
        const bool needs = std::any_of(home.cbegin(), home.cend(),
                                       [](const QString &item) { return QStringView(u"ATIH").contains(item.at(0)); });
        return needs ? AppImageFixture::missing() : QString();
    }

private Q_SLOTS:
    // One row per home. Since the test compares the full ticked and unticked lists, any item other
    // than L or R must not appear as a ghost file at all.
    void installedAppsDataIsNeverOfferedTicked_data()
    {
        QTest::addColumn<QStringList>("home");
        // What every freedesktop session writes, whatever the desktop.
        const QStringList everyDesktop{
            "C:mimeapps.list", "C:user-dirs.dirs", "C:user-dirs.locale", "C:pulse/", "C:autostart/", "C:fontconfig/",
            "C:gtk-3.0/", "C:dconf/", "C:menus/", "C:Trolltech.conf", "K:fontconfig/", "K:thumbnails/",
            "K:mesa_shader_cache/", "K:gstreamer-1.0/",
            "K:event-sound-cache.tdb.5f3a9c0d1e2b4a6c8d7e9f0a1b2c3d4e.x86_64-pc-linux-gnu", "D:recently-used.xbel",
            "D:Trash/", "D:applications/", "D:icons/", "D:gvfs-metadata/", "D:keyrings/", "D:sounds/",
            "S:wireplumber/", "S:lesshst"};
        // Data under KDE's namespace that no installed id names (its frameworks') is the desktop's own when KDE's
        // apps are installed with the system: not offered.
        QTest::newRow("KDE Plasma and GNOME") << QStringList{
            "C:plasma-org.kde.plasma.desktop-appletsrc", "C:plasmashellrc", "C:plasmarc", "C:plasma-localerc",
            "C:plasmanotifyrc", "C:plasma-workspace/", "C:plasma-welcomerc", "C:PlasmaUserFeedback", "C:kdeglobals",
            "C:kdeglobals.lock", "C:kwinrc", "C:kwinrulesrc", "C:kwinoutputconfig.json", "C:kglobalshortcutsrc",
            "C:khotkeysrc", "C:kded5rc", "C:kded6rc", "C:ksmserverrc", "C:kscreenlockerrc", "C:ksplashrc",
            "C:kcminputrc", "C:kcmfonts", "C:kxkbrc", "C:ktimezonedrc", "C:krunnerrc", "C:kactivitymanagerdrc",
            "C:kactivitymanagerd-statsrc", "C:kactivitymanagerd-pluginsrc", "C:kactivitymanagerd-switcher",
            "C:baloofilerc", "C:baloofileinformationrc", "C:powerdevilrc", "C:powermanagementprofilesrc",
            "C:bluedevilglobalrc", "C:kwalletrc", "C:kwalletmanager5rc", "C:kiorc", "C:kservicemenurc", "C:breezerc",
            "C:kdedefaults/", "C:kdeconnect/", "C:KDE/", "C:kde.org/", "C:akonadi/", "C:akonadi_migrationrc",
            "C:emaildefaults", "C:kmail2rc", "C:dolphinrc", "C:konsolerc", "C:katerc", "C:katevirc",
            "C:okularpartrc", "C:okularrc", "C:gwenviewrc", "C:spectaclerc", "C:systemsettingsrc", "C:discoverrc",
            "C:kinfocenterrc", "C:kconf_updaterc", "C:xdg-desktop-portal-kderc", "C:kfontinstuirc",
            "C:device_automounter_kcmrc", "C:kded_device_automounterrc", "C:klipperrc", "C:kmixrc", "C:kgammarc",
            "C:trashrc", "C:gtkrc", "C:gtkrc-2.0", "C:Trolltech.conf", "C:QtProject.conf", "C:menus/", "C:dconf/",
            "C:gnome-initial-setup-done", "C:gnome-session/", "C:goa-1.0/", "C:evolution/", "C:ibus/", "C:enchant/",
            "C:monitors.xml", "C:monitors.xml~", "C:nautilus/", "C:gtk-3.0/", "C:gtk-4.0/", "C:eog/", "C:totem/",
            "C:yelp/", "C:gnome-boxes/", "C:org.gnome.TextEditor/", "C:pulse/", "C:pipewire/", "C:wireplumber/",
            "C:systemd/", "C:environment.d/", "C:autostart/", "C:fontconfig/", "C:mimeapps.list", "C:user-dirs.dirs",
            "C:user-dirs.locale", "C:htop/", "C:procps/", "C:vlc/", "C:mpv/", "C:libreoffice/", "C:google-chrome/",
            "C:chromium/", "C:BraveSoftware/", "C:Code/", "C:qBittorrent/", "C:mozilla/", "C:session/",
            "C:xsettingsd/", "K:event-sound-cache.tdb.0f1a9d3c5b7e4a2c8d6b1e3f5a7c9b0d.x86_64-pc-linux-gnu",
            "K:mesa_shader_cache/", "K:mesa_shader_cache_db/", "K:fontconfig/", "K:thumbnails/", "K:tracker3/",
            "K:gnome-software/", "K:gnome-desktop-thumbnailer/", "K:evolution/", "K:ibus/", "K:gstreamer-1.0/",
            "K:babl/", "K:gegl-0.4/", "K:libgweather/", "K:webkitgtk/", "K:flatpak/",
            "K:ksycoca6_en_x8rW9Rtu0ZcE6zkKw3Cb8ZJBlA0=", "K:ksycoca5_en-GB_Zm9vYmFyYmF6cXV4", "K:icon-cache.kcache",
            "K:plasma_theme_breeze-dark_v5.27.kcache", "K:plasma-svgelements-breeze-dark_v5.27", "K:plasmashell/",
            "K:krunner/", "K:kioexec/", "K:kscreen/", "K:ksplash/", "K:kcrash-metadata/", "K:kwin/", "K:drkonqi/",
            "K:akonadi/", "K:kactivitymanagerd/", "K:kdeconnect.daemon/", "K:kdeconnect.app/",
            "K:org.kde.dirmodel-qml.kcache", "K:org.kde.konsole/", "K:qtshadercache-x86_64-little_endian-lp64/",
            "K:mozilla/", "K:google-chrome/", "K:chromium/", "K:pip/", "K:yarn/", "K:go-build/", "K:JetBrains/",
            "K:vlc/", "K:nvidia/", "K:sessions/", "K:gnome-calculator/", "K:org.gnome.Nautilus/", "K:dconf/",
            "K:yelp/", "D:recently-used.xbel", "D:user-places.xbel", "D:user-places.xbel.bak",
            "D:user-places.xbel.tbcache", "D:gvfs-metadata/", "D:keyrings/", "D:Trash/", "D:applications/",
            "D:flatpak/", "D:icons/", "D:fonts/", "D:mime/", "D:sounds/", "D:backgrounds/", "D:desktop-directories/",
            "D:gnome-shell/", "D:gnome-settings-daemon/", "D:evolution/", "D:tracker/", "D:nautilus/", "D:totem/",
            "D:webkitgtk/", "D:gstreamer-1.0/", "D:gnome-remote-desktop/", "D:icc/", "D:xorg/", "D:sddm/",
            "D:systemd/", "D:kactivitymanagerd/", "D:baloo/", "D:akonadi/", "D:kwalletd/", "D:konsole/",
            "D:dolphin/", "D:kscreen/", "D:kded6/", "D:kxmlgui5/", "D:plasma/", "D:plasmashell/", "D:klipper/",
            "D:kcookiejar/", "D:RecentDocuments/", "D:kate/", "D:okular/", "D:gwenview/", "D:color-schemes/",
            "D:aurorae/", "D:knewstuff3/", "D:kpeople/", "D:kwin/", "D:kservices5/",
            "D:org.kde.syndication/",
            "D:org.gnome.TextEditor/", "D:vlc/", "S:wireplumber/", "S:dolphinstaterc", "S:konsolestaterc",
            "S:katestaterc", "S:systemsettingsstaterc", "S:okularstaterc", "S:gwenviewstaterc",
            "S:plasmashellstaterc", "S:kwinstaterc", "S:lesshst", "S:mpv/", "S:org.gnome.Nautilus/",
            "E:org.kde.dolphin||", "E:org.kde.konsole||", "E:org.kde.plasmashell||", "E:org.kde.kate||",
            "E:org.kde.okular||", "E:org.kde.gwenview||", "E:org.kde.spectacle||", "E:org.kde.discover||",
            "E:org.kde.kinfocenter||", "E:systemsettings||", "E:org.gnome.Nautilus||", "E:org.gnome.TextEditor||",
            "E:org.gnome.Settings||", "E:org.gnome.Software||", "E:org.gnome.Terminal||", "E:org.gnome.Evolution||",
            "E:org.gnome.Calculator||", "E:yelp||", "E:firefox-esr||", "E:vlc||", "E:libreoffice-writer||",
            "E:htop||", "E:mpv||", "E:google-chrome||", "E:chromium||", "E:code||", "F:org.mozilla.firefox|Firefox",
            "V:org.mozilla.firefox/", "L:.cache/com.vendor.gone/"};
        // After some use: the frameworks, the shell and freedesktop's services keep data under their namespaces;
        // a removed app's is offered, in ~/.var/app whatever its namespace.
        QTest::newRow("KDE Plasma after some use") << everyDesktop + QStringList{
            "C:kdeglobals", "C:kwinrc", "C:plasmashellrc", "C:plasma-org.kde.plasma.desktop-appletsrc", "C:dolphinrc",
            "C:konsolerc", "K:plasmashell/", "K:org.kde.dirmodel-qml/", "K:org.kde.dirmodel-qml.kcache",
            "K:org.kde.unitconversion/", "D:org.kde.syntax-highlighting/", "D:org.kde.kwalletd/",
            "S:org.kde.kscreen/", "C:org.kde.kdeconnect/", "K:org.freedesktop.IBus/", "D:org.freedesktop.Tracker3/",
            "E:org.kde.dolphin|Dolphin|dolphin %u", "E:org.kde.konsole|Konsole|konsole",
            "E:org.kde.plasmashell|Plasma|plasmashell", "E:systemsettings|System Settings|systemsettings",
            "M:org.kde.dolphin|org.kde.dolphin.desktop", "F:org.mozilla.firefox|Firefox", "V:org.mozilla.firefox/",
            "L:.var/app/org.kde.kdenlive/", "L:.local/share/org.gnome.Lollypop/", "L:.cache/com.vendor.gone/"};
        // KDE's namespace held by a Flatpak alone is no desktop's: its leftovers there are offered unticked.
        QTest::newRow("GNOME after some use") << everyDesktop + QStringList{
            "C:gnome-initial-setup-done", "C:goa-1.0/", "C:nautilus/", "K:tracker3/", "D:gnome-shell/",
            "K:org.gnome.Software/", "D:org.gnome.SettingsDaemon/", "S:org.gnome.Shell/", "D:org.gnome.TextEditor/",
            "C:org.gnome.Epiphany/", "K:org.freedesktop.portal.Desktop/",
            "E:org.gnome.Nautilus|Files|nautilus --new-window %U", "E:org.gnome.Settings|Settings|gnome-control-center",
            "E:org.gnome.Software|Software|gnome-software", "M:org.gnome.Nautilus|org.gnome.Nautilus.desktop",
            "E:org.gnome.Shell|GNOME Shell|/usr/bin/gnome-shell",
            "F:org.kde.okular|Okular", "V:org.kde.okular/", "R:.local/share/org.kde.syntax-highlighting/",
            "L:.var/app/org.gnome.Lollypop/", "L:.cache/com.vendor.gone/"};
        // A namespace is the desktop's own when the desktop itself is installed with the system (its shell's entry,
        // or a session naming it), never because one app of it is: a removed KDE app's data on a GNOME desktop with
        // the distribution's Okular is offered, unticked under the namespace Okular holds.
        QTest::newRow("GNOME with one KDE app from the distribution") << everyDesktop + QStringList{
            "E:org.gnome.Shell|GNOME Shell|/usr/bin/gnome-shell", "E:org.gnome.Nautilus|Files|nautilus --new-window %U",
            "S:org.gnome.Shell/", "D:org.gnome.SettingsDaemon/", "E:org.kde.okular|Okular|okular %U",
            "M:org.kde.okular|org.kde.okular.desktop", "C:okularrc", "D:okular/", "R:.local/share/org.kde.kdenlive/",
            "R:.cache/org.kde.kdenlive/", "L:.cache/com.vendor.gone/"};
        // A session file whose DesktopNames is KDE, with no shell entry, must be enough to treat
        // the org.kde framework data in its row as the desktop's own.
        const QString plasmaSession = QStringLiteral("W:<root>/usr/share/xsessions/plasma.desktop|[Desktop Entry]\n"
                                                     "Type=XSession\nExec=/usr/bin/startplasma-x11\nDesktopNames=KDE\n");
        // Okular's entry here has no AppStream file; the three org.kde folders stay out of the
        // ghosts because of the session, and only the vendor leftover is offered.
        QTest::newRow("Plasma known by its session") << everyDesktop + QStringList{
            plasmaSession, "E:org.kde.okular|Okular|okular %U", "D:org.kde.syntax-highlighting/",
            "K:org.kde.dirmodel-qml/", "S:org.kde.kscreen/", "L:.cache/com.vendor.gone/"};
        // plasmashell's entry is only in the system's autostart, which still counts as the shell
        // installed with the system. The frameworks' org.kde data stays out, while kdenlive's
        // ~/.var/app folder is offered ticked.
        QTest::newRow("Plasma's shell started by the system's autostart") << everyDesktop + QStringList{
            "Z:org.kde.plasmashell|Plasma|plasmashell", "D:org.kde.syntax-highlighting/", "K:org.kde.unitconversion/",
            "L:.var/app/org.kde.kdenlive/", "L:.cache/com.vendor.gone/"};
        // DesktopNames lists two names, ubuntu and GNOME; GNOME among them keeps org.gnome data
        // out. kdenlive's org.kde folder is ticked, since no KDE desktop is installed.
        QTest::newRow("GNOME known by a session of two names") << everyDesktop + QStringList{
            "W:<root>/usr/share/wayland-sessions/ubuntu.desktop|[Desktop Entry]\nName=Ubuntu\nExec=gnome-session\n"
            "DesktopNames=ubuntu:GNOME\n",
            "D:org.gnome.SettingsDaemon/", "S:org.gnome.Shell/", "L:.local/share/org.kde.kdenlive/",
            "L:.cache/com.vendor.gone/"};
        // X-Cinnamon names the desktop, so org.cinnamon data stays out, while Lollypop's org.gnome
        // folder is still offered ticked.
        QTest::newRow("Cinnamon known by its session") << everyDesktop + QStringList{
            "W:<root>/usr/share/xsessions/cinnamon.desktop|[Desktop Entry]\nName=Cinnamon\nExec=cinnamon-session\n"
            "DesktopNames=X-Cinnamon\n",
            "C:org.cinnamon.Settings/", "L:.local/share/org.gnome.Lollypop/", "L:.cache/com.vendor.gone/"};
        // The user's own entry of a shell's id is no desktop installed with the system.
        QTest::newRow("a shell's id in the user's own entry") << everyDesktop + QStringList{
            "U:org.kde.plasmashell|Plasma|plasmashell", "R:.local/share/org.kde.syntax-highlighting/",
            "L:.cache/com.vendor.gone/"};
        // No desktop namespace is marked by a shell or a session here, and XFCE's data uses plain
        // names. Clash Verge's entry ID holds a space and no dotted ID, so its data is tied to it
        // only by name and is offered unticked.
        QTest::newRow("XFCE") << everyDesktop + QStringList{
            "C:xfce4/", "C:Thunar/", "C:xfce4-dict/", "C:ristretto/", "C:parole/",
            "C:catfish/", "C:Mousepad/", "C:xarchiver/", "C:galculator/", "C:xfce4-screenshooter", "C:libfm/",
            "K:sessions/", "K:xfce4/", "K:ristretto/", "D:xfce4/", "D:Thunar/", "D:ristretto/", "D:parole/",
            "D:xorg/", "E:thunar|Thunar File Manager|thunar %F", "E:xfce4-terminal|Xfce Terminal|xfce4-terminal",
            "E:org.xfce.mousepad|Mousepad|mousepad %U", "E:org.xfce.ristretto|Ristretto Image Viewer|ristretto %F",
            "E:org.xfce.Parole|Parole Media Player|parole %U", "E:org.xfce.Catfish|Catfish File Search|catfish",
            "E:xfce-settings-manager|Settings Manager|xfce4-settings-manager",
            "E:org.xfce.taskmanager|Task Manager|xfce4-taskmanager",
            "E:org.xfce.screenshooter|Screenshot|xfce4-screenshooter", "E:xarchiver|Xarchiver|xarchiver %f",
            "E:galculator|Galculator|galculator", "E:firefox-esr|Firefox ESR|/usr/lib/firefox-esr/firefox-esr %u",
            "M:org.xfce.mousepad|org.xfce.mousepad.desktop", "M:org.xfce.ristretto|org.xfce.ristretto.desktop",
            "M:org.xfce.Parole|org.xfce.Parole.desktop", "M:org.xfce.Catfish|org.xfce.Catfish.desktop",
            "M:org.xfce.taskmanager|org.xfce.taskmanager.desktop", "K:org.xfce.Catfish/", "K:mozilla/",
            "E:Clash Verge|Clash Verge|clash-verge", "R:.local/share/io.github.clash-verge-rev.clash-verge-rev/",
            "R:.config/io.github.clash-verge-rev.clash-verge-rev/", "L:.var/app/com.spotify.Client/",
            "L:.cache/com.vendor.gone/"};
        // The Nextcloud AppImage's folders, named like the app, stay out. FlClash's entry runs
        // /usr/bin/FlClash and names no ID, so com.follow.clash is offered unticked.
        QTest::newRow("Cinnamon") << everyDesktop + QStringList{
            "C:cinnamon/", "C:nemo/", "C:cinnamon-session/", "C:xed/", "C:hypnotix/",
            "K:cinnamon/", "K:xreader/", "D:cinnamon/", "D:nemo/", "D:xed/", "E:nemo|Files|nemo %U",
            "E:org.x.editor|Text Editor|xed %U", "E:org.x.viewer|Image Viewer|xviewer %U",
            "E:xreader|Document Viewer|xreader %U", "E:cinnamon-settings|System Settings|cinnamon-settings",
            "E:org.gnome.Terminal|Terminal|gnome-terminal", "E:org.x.Warpinator|Warpinator|warpinator",
            "E:mintinstall|Software Manager|mintinstall", "E:hypnotix|Hypnotix|hypnotix",
            "M:org.x.editor|org.x.editor.desktop", "M:org.x.viewer|org.x.viewer.desktop",
            "M:org.x.Warpinator|org.x.Warpinator.desktop", "K:org.x.Warpinator/", "D:org.x.editor/",
            "F:com.github.tchx84.Flatseal|Flatseal", "V:com.github.tchx84.Flatseal/",
            "A:Nextcloud-3.13.0-x86_64.AppImage|com.nextcloud.desktopclient.nextcloud|Nextcloud|nextcloud",
            "C:Nextcloud/", "K:Nextcloud/", "L:.var/app/org.gimp.GIMP/", "L:.local/state/io.removed.app/",
            "E:FlClash|FlClash|/usr/bin/FlClash", "R:.local/share/com.follow.clash/"};
        // Kate as an AppImage holds the org.kde namespace, so syntax-highlighting data no
        // installed ID names is offered unticked, as Okular's namespace is on GNOME.
        QTest::newRow("MATE") << everyDesktop + QStringList{
            "C:caja/", "C:mate/", "C:mate-session/", "C:pluma/", "C:engrampa/",
            "C:atril/", "C:eom/", "K:mate/", "K:atril/", "D:caja/", "D:mate/",
            "E:caja-browser|Caja|caja --no-desktop --browser %U", "E:pluma|Pluma|pluma %U",
            "E:atril|Atril Document Viewer|atril %U", "E:eom|Eye of MATE|eom %U", "E:engrampa|Engrampa|engrampa %U",
            "E:mate-terminal|MATE Terminal|mate-terminal",
            "E:mate-system-monitor|System Monitor|mate-system-monitor",
            "E:mate-control-center|Control Center|mate-control-center",
            "E:org.gnome.Rhythmbox3|Rhythmbox|rhythmbox %U", "M:org.gnome.Rhythmbox3|org.gnome.Rhythmbox3.desktop",
            "K:org.gnome.Rhythmbox3/", "D:rhythmbox/", "A:Kate-23.08.5-x86_64.AppImage|org.kde.kate|Kate|kate",
            "C:katerc", "D:kate/", "R:.local/share/org.kde.syntax-highlighting/", "L:.var/app/org.videolan.VLC/",
            "L:.cache/org.removed.Tool/"};
        // pot's desktop ID is just "pot", so its com.pot-app.desktop folders match it only by
        // name, and all three are offered unticked.
        QTest::newRow("LXQt") << everyDesktop + QStringList{
            "C:lxqt/", "C:pcmanfm-qt/", "C:qterminal.org/", "C:featherpad/",
            "C:lximage-qt/", "C:screengrab/", "C:openbox/", "K:openbox/",
            "K:qtshadercache-x86_64-little_endian-lp64/", "D:lxqt/",
            "E:pcmanfm-qt|PCManFM-Qt File Manager|pcmanfm-qt %U", "E:qterminal|QTerminal|qterminal",
            "E:featherpad|FeatherPad|featherpad %U", "E:lximage-qt|LXImage-Qt|lximage-qt",
            "E:lxqt-config|LXQt Configuration Center|lxqt-config", "E:screengrab|ScreenGrab|screengrab",
            "A:pot_3.0.6_amd64.AppImage|pot|pot|pot", "R:.config/com.pot-app.desktop/",
            "R:.cache/com.pot-app.desktop/", "R:.local/share/com.pot-app.desktop/",
            "L:.var/app/com.discordapp.Discord/", "L:.config/net.maker.tool/"};
        // Foliate is installed through an entry and an AppStream file, so its data stays out; only
        // Discord's ~/.var/app folder and Zed's data are ticked.
        QTest::newRow("Budgie") << everyDesktop + QStringList{
            "C:budgie-desktop/", "C:gnome-session/", "C:nautilus/", "C:plank/",
            "K:gnome-software/", "K:tracker3/", "D:nautilus/",
            "E:budgie-desktop-settings|Budgie Desktop Settings|budgie-desktop-settings",
            "E:org.gnome.Nautilus|Files|nautilus --new-window", "E:com.gexperts.Tilix|Tilix|tilix",
            "E:org.gnome.Software|Software|gnome-software", "E:org.gnome.Calculator|Calculator|gnome-calculator",
            "M:com.gexperts.Tilix|com.gexperts.Tilix.desktop", "M:org.gnome.Nautilus|org.gnome.Nautilus.desktop",
            "M:org.gnome.Software|org.gnome.Software.desktop", "M:org.gnome.Calculator|org.gnome.Calculator.desktop",
            "K:com.gexperts.Tilix/", "E:com.github.johnfactotum.Foliate|Foliate|foliate %U",
            "M:com.github.johnfactotum.Foliate|com.github.johnfactotum.Foliate.desktop",
            "D:com.github.johnfactotum.Foliate/", "K:com.github.johnfactotum.Foliate/", "K:org.gnome.Calculator/",
            "L:.var/app/com.discordapp.Discord/", "L:.local/share/dev.zed.Zed/"};
        // No everyDesktop here. foot's AppStream ID differs from its entry's, and the Zettlr
        // image, known only by its file name, leaves its dotted-ID data unticked.
        QTest::newRow("Sway") << QStringList{
            "C:sway/", "C:waybar/", "C:mako/", "C:foot/", "C:wofi/", "C:kanshi/", "C:swaylock/", "C:i3status/",
            "C:mimeapps.list", "C:user-dirs.dirs", "C:pulse/", "C:fontconfig/", "K:wofi-drun", "K:fontconfig/",
            "K:mesa_shader_cache/", "D:recently-used.xbel", "D:Trash/", "D:applications/", "S:wireplumber/",
            "S:mpv/", "E:foot|Foot|foot", "E:footclient|Foot Client|footclient",
            "E:foot-server|Foot Server|foot --server", "E:org.pulseaudio.pavucontrol|Volume Control|pavucontrol",
            "E:imv|imv|imv %F", "E:mpv|mpv Media Player|mpv --player-operation-mode=pseudo-gui -- %U",
            "M:org.codeberg.dnkl.foot|foot.desktop",
            "M:org.pulseaudio.pavucontrol|org.pulseaudio.pavucontrol.desktop", "M:io.mpv.Mpv|mpv.desktop",
            "F:org.mozilla.firefox|Firefox", "V:org.mozilla.firefox/", "T:Zettlr-3.0.0-x86_64.AppImage", "C:Zettlr/",
            "R:.config/com.zettlr.Zettlr/", "L:.cache/com.vendor.gone/", "L:.var/app/com.obsproject.Studio/"};
        // Several apps are installed twice (Nextcloud and Krita as entry and AppImage, VSCodium as
        // codium both ways). Every folder of theirs stays out; only the four L items are ticked.
        QTest::newRow("developer's home") << everyDesktop + QStringList{
            "C:Code/", "C:VSCodium/", "C:JetBrains/", "C:git/", "C:gh/", "C:nvim/",
            "C:pypoetry/", "C:containers/", "C:lazygit/", "C:htop/", "C:Nextcloud/", "C:lutris/", "C:rclone/",
            "C:kitty/", "C:starship.toml", "K:pip/", "K:go-build/", "K:JetBrains/", "K:yarn/", "K:node-gyp/",
            "K:typescript/", "K:ms-playwright/", "K:pypoetry/", "K:pnpm/", "K:vscode-cpptools/", "K:nvidia/",
            "K:lutris/", "K:winetricks/", "K:electron/", "K:electron-builder/", "K:clangd/", "K:ccache/",
            "D:JetBrains/", "D:nvim/", "D:containers/", "D:virtualenv/", "D:Steam/", "D:lutris/", "D:vulkan/",
            "D:DBeaverData/", "D:pnpm/", "D:krita/", "S:nvim/",
            "E:code|Visual Studio Code|/usr/share/code/code --unity-launch %F",
            "E:codium|VSCodium|/usr/share/codium/codium %F", "E:org.wireshark.Wireshark|Wireshark|wireshark %f",
            "E:steam|Steam|/usr/games/steam %U", "E:dbeaver-ce|DBeaver Community|/usr/share/dbeaver-ce/dbeaver",
            "E:virtualbox|VirtualBox|VirtualBox %U", "E:nvim|Neovim|nvim %F", "E:kitty|kitty|kitty",
            "E:wine|Wine Windows Program Loader|wine start /unix %f", "E:net.lutris.Lutris|Lutris|lutris %U",
            "E:com.nextcloud.desktopclient.nextcloud|Nextcloud Desktop|nextcloud %u",
            "E:org.kde.krita|Krita|krita %U",
            "U:jetbrains-toolbox|JetBrains Toolbox|/opt/jetbrains-toolbox/bin/jetbrains-toolbox",
            "M:org.wireshark.Wireshark|org.wireshark.Wireshark.desktop",
            "M:net.lutris.Lutris|net.lutris.Lutris.desktop",
            "M:com.nextcloud.desktopclient.nextcloud|com.nextcloud.desktopclient.nextcloud.desktop",
            "M:org.kde.krita|org.kde.krita.desktop", "K:net.lutris.Lutris/", "K:org.kde.krita/",
            "F:com.getpostman.Postman|Postman", "F:md.obsidian.Obsidian|Obsidian", "F:com.slack.Slack|Slack",
            "F:io.podman_desktop.PodmanDesktop|Podman Desktop", "V:com.getpostman.Postman/",
            "V:md.obsidian.Obsidian/", "V:com.slack.Slack/", "V:io.podman_desktop.PodmanDesktop/",
            "A:Nextcloud-3.13.0-x86_64.AppImage|com.nextcloud.desktopclient.nextcloud|Nextcloud|nextcloud",
            "A:VSCodium-1.90.0.24158-x86_64.AppImage|codium|VSCodium|codium",
            "A:krita-5.2.2-x86_64.AppImage|org.kde.krita|Krita|krita", "L:.var/app/com.spotify.Client/",
            "L:.var/app/org.gimp.GIMP/", "L:.local/share/dev.zed.Zed/", "L:.cache/com.vendor.gone/"};
    }
    // Each ghost's selected and looksInstalled flags must follow its files, and each file must be
    // ticked exactly when it does not look installed.
    void installedAppsDataIsNeverOfferedTicked()
    {
        QFETCH(QStringList, home);
        if (const QString missing = needsSquashfs(home); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        AppsFixture fixture;
        Home made;
        // build returns false on an unknown kind or an AppImage it could not make, which fails the
        // row here.
        QVERIFY(build(fixture, home, made));
        QStringList &leftovers = made.leftovers;
        QStringList &lookAlikes = made.lookAlikes;

        QVERIFY(fixture.scanGhosts());
        QStringList ticked;
        QStringList unticked;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            // A file is unticked only when it looks installed, and its group follows its files.
            const auto any = [&ghost](bool AssociatedFile::*flag) {
                return std::any_of(ghost.files.cbegin(), ghost.files.cend(),
                                   [flag](const AssociatedFile &file) { return file.*flag; });
            };
            // A group is ticked when any of its files is, and looks installed when any of its
            // files does.
            QCOMPARE(ghost.selected, any(&AssociatedFile::selected));
            QCOMPARE(ghost.looksInstalled, any(&AssociatedFile::looksInstalled));
            for (const AssociatedFile &file : ghost.files) {
                QCOMPARE(file.selected, !file.looksInstalled);
                (file.selected ? ticked : unticked).append(file.path);
            }
        }
        // Sorted on both sides because only the sets are compared, not the order the scan lists
        // ghosts in.
        ticked.sort();
        unticked.sort();
        leftovers.sort();
        lookAlikes.sort();
        QCOMPARE(ticked, leftovers);
        QCOMPARE(unticked, lookAlikes);
    }

    // Wherever the desktop can start an app (an AppImage by its header, through a link, a folder down, in the
    // download folder, where a launcher or an autostart entry points; a package run by a shell launcher or a
    // hyphenated program; an AppImage known only by its file name), its data is never offered ticked: not in
    // the Ghost Files tab, not in the uninstall of another app (or another copy) beside it, whose own data is.
    void dataOfAppsAnywhereTheDesktopStartsThemIsKept_data()
    {
        QTest::addColumn<QStringList>("home");
        QTest::addColumn<QStringList>("apps");   // the AppImages listed, by path
        QTest::addColumn<QString>("uninstall"); // the app whose uninstall is looked at, by path; empty: none
        // The two L items most rows start from. The rows with a place that cannot be read use
        // other lists, so that case can be told apart.
        const QStringList leftovers{"L:.cache/com.vendor.gone/", "L:.var/app/org.gimp.GIMP/"};
        // A non-ASCII folder name, so the download folder has to come from user-dirs.dirs rather
        // than a fixed name.
        const QString downloads = QStringLiteral("T\u00e9l\u00e9chargements/");
        // A W item writing XDG_DOWNLOAD_DIR="$HOME/Téléchargements" into user-dirs.dirs. build
        // writes it before underHome reads it.
        const QString userDirs = "W:.config/user-dirs.dirs|XDG_DOWNLOAD_DIR=\"$HOME/" + downloads.chopped(1) + "\"\n";
        // Of the three files in ~/.local/bin, only the AppImage is listed; the plain file and the
        // ELF program are not.
        QTest::newRow("AppImage renamed to a command in ~/.local/bin")
            << leftovers + QStringList{"I:.local/bin/spotube|com.github.KRTirtho.Spotube|Spotube|spotube",
                                       "O:.local/bin/yt-dlp", "X:.local/bin/rg",
                                       "P:.local/share/com.github.KRTirtho.Spotube/",
                                       "P:.cache/com.github.KRTirtho.Spotube/"}
            << QStringList{".local/bin/spotube"} << ".local/bin/spotube";
        // One link leads to the real image, one to itself, one to a missing file and one to its
        // own folder. Only the image is listed, under its real path, and the looping and dangling
        // links break nothing.
        QTest::newRow("AppImage linked from ~/Applications")
            << leftovers + QStringList{"I:.local/opt/pot/pot_3.0.6_amd64.AppImage|com.pot-app.desktop|pot|pot",
                                       "N:Applications/Pot.AppImage|.local/opt/pot/pot_3.0.6_amd64.AppImage",
                                       "N:Applications/Loop.AppImage|Applications/Loop.AppImage",
                                       "N:Applications/Gone.AppImage|.local/opt/gone.AppImage",
                                       "N:Applications/self|Applications", "P:.config/com.pot-app.desktop/"}
            << QStringList{".local/opt/pot/pot_3.0.6_amd64.AppImage"} << ".local/opt/pot/pot_3.0.6_amd64.AppImage";
        // An app's own id names its data whatever the letter case; data another installed app's id names stays.
        QTest::newRow("AppImage whose data differs from its id in case")
            << leftovers + QStringList{"A:AppFlowy-0.7.3-linux-x86_64.AppImage|io.appflowy.AppFlowy|AppFlowy|appflowy",
                                       "P:.local/share/io.appflowy.appflowy/", "P:.cache/IO.AppFlowy.AppFlowy/",
                                       "P:.config/io.appflowy.AppFlowy/"}
            << QStringList{"Applications/AppFlowy-0.7.3-linux-x86_64.AppImage"}
            << "Applications/AppFlowy-0.7.3-linux-x86_64.AppImage";
        // The package's ID equals the AppImage's in all but case; data named by the package's ID
        // stays in the AppImage's uninstall as another app's.
        QTest::newRow("AppImage beside a package whose id differs from its own in case")
            << leftovers + QStringList{"A:AppFlowy-0.7.3-linux-x86_64.AppImage|io.appflowy.AppFlowy|AppFlowy|appflowy",
                                       "E:io.appflowy.appflowy|Flowy Notes|/usr/bin/flowy",
                                       "Q:.local/share/io.appflowy.appflowy/", "Q:.config/io.appflowy.AppFlowy/"}
            << QStringList{"Applications/AppFlowy-0.7.3-linux-x86_64.AppImage"}
            << "Applications/AppFlowy-0.7.3-linux-x86_64.AppImage";
        // An image one folder below ~/Applications is still listed, and both of its own data
        // folders come ticked.
        QTest::newRow("AppImage a folder down")
            << leftovers + QStringList{"I:Applications/Pot/pot_3.0.6_amd64.AppImage|com.pot-app.desktop|pot|pot",
                                       "P:.config/com.pot-app.desktop/", "P:.local/share/com.pot-app.desktop/"}
            << QStringList{"Applications/Pot/pot_3.0.6_amd64.AppImage"} << "Applications/Pot/pot_3.0.6_amd64.AppImage";
        // Obsidian's image on the desktop is listed, so its config stays as another app's in
        // LocalSend's uninstall. broken.AppImage, an ordinary file, is not listed.
        QTest::newRow("AppImages in the download and desktop folders")
            << leftovers + QStringList{userDirs,
                                       "I:" + downloads + "LocalSend-1.14.0-linux-x86-64.AppImage|"
                                           "org.localsend.localsend_app|LocalSend|localsend_app",
                                       "I:Desktop/Obsidian-1.5.3.AppImage|md.obsidian.Obsidian|Obsidian|obsidian",
                                       "O:" + downloads + "report.pdf", "X:" + downloads + "installer.run",
                                       "O:" + downloads + "broken.AppImage",
                                       "P:.local/share/org.localsend.localsend_app/", "Q:.config/md.obsidian.Obsidian/"}
            << QStringList{"Desktop/Obsidian-1.5.3.AppImage", downloads + "LocalSend-1.14.0-linux-x86-64.AppImage"}
            << downloads + "LocalSend-1.14.0-linux-x86-64.AppImage";
        // Two copies of Yaak are listed. Removing the first leaves the shared data unticked,
        // because the second copy stays and the user's entry launches it.
        QTest::newRow("launched copy elsewhere")
            << leftovers + QStringList{"I:Applications/Yaak_2024.10.0_amd64.AppImage|app.yaak.Yaak|Yaak|yaak",
                                       "I:tools/yaak/Yaak.AppImage|app.yaak.Yaak|Yaak|yaak",
                                       "U:appimagekit_4e2a-Yaak|Yaak|\"<home>/tools/yaak/Yaak.AppImage\" %U",
                                       "Q:.local/share/app.yaak.Yaak/", "Q:.cache/app.yaak.Yaak/"}
            << QStringList{"Applications/Yaak_2024.10.0_amd64.AppImage", "tools/yaak/Yaak.AppImage"}
            << "Applications/Yaak_2024.10.0_amd64.AppImage";
        // An autostart entry that runs a program by absolute path and has a dotted ID, reused by
        // the next two rows.
        const QString clipsync = QStringLiteral("Y:io.github.clipsync.Clipsync|Clipsync|"
                                                "<home>/.local/opt/clipsync/clipsync --tray");
        // No AppImage is listed. Both autostart programs, the user's and the system's, keep their
        // data out of the ticked ghosts.
        QTest::newRow("started only by autostart entries")
            << leftovers + QStringList{clipsync, "Q:.config/io.github.clipsync.Clipsync/",
                                       "Q:.local/share/io.github.clipsync.Clipsync/",
                                       "Z:org.kde.kdeconnect.daemon|KDE Connect|/usr/libexec/kdeconnectd",
                                       "Q:.cache/org.kde.kdeconnect.daemon/"}
            << QStringList{} << "";
        // Clipsync's autostart entry keeps its config unticked in the uninstall of the AppImage of
        // the same ID.
        QTest::newRow("autostart entry beside an AppImage of the same app")
            << leftovers + QStringList{clipsync,
                                       "A:Clipsync-0.9-x86_64.AppImage|io.github.clipsync.Clipsync|Clipsync|clipsync",
                                       "Q:.config/io.github.clipsync.Clipsync/"}
            << QStringList{"Applications/Clipsync-0.9-x86_64.AppImage"} << "Applications/Clipsync-0.9-x86_64.AppImage";
        // Three shell forms (a variable before the program, exec, and cd then run). Notesnook's
        // data is offered unticked in each.
        for (const char *exec : {"sh -c \"VAR=1 /usr/bin/notesnook %U\"", "sh -c \"exec /opt/notesnook/notesnook\"",
                                 "bash -c \"cd /opt/x && ./notesnook\""})
            QTest::addRow("shell launcher %s", exec)
                << leftovers + QStringList{QStringLiteral("E:notesnook|Note Taking|") + QLatin1String(exec),
                                           "R:.config/com.streetwriters.notesnook/"}
                << QStringList{} << "";
        // The package launched through bash keeps the shared data unticked in the AppImage's
        // uninstall.
        QTest::newRow("shell launcher beside an AppImage of the same app")
            << leftovers + QStringList{"E:notesnook|Note Taking|bash -c \"cd /opt/notesnook && exec ./notesnook %U\"",
                                       "A:Notesnook_3.0.19_linux_x86_64.AppImage|com.streetwriters.notesnook|"
                                       "Notesnook|notesnook",
                                       "Q:.config/com.streetwriters.notesnook/",
                                       "Q:.cache/com.streetwriters.notesnook/"}
            << QStringList{"Applications/Notesnook_3.0.19_linux_x86_64.AppImage"}
            << "Applications/Notesnook_3.0.19_linux_x86_64.AppImage";
        // A program named gitbutler-tauri matches the hyphenated part of com.gitbutler-tauri.app,
        // so that data is offered unticked.
        QTest::newRow("hyphenated program")
            << leftovers + QStringList{"E:git-butler|Version Control|/usr/bin/gitbutler-tauri %U",
                                       "R:.config/com.gitbutler-tauri.app/", "R:.local/share/com.gitbutler-tauri.app/"}
            << QStringList{} << "";
        QTest::newRow("hyphenated program beside an AppImage of the same app")
            << leftovers + QStringList{"E:git-butler|Version Control|/usr/bin/gitbutler-tauri %U",
                                       "A:GitButler_0.14.4_amd64.AppImage|com.gitbutler-tauri.app|GitButler|"
                                       "gitbutler-tauri",
                                       "Q:.config/com.gitbutler-tauri.app/"}
            << QStringList{"Applications/GitButler_0.14.4_amd64.AppImage"}
            << "Applications/GitButler_0.14.4_amd64.AppImage";
        // Cut-short images give no ID, so their data is tied only to the file names and is offered
        // unticked; both images are still listed.
        QTest::newRow("AppImages known only by their file names")
            << leftovers + QStringList{"T:Hoppscotch_linux_x64.AppImage", "R:.config/io.hoppscotch.desktop/",
                                       "T:Logseq-linux-x64-0.10.9.AppImage", "R:.config/com.logseq.Logseq/"}
            << QStringList{"Applications/Hoppscotch_linux_x64.AppImage",
                           "Applications/Logseq-linux-x64-0.10.9.AppImage"}
            << "Applications/Hoppscotch_linux_x64.AppImage";
        // The package runs the same program as the AppImage, so all three folders, including the
        // plain spotube config, stay in the AppImage's uninstall.
        QTest::newRow("package named by its product beside its AppImage")
            << leftovers + QStringList{"E:spotube|Spotube|spotube %U",
                                       "A:Spotube-3.6.0-x86_64.AppImage|com.github.krtirtho.spotube|Spotube|spotube",
                                       "Q:.cache/com.github.krtirtho.spotube/",
                                       "Q:.local/share/com.github.krtirtho.spotube/", "Q:.config/spotube/"}
            << QStringList{"Applications/Spotube-3.6.0-x86_64.AppImage"}
            << "Applications/Spotube-3.6.0-x86_64.AppImage";
        // The type-1 copy in ~/.local/bin is listed beside the type-2 one, and its presence keeps
        // pot's config out of the other copy's uninstall.
        QTest::newRow("type-1 copy known by its file name")
            << leftovers + QStringList{"A:pot_3.0.6_amd64.AppImage|com.pot-app.desktop|pot|pot", "1:.local/bin/pot",
                                       "Q:.config/com.pot-app.desktop/"}
            << QStringList{".local/bin/pot", "Applications/pot_3.0.6_amd64.AppImage"}
            << "Applications/pot_3.0.6_amd64.AppImage";
        // Common tail of the tiny-rdm image items: desktop ID, name and program.
        const QString tiny = QStringLiteral("|com.tinyrdm.app|Tiny RDM|tiny-rdm");
        // An entry whose Exec is the bare program name, resolved through the program folders set
        // in build.
        const QString byName = QStringLiteral("E:tiny-rdm|Tiny RDM|tiny-rdm %U");
        QTest::newRow("AppImage renamed into /usr/local/bin, run by its bare name")
            << leftovers + QStringList{"I:<root>/usr/local/bin/tiny-rdm" + tiny, byName, "P:.config/com.tinyrdm.app/"}
            << QStringList{"<root>/usr/local/bin/tiny-rdm"} << "<root>/usr/local/bin/tiny-rdm";
        QTest::newRow("AppImage renamed into ~/bin, run by its bare name")
            << leftovers + QStringList{"I:bin/tiny-rdm" + tiny, byName, "P:.config/com.tinyrdm.app/"}
            << QStringList{"bin/tiny-rdm"} << "bin/tiny-rdm";
        // The listed path is the image under /opt, not the link that points at it from the program
        // search path.
        QTest::newRow("AppImage manager's /opt/app/app linked from /usr/local/bin") << leftovers
                + QStringList{"I:<root>/opt/tiny-rdm/tiny-rdm" + tiny,
                              "N:<root>/usr/local/bin/tiny-rdm|<root>/opt/tiny-rdm/tiny-rdm", byName,
                              "P:.config/com.tinyrdm.app/"} << QStringList{"<root>/opt/tiny-rdm/tiny-rdm"}
                                                                                    << "<root>/opt/tiny-rdm/tiny-rdm";
        // A path holding a space, so each wrapper below has to quote it.
        const QString image = QStringLiteral("<home>/Apps/Tiny RDM.AppImage");
        // Each wrapper gets a row named by the text before "<home>", trimmed: "sh -c \"sleep 10 &&
        // '" for the first. The entry is an autostart one, and no uninstall is checked.
        for (const QString &exec :
             {"sh -c \"sleep 10 && '" + image + "'\"", "bash -c \"sleep 5; exec '" + image + "'\"",
              "sh -c \"export GDK_BACKEND=x11; '" + image + "'\"",
              "sh -c \"test -x '" + image + "' && '" + image + "'\"", "systemd-run --user --scope \"" + image + "\"",
              "appimage-run \"" + image + "\"", "mangohud \"" + image + "\"", "proxychains4 -q \"" + image + "\""})
            QTest::addRow("AppImage run by %s", qPrintable(exec.section(u'<', 0, 0).trimmed())) << leftovers
                    + QStringList{"I:Apps/Tiny RDM.AppImage" + tiny, "Y:tiny-rdm|Tiny RDM|" + exec,
                                  "Q:.config/com.tinyrdm.app/"} << QStringList{"Apps/Tiny RDM.AppImage"}
                                                                                                << "";
        // A container launch that runs the bare name still ties the image on the program path to
        // its data.
        QTest::newRow("AppImage on the path run in a container") << leftovers
                + QStringList{"I:<root>/usr/local/bin/tiny-rdm" + tiny,
                              "E:tiny-rdm|Tiny RDM|distrobox-enter -n box -- tiny-rdm",
                              "Q:.local/share/com.tinyrdm.app/"} << QStringList{"<root>/usr/local/bin/tiny-rdm"}
                                                                 << "";
        // A .desktop file on the desktop is read as a launcher pointing at the image.
        QTest::newRow("launcher on the desktop") << leftovers
                + QStringList{"I:Apps/Tiny RDM.AppImage" + tiny,
                              "W:Desktop/tiny-rdm.desktop|[Desktop Entry]\nType=Application\nName=Tiny RDM\nExec=\""
                                  + image + "\" %U\n",
                              "Q:.config/com.tinyrdm.app/"}
                                                 << QStringList{"Apps/Tiny RDM.AppImage"} << "";
        QTest::newRow("entry of a link chain inside the image")
            << leftovers + QStringList{"H:Applications/Tiny_RDM.AppImage" + tiny, "P:.config/com.tinyrdm.app/"}
            << QStringList{"Applications/Tiny_RDM.AppImage"} << "Applications/Tiny_RDM.AppImage";
        // StartupWMClass names the dotted ID, tying a package named in words to its data.
        QTest::newRow("package named in words and by its window class") << leftovers
                + QStringList{"W:.local/share/applications/tiny-rdm.desktop|[Desktop Entry]\nName=Tiny RDM\n"
                              "StartupWMClass=com.tinyrdm.app\nExec=/usr/bin/tiny-rdm %U\n",
                              "Q:.config/com.tinyrdm.app/", "Q:.local/share/com.tinyrdm.app/"}
                                                                        << QStringList{} << "";
        QTest::newRow("package named in words")
            << leftovers + QStringList{"E:tiny-rdm|Tiny RDM|/usr/bin/tiny-rdm %U", "Q:.config/com.tinyrdm.app/"}
            << QStringList{} << "";
        // flatpak run names the app ID, so its data stays out even though that installation is
        // never scanned.
        QTest::newRow("Flatpak run by a launcher, its installation unseen") << leftovers
                + QStringList{"E:tool-launcher|Tool|/usr/bin/flatpak run --branch=stable org.example.Tool",
                              "Q:.var/app/org.example.Tool/", "Q:.config/org.example.Tool/"}
                                                                            << QStringList{} << "";
        // The app is listed under its deployment path, which ends in the fixture's commit.
        QTest::newRow("Flatpak of a further installation")
            << leftovers + QStringList{"J:org.example.Extra|Extra", "Q:.var/app/org.example.Extra/"}
            << QStringList{"<root>/extra-flatpak/app/org.example.Extra/x86_64/stable/" + QLatin1String(FlatpakFixture::Commit)}
            << "";
        // An AppStream file of type font installs no app, so Lollypop's org.gnome data is still a
        // ticked leftover.
        QTest::newRow("a font's AppStream file installs no app") << leftovers
                + QStringList{"W:<root>/usr/share/metainfo/org.gnome.cantarell.metainfo.xml|"
                              "<component type=\"font\"><id>org.gnome.cantarell</id></component>",
                              "L:.local/share/org.gnome.Lollypop/"}
                                                                 << QStringList{} << "";
        // Nobody can tell whose data anything is while a place that may hold apps cannot be read.
        const QStringList unknown{"R:.cache/com.vendor.gone/", "R:.var/app/org.gimp.GIMP/",
                                  "I:.local/bin/pot|com.pot-app.desktop|pot|pot", "Q:.config/com.pot-app.desktop/"};
        // Each of these rows has no L item, so made.leftovers is empty and both "ticks nothing"
        // log lines must appear.
        QTest::newRow("~/Applications a link into a disk not mounted")
            << unknown + QStringList{"N:Applications|<root>/media/u/disk/Applications"} << QStringList{".local/bin/pot"}
            << ".local/bin/pot";
        QTest::newRow("launcher running an AppImage on a disk not mounted")
            << unknown + QStringList{"U:tiny-rdm|Tiny RDM|<root>/media/u/disk/Tiny.AppImage %U"}
            << QStringList{".local/bin/pot"} << ".local/bin/pot";
        QTest::newRow("launcher running an AppImage under a mount point without its disk")
            << unknown
                + QStringList{"O:<root>/media/u/disk/.keep", "U:tiny-rdm|Tiny RDM|<root>/media/u/disk/Apps/T.AppImage"}
            << QStringList{".local/bin/pot"} << ".local/bin/pot";
        // GIMP's folder is Q here instead of R, so it is checked only in pot's uninstall, where it
        // must be unticked.
        QTest::newRow("Flatpak installation on a disk not mounted")
            << QStringList{"R:.cache/com.vendor.gone/", "Q:.var/app/org.gimp.GIMP/",
                           "I:.local/bin/pot|com.pot-app.desktop|pot|pot", "Q:.config/com.pot-app.desktop/",
                           "W:<root>/etc/flatpak/installations.d/sd.conf|[Installation \"sd\"]\n"
                           "Path=<root>/media/u/sd/flatpak\n"}
            << QStringList{".local/bin/pot"} << ".local/bin/pot";
        // Needs a user who cannot read a mode-0 folder; the test skips this row otherwise.
        QTest::newRow("app folder that cannot be listed")
            << unknown + QStringList{"0:Applications"} << QStringList{".local/bin/pot"} << ".local/bin/pot";
        // Launchers of missing files under home and <root>/opt are no unreadable place, so both
        // leftovers stay ticked.
        QTest::newRow("stale launcher of a deleted AppImage") << leftovers
                + QStringList{"U:tiny-rdm|Tiny RDM|<home>/Applications/Tiny.AppImage %U",
                              "U:old-tool|Old Tool|<root>/opt/old-tool/old-tool", "O:Applications/notes.txt"}
                                                              << QStringList{} << "";
    }
    void dataOfAppsAnywhereTheDesktopStartsThemIsKept()
    {
        QFETCH(QStringList, home);
        QFETCH(QStringList, apps);
        QFETCH(QString, uninstall);
        if (const QString missing = needsSquashfs(home); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RemovalFixture fixture;
        // Every probed path measures 4096, so sizes play no part in the outcome.
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        Home made;
        // Restores every locked folder to 0755 on any exit, so the fixture can delete its tree.
        const auto unlock = qScopeGuard([&made] {
            for (const QString &locked : std::as_const(made.locked))
                ::chmod(FileName::encode(locked).constData(), 0755);
        });
        QVERIFY(build(fixture, home, made));
        // A user who can still read a mode-0 folder would see no unreadable place, and the row's
        // expectations would not hold.
        for (const QString &locked : std::as_const(made.locked)) {
            if (::access(FileName::encode(locked).constData(), R_OK | X_OK) == 0)
                QSKIP("this user reads folders whatever their mode (root)");
        }
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        // A path as the rows name it: below home relative to it, anything else below <root>.
        const auto named = [&fixture](const QString &path) {
            return path.startsWith(fixture.home + u'/')
                ? path.mid(fixture.home.size() + 1)
                : QString(path).replace(fixture.tree.root(), QStringLiteral("<root>"));
        };

        QVERIFY(fixture.scanGhosts());
        QStringList ticked;
        QStringList unticked;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                (file.selected ? ticked : unticked).append(file.path);
        }
        // Ticked ghost files must match the L items exactly, whatever the row.
        QCOMPARE(sorted(ticked), sorted(made.leftovers));
        // Unlike the first test, look-alikes need only appear unticked; other unticked files may
        // appear too.
        for (const QString &lookAlike : std::as_const(made.lookAlikes))
            QVERIFY2(unticked.contains(lookAlike), qPrintable(lookAlike));
        // Only a home with a place that cannot be read leaves every leftover unticked, and the log says why.
        QCOMPARE(fixture.log.contains(QStringLiteral("Ghost scan ticks nothing: ")), made.leftovers.isEmpty());

        QVERIFY(fixture.load());
        // After the load, the same empty-leftovers case must log that no app's data comes ticked.
        QCOMPARE(fixture.log.contains(QStringLiteral("No app's data comes ticked: ")), made.leftovers.isEmpty());
        QStringList listed;
        for (const RealInstalledApp &app : fixture.service.apps())
            listed.append(named(app.path));
        // The AppImage paths listed must match the row's list exactly, so a file that is not an
        // AppImage, or a broken link, shows up as an extra entry.
        QCOMPARE(sorted(listed), sorted(apps));
        if (uninstall.isEmpty())
            return;
        const QList<RealInstalledApp> loaded = fixture.service.apps();
        const auto app = std::find_if(loaded.cbegin(), loaded.cend(),
                                      [&](const RealInstalledApp &each) { return named(each.path) == uninstall; });
        QVERIFY(app != loaded.cend());
        // Its own data ticked; another app's left off or offered unticked with the ghost scan's warning, or, while a
        // place cannot be read, as data nobody can tell about.
        QStringList own;
        for (const AssociatedFile &file : app->associatedFiles) {
            if (file.selected)
                own.append(file.path);
            // Data of another app may still be offered, but only unticked and marked as looking
            // installed or as having an unknown owner.
            if (made.others.contains(file.path))
                QVERIFY2(!file.selected && (file.looksInstalled || file.ownerUnknown), qPrintable(file.path));
        }
        // The data ticked in the uninstall must be exactly the P items.
        QCOMPARE(sorted(own), sorted(made.own));

        AppManagerController controller(fixture.service);
        // Goes through the controller's confirmation sheet, as the UI does, rather than calling
        // the service directly.
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, *app);
        QVERIFY(result && result->success);
        // The trash receives exactly the app's own data plus the app itself, nothing more.
        QCOMPARE(sorted(fixture.trash.requestedPaths()), sorted(made.own + QStringList{app->path}));
        // Every Q and L path must still exist on disk after the uninstall.
        for (const QString &kept : made.others + made.leftovers)
            QVERIFY2(FixtureTree::exists(kept), qPrintable(kept));
    }
};

QUILLMERE_TEST(DesktopHomeGhostsTest)
#include "tst_DesktopHomeGhosts.moc"
