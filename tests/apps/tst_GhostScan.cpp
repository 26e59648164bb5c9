#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "FlatpakFixture.h"
#include "MemoryLogSink.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/ProcessRunner.h"

#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

class GhostScanTest : public QObject
{
    Q_OBJECT

private:
    static bool isGhostFile(const AppsFixture &fixture, const QString &path)
    {
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            if (AppsFixture::paths(ghost.files).contains(path))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void leftoversOfOneApplicationFormOneGroup()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString container = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.vendor.Gone"), 4096);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.Gone"), 10 << 20);
        const QString team = fixture.measuredFolder(probe, QStringLiteral(".cache/ABCDE12345.org.vendor.gone"), 4096);
        const QString data = fixture.measuredFolder(probe, QStringLiteral(".local/share/group.org.vendor.gone"), 4096);
        const QString state = fixture.measuredFolder(probe, QStringLiteral(".local/state/org.vendor.gone"), 4096);
        // A config file is sized from its attributes, as it stands.
        const QString config = fixture.homeFile(QStringLiteral(".config/org.vendor.Gone"), 2000);
        fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.small"), 1024);
        fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.kept"), 1025);
        fixture.homeFolder(QStringLiteral(".cache/.org.vendor.hidden"));

        QSignalSpy scanned(&fixture.service, &AppService::hasScannedGhostsChanged);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(fixture.service.ghosts().size(), 2);
        const GhostApp gone = fixture.service.ghosts().first();
        QCOMPARE(gone.bundleID, QStringLiteral("org.vendor.gone"));
        QCOMPARE(gone.inferredName, QStringLiteral("Gone"));
        QVERIFY(gone.selected);
        QVERIFY(!gone.looksInstalled);
        QStringList listed;
        for (const AssociatedFile &file : gone.files)
            listed.append(file.category + u':' + file.path);
        // A team prefix is no reverse-domain id: on Linux such a name is nobody's leftover.
        QCOMPARE(listed, (QStringList{"Container:" + container, "Cache:" + cache, "Support:" + data, "Other:" + state,
                                      "Preferences:" + config}));
        QVERIFY(!isGhostFile(fixture, team));
        QCOMPARE(gone.files.last().size, 2000);
        QCOMPARE(fixture.service.ghosts().last().bundleID, QStringLiteral("org.vendor.kept"));
    }

    // Each case adds one item to a home where some apps are installed in different ways, and says whether
    // the scan offers it as a leftover.
    void candidates_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("ghost");
        QTest::newRow("data of an uninstalled Flatpak app") << ".var/app/org.example.Gone" << true;
        QTest::newRow("cache of a removed app") << ".cache/com.vendor.gone" << true;
        QTest::newRow("config folder named like an app") << ".config/net.maker.tool" << true;
        QTest::newRow("state of a removed app") << ".local/state/io.removed.app" << true;
        QTest::newRow("short config name") << ".config/htop" << false;
        QTest::newRow("desktop's own data") << ".local/share/keyrings" << false;
        QTest::newRow("the Trash") << ".local/share/Trash" << false;
        QTest::newRow("two components") << ".cache/vendor.app" << false;
        QTest::newRow("hidden") << ".cache/.com.vendor.gone" << false;
        QTest::newRow("installed user Flatpak app") << ".var/app/io.installed.Paint" << false;
        QTest::newRow("installed system Flatpak app") << ".config/org.system.Viewer" << false;
        QTest::newRow("app with a desktop entry in a data dir") << ".config/org.distro.Editor" << false;
        QTest::newRow("same vendor as a desktop entry") << ".cache/org.distro.Other" << false;
        QTest::newRow("user's own desktop entry") << ".local/share/com.user.Launcher" << false;
        QTest::newRow("extension of an installed app") << ".cache/io.installed.Paint.Plugin" << false;
        QTest::newRow("bundle under home") << ".cache/net.homeonly.app" << false;
    }
    void candidates()
    {
        QFETCH(QString, item);
        QFETCH(bool, ghost);
        FakeSizeProbe probe;
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak = fixture.tree.folder(QStringLiteral("system-flatpak"));
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                               {QStringLiteral("io.installed.Paint"), QStringLiteral("Paint"), QStringLiteral("1")});
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("system-flatpak"),
                               {QStringLiteral("org.system.Viewer"), QStringLiteral("Viewer"), QStringLiteral("1")});
        fixture.tree.file(QStringLiteral("usr/share/applications/org.distro.Editor.desktop"), QByteArray("[Desktop Entry]\n"));
        fixture.homeFile(QStringLiteral(".local/share/applications/com.user.Launcher.desktop"));
        QVERIFY(AppBundleFixture::make(fixture.home + QStringLiteral("/Applications/Home.app"), QStringLiteral("Home"),
                                       QStringLiteral("net.homeonly.app")));
        const QString path = fixture.measuredFolder(probe, item, 8192);

        QVERIFY(fixture.scanGhosts());
        QCOMPARE(isGhostFile(fixture, path), ghost);
    }

    // What KDE Plasma, GNOME and their usual apps write into a home, with the apps they come with installed
    // (desktop entries in the system's applications folder, one Flatpak app): none of it is a leftover. A name
    // ending in "/" is a folder. One real leftover shows the scan still finds what it should.
    void desktopHomeOffersNoGhost()
    {
        static const char *const Config[] = {
            // Plasma and KDE apps
            "plasma-org.kde.plasma.desktop-appletsrc", "plasmashellrc", "plasmarc", "plasma-localerc",
            "plasmanotifyrc", "plasma-workspace/", "plasma-welcomerc", "PlasmaUserFeedback", "kdeglobals",
            "kdeglobals.lock", "kwinrc", "kwinrulesrc", "kwinoutputconfig.json", "kglobalshortcutsrc", "khotkeysrc",
            "kded5rc", "kded6rc", "ksmserverrc", "kscreenlockerrc", "ksplashrc", "kcminputrc", "kcmfonts", "kxkbrc",
            "ktimezonedrc", "krunnerrc", "kactivitymanagerdrc", "kactivitymanagerd-statsrc",
            "kactivitymanagerd-pluginsrc", "kactivitymanagerd-switcher", "baloofilerc", "baloofileinformationrc",
            "powerdevilrc", "powermanagementprofilesrc", "bluedevilglobalrc", "kwalletrc", "kwalletmanager5rc",
            "kiorc", "kservicemenurc", "breezerc", "kdedefaults/", "kdeconnect/", "KDE/", "kde.org/", "akonadi/",
            "akonadi_migrationrc", "emaildefaults", "kmail2rc", "dolphinrc", "konsolerc", "katerc",
            "katevirc", "okularpartrc", "okularrc", "gwenviewrc", "spectaclerc", "systemsettingsrc", "discoverrc",
            "kinfocenterrc", "kconf_updaterc", "xdg-desktop-portal-kderc", "kfontinstuirc",
            "device_automounter_kcmrc", "kded_device_automounterrc", "klipperrc", "kmixrc", "kgammarc", "trashrc",
            "gtkrc", "gtkrc-2.0", "Trolltech.conf", "QtProject.conf", "menus/",
            // GNOME and its apps
            "dconf/", "gnome-initial-setup-done", "gnome-session/", "goa-1.0/", "evolution/", "ibus/", "enchant/",
            "monitors.xml", "monitors.xml~", "nautilus/", "gtk-3.0/", "gtk-4.0/", "eog/", "totem/", "yelp/",
            "gnome-boxes/", "org.gnome.TextEditor/",
            // both, and the usual apps
            "pulse/", "pipewire/", "wireplumber/", "systemd/", "environment.d/", "autostart/", "fontconfig/",
            "mimeapps.list", "user-dirs.dirs", "user-dirs.locale", "htop/", "procps/", "vlc/", "mpv/",
            "libreoffice/", "google-chrome/", "chromium/", "BraveSoftware/", "Code/", "qBittorrent/", "mozilla/",
            "session/", "xsettingsd/"};
        static const char *const Cache[] = {
            "event-sound-cache.tdb.0f1a9d3c5b7e4a2c8d6b1e3f5a7c9b0d.x86_64-pc-linux-gnu", "mesa_shader_cache/",
            "mesa_shader_cache_db/", "fontconfig/", "thumbnails/", "tracker3/", "gnome-software/",
            "gnome-desktop-thumbnailer/", "evolution/", "ibus/", "gstreamer-1.0/", "babl/", "gegl-0.4/",
            "libgweather/", "webkitgtk/", "flatpak/", "ksycoca6_en_x8rW9Rtu0ZcE6zkKw3Cb8ZJBlA0=",
            "ksycoca5_en-GB_Zm9vYmFyYmF6cXV4", "icon-cache.kcache", "plasma_theme_breeze-dark_v5.27.kcache",
            "plasma-svgelements-breeze-dark_v5.27", "plasmashell/", "krunner/", "kioexec/", "kscreen/", "ksplash/",
            "kcrash-metadata/", "kwin/", "drkonqi/", "akonadi/", "kactivitymanagerd/", "kdeconnect.daemon/",
            "kdeconnect.app/", "org.kde.dirmodel-qml.kcache", "org.kde.konsole/",
            "qtshadercache-x86_64-little_endian-lp64/", "mozilla/", "google-chrome/", "chromium/", "pip/", "yarn/",
            "go-build/", "JetBrains/", "vlc/", "nvidia/", "sessions/", "gnome-calculator/", "org.gnome.Nautilus/",
            "dconf/", "yelp/"};
        static const char *const Data[] = {
            "recently-used.xbel", "user-places.xbel", "user-places.xbel.bak", "user-places.xbel.tbcache",
            "gvfs-metadata/", "keyrings/", "Trash/", "applications/", "flatpak/", "icons/", "fonts/", "mime/",
            "sounds/", "backgrounds/", "desktop-directories/", "gnome-shell/", "gnome-settings-daemon/",
            "evolution/", "tracker/", "nautilus/", "totem/", "webkitgtk/", "gstreamer-1.0/", "gnome-remote-desktop/",
            "icc/", "xorg/", "sddm/", "systemd/", "kactivitymanagerd/", "baloo/", "akonadi/", "kwalletd/",
            "konsole/", "dolphin/", "kscreen/", "kded6/", "kxmlgui5/", "plasma/", "plasmashell/", "klipper/",
            "kcookiejar/", "RecentDocuments/", "kate/", "okular/", "gwenview/", "color-schemes/", "aurorae/",
            "knewstuff3/", "kpeople/", "kwin/", "kservices5/", "org.kde.syndication/", "org.gnome.TextEditor/",
            "vlc/"};
        static const char *const State[] = {
            "wireplumber/", "dolphinstaterc", "konsolestaterc", "katestaterc", "systemsettingsstaterc",
            "okularstaterc", "gwenviewstaterc", "plasmashellstaterc", "kwinstaterc", "lesshst", "mpv/",
            "org.gnome.Nautilus/"};
        static const char *const Entries[] = {
            "org.kde.dolphin", "org.kde.konsole", "org.kde.plasmashell", "org.kde.kate", "org.kde.okular",
            "org.kde.gwenview", "org.kde.spectacle", "org.kde.discover", "org.kde.kinfocenter", "systemsettings",
            "org.gnome.Nautilus", "org.gnome.TextEditor", "org.gnome.Settings", "org.gnome.Software",
            "org.gnome.Terminal", "org.gnome.Evolution", "org.gnome.Calculator", "yelp", "firefox-esr", "vlc",
            "libreoffice-writer", "htop", "mpv", "google-chrome", "chromium", "code"};

        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        for (const char *id : Entries) {
            fixture.tree.file(QStringLiteral("usr/share/applications/%1.desktop").arg(QLatin1String(id)),
                              QByteArray("[Desktop Entry]\nType=Application\n"));
        }
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                               {QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), QStringLiteral("1")});
        fixture.homeFolder(QStringLiteral(".var/app/org.mozilla.firefox"), 8192);
        const auto populate = [&fixture](const char *folder, const auto &names) {
            for (const char *name : names) {
                const QString relative = QLatin1String(folder) + u'/' + QLatin1String(name);
                if (relative.endsWith(u'/'))
                    fixture.homeFolder(relative.chopped(1), 8192);
                else
                    fixture.homeFile(relative, 4096);
            }
        };
        populate(".config", Config);
        populate(".cache", Cache);
        populate(".local/share", Data);
        populate(".local/state", State);
        const QString leftover = fixture.homeFolder(QStringLiteral(".cache/com.vendor.gone"), 8192);

        QVERIFY(fixture.scanGhosts());
        QStringList offered;
        for (const GhostApp &ghost : fixture.service.ghosts())
            offered.append(AppsFixture::paths(ghost.files));
        QCOMPARE(offered, QStringList{leftover});
    }

    // The system installation holds org.system.Viewer, whose data lives in ~/.var/app; each case leaves the
    // installation readable or not. Unreadable, nobody can tell which data there is an installed app's.
    void unreadableFlatpakInstallationLeavesAppDataAlone_data()
    {
        QTest::addColumn<QString>("installation");
        QTest::addColumn<bool>("leftoverOffered"); // the data of an app that is in no installation
        QTest::addColumn<bool>("logged");
        QTest::newRow("readable") << "readable" << true << false;
        QTest::newRow("app folder no folder") << "file" << false << true;
        QTest::newRow("app folder a link loop") << "loop" << false << true;
        QTest::newRow("app folder without permission") << "mode 000" << false << true;
        // The listing names the app; only its deployment is closed.
        QTest::newRow("one app's folder without permission") << "app mode 000" << true << false;
    }
    void unreadableFlatpakInstallationLeavesAppDataAlone()
    {
        QFETCH(QString, installation);
        QFETCH(bool, leftoverOffered);
        QFETCH(bool, logged);
        FakeSizeProbe probe;
        MemoryLogSink log;
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak = fixture.tree.folder(QStringLiteral("system-flatpak"));
        fixture.service.setLocations(locations);
        const QString installed = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.system.Viewer"), 8192);
        const QString gone = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.example.Gone"), 8192);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.gone"), 8192);
        const QString apps = fixture.tree.path(QStringLiteral("system-flatpak/app"));
        QString locked;
        if (installation == QLatin1String("file")) {
            fixture.tree.file(QStringLiteral("system-flatpak/app"), 10);
        } else if (installation == QLatin1String("loop")) {
            fixture.tree.link(QStringLiteral("system-flatpak/app"), apps);
        } else {
            FlatpakFixture::deploy(
                fixture.tree, QStringLiteral("system-flatpak"),
                {QStringLiteral("org.system.Viewer"), QStringLiteral("Viewer"), QStringLiteral("1")});
            if (installation == QLatin1String("mode 000"))
                locked = apps;
            else if (installation == QLatin1String("app mode 000"))
                locked = apps + QStringLiteral("/org.system.Viewer");
        }
        if (!locked.isEmpty()) {
            QVERIFY(::chmod(FileName::encode(locked).constData(), 0) == 0);
            const auto restore = qScopeGuard([&locked] { ::chmod(FileName::encode(locked).constData(), 0755); });
            if (::access(FileName::encode(locked).constData(), R_OK | X_OK) == 0)
                QSKIP("this user reads folders whatever their mode (root): the seam cases cover the rule");
            QVERIFY(fixture.scanGhosts());
        } else {
            QVERIFY(fixture.scanGhosts());
        }

        QVERIFY(!isGhostFile(fixture, installed));
        QCOMPARE(isGhostFile(fixture, gone), leftoverOffered);
        QVERIFY(isGhostFile(fixture, cache));
        QCOMPARE(log.contains(QStringLiteral("Ghost scan leaves out ") + fixture.home
                              + QStringLiteral("/.var/app: the Flatpak installation ") + locations.systemFlatpak
                              + QStringLiteral(" can't be read")),
                 logged);
    }

    void bundlesAnywhereUnderTheRootsAreInstalled()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        fixture.bundle(QStringLiteral("Outer.app"), QStringLiteral("Outer"), QStringLiteral("org.outer.main"));
        QVERIFY(AppBundleFixture::make(fixture.root + QStringLiteral("/Outer.app/Contents/Library/LoginItems/Agent.app"),
                                       QStringLiteral("Agent"), QStringLiteral("io.helperco.agent")));
        for (const char *name : {".cache/io.helperco.agent-x", ".cache/com.vendor.gone"})
            fixture.measuredFolder(probe, QLatin1String(name), 8192);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 1);
        QCOMPARE(fixture.service.ghosts().first().bundleID, QStringLiteral("com.vendor.gone"));
    }

    void stopSkipsTheRestButReadsConfigFiles()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.first"), 8192);
        const QString blocking = fixture.homeFolder(QStringLiteral(".local/share/com.vendor.slow"));
        probe.setBlocking(blocking);
        fixture.measuredFolder(probe, QStringLiteral(".local/state/com.vendor.later"), 8192);
        fixture.measuredFolder(probe, QStringLiteral(".config/com.vendor.folder"), 8192);
        fixture.homeFile(QStringLiteral(".config/com.vendor.prefs"), 4000);

        fixture.service.scanGhosts();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(blocking); }, 5000));
        fixture.service.cancelGhostScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
        QStringList found;
        for (const GhostApp &ghost : fixture.service.ghosts())
            found.append(ghost.bundleID);
        found.sort();
        QCOMPARE(found, (QStringList{"com.vendor.first", "com.vendor.prefs"}));
        QVERIFY(fixture.service.hasScannedGhosts());
    }

    void stoppingOneScanLeavesOtherProbesAlone()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString blocking = fixture.homeFolder(QStringLiteral(".cache/com.vendor.slow"));
        probe.setBlocking(blocking);
        fixture.service.scanGhosts();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(blocking); }, 5000));

        AppsFixture other;
        const QString bundle = other.bundle(QStringLiteral("Slow.app"), QStringLiteral("Slow"), QStringLiteral("com.v.s"));
        probe.setBlocking(bundle);
        other.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(bundle); }, 5000));

        fixture.service.cancelGhostScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
        QTest::qWait(200);
        QVERIFY(other.service.isLoading());
        other.service.cancelInstalledScan();
        QVERIFY(QTest::qWaitFor([&] { return !other.service.isLoading(); }, 10000));
    }

    void equalGroupsKeepTheirFirstSeenOrder()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QStringList names{"com.vendor.delta", "com.vendor.alpha", "com.vendor.kilo", "com.vendor.echo"};
        for (const QString &name : names)
            fixture.measuredFolder(probe, QStringLiteral(".cache/") + name, 8192);
        QVERIFY(fixture.scanGhosts());
        QStringList first;
        for (const GhostApp &ghost : fixture.service.ghosts())
            first.append(ghost.bundleID);
        for (int run = 0; run < 3; ++run) {
            QVERIFY(fixture.scanGhosts());
            QStringList again;
            for (const GhostApp &ghost : fixture.service.ghosts())
                again.append(ghost.bundleID);
            QCOMPARE(again, first);
        }
    }

    void realSizesEqualOneDuPerItem()
    {
        AppsFixture fixture;
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/com.vendor.gone"), 50000);
        const QString odd = fixture.homeFolder(QStringLiteral(".cache/com.vendor.Odd_Name-2"), 30000);
        fixture.tree.file(QStringLiteral("home/.cache/com.vendor.Odd_Name-2/-it's \"odd\""), 12000);
        const QString state = fixture.homeFile(QStringLiteral(".local/state/com.vendor.log"), 9000);
        // A name that is not UTF-8 is no reverse-domain id; inside a leftover it is measured all the same.
        const QString cafe = fixture.homeFolder(QStringLiteral(".var/app/com.vendor.cafe"), 20000);
        fixture.tree.file(FixtureTree::rawName("home/.var/app/com.vendor.cafe/caf\xe9"), 7000);
        const QString undecodable = fixture.tree.file(FixtureTree::rawName("home/.var/app/com.vendor.caf\xe9/data"), 20000);
        const QString empty = fixture.tree.folder(QStringLiteral("home/.cache/com.vendor.empty"));
        QVERIFY(fixture.scanGhosts());
        QHash<QString, qint64> sizes;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                sizes.insert(file.path, file.size);
        }
        QCOMPARE(sizes.keys().size(), 4);
        for (const QString &path : {cache, odd, state, cafe}) {
            // The process runner hands names over by their exact bytes.
            const ProcessResult du = ProcessRunner::instance().run(
                QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), path});
            QVERIFY(sizes.value(path) > 0);
            QCOMPARE(sizes.value(path), du.output.split('\t').first().toLongLong() * 1024);
        }
        QVERIFY(!sizes.contains(empty));
        QVERIFY(!sizes.contains(undecodable.left(undecodable.lastIndexOf(u'/'))));
    }
};

QUILLMERE_TEST(GhostScanTest)
#include "tst_GhostScan.moc"
