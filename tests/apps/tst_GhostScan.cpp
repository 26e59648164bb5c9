/*
 * Integration tests run an AppService ghost scan over a temporary home and check which folders and
 * files it offers as leftovers of removed apps. They also check how those items are grouped by id
 * and which are left ticked. Each test first builds the tree: Flatpak deployments, desktop
 * entries, AppStream files, AppImages and app bundles. Then it calls scanGhosts and reads
 * ghosts(). FakeSizeProbe is given folder sizes and can block on a chosen path, which lets the
 * cancellation tests stop a scan midway. The last test creates no probe and compares each measured
 * size with du.
 */
#include "AppImageFixture.h"
#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "FlatpakFixture.h"
#include "MemoryLogSink.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/ProcessRunner.h"

#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

class GhostScanTest : public QObject
{
    Q_OBJECT

private:
    // A path counts as offered when any group lists it among its files. The search is linear over
    // every group.
    static bool isGhostFile(const AppsFixture &fixture, const QString &path)
    {
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            if (AppsFixture::paths(ghost.files).contains(path))
                return true;
        }
        return false;
    }

    // The fixture's usr/share as the system's applications and AppStream folders.
    static void withSystemFolders(AppsFixture &fixture)
    {
        // locations() is copied into a local, so the changed folders only take effect once
        // setLocations writes the copy back.
        AppLocations locations = fixture.service.locations();
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        locations.systemMetainfoFolders = {fixture.tree.folder(QStringLiteral("usr/share/metainfo"))};
        fixture.service.setLocations(locations);
    }

private Q_SLOTS:
    void leftoversOfOneApplicationFormOneGroup()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        // The names differ in case and in a "group." prefix, yet all of them fold into the one
        // lower-cased group "org.vendor.gone".
        const QString container = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.vendor.Gone"), 4096);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.Gone"), 10 << 20);
        const QString team = fixture.measuredFolder(probe, QStringLiteral(".cache/ABCDE12345.org.vendor.gone"), 4096);
        const QString data = fixture.measuredFolder(probe, QStringLiteral(".local/share/group.org.vendor.gone"), 4096);
        const QString state = fixture.measuredFolder(probe, QStringLiteral(".local/state/org.vendor.gone"), 4096);
        // A config file is sized from its attributes, as it stands.
        const QString config = fixture.homeFile(QStringLiteral(".config/org.vendor.Gone"), 2000);
        // The group total decides: "small", at 1024 bytes, is not offered, while "kept", at 1025
        // bytes, is. A hidden folder starting with a dot is never a candidate.
        fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.small"), 1024);
        fixture.measuredFolder(probe, QStringLiteral(".cache/org.vendor.kept"), 1025);
        fixture.homeFolder(QStringLiteral(".cache/.org.vendor.hidden"));

        // The spy checks that hasScannedGhostsChanged fires exactly once for the scan.
        QSignalSpy scanned(&fixture.service, &AppService::hasScannedGhostsChanged);
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(scanned.size(), 1);
        // Only two groups come out: "gone" and "kept".
        QCOMPARE(fixture.service.ghosts().size(), 2);
        // The rows expect "gone", holding the 10 MiB cache, to be listed first.
        const GhostApp gone = fixture.service.ghosts().first();
        QCOMPARE(gone.bundleID, QStringLiteral("org.vendor.gone"));
        QCOMPARE(gone.inferredName, QStringLiteral("Gone"));
        QVERIFY(gone.selected);
        QVERIFY(!gone.looksInstalled);
        // Each file is written as "Category:path" so that both the category and the order can be
        // compared in one list.
        QStringList listed;
        for (const AssociatedFile &file : gone.files)
            listed.append(file.category + u':' + file.path);
        // A team prefix is no reverse-domain id: on Linux such a name is nobody's leftover.
        QCOMPARE(listed, (QStringList{"Container:" + container, "Cache:" + cache, "Support:" + data, "Other:" + state,
                                      "Preferences:" + config}));
        QVERIFY(!isGhostFile(fixture, team));
        // The Preferences file is listed last and keeps the 2000 bytes it has on disk.
        QCOMPARE(gone.files.last().size, 2000);
        // The small group is missing and "kept" comes last, so the list ends with it.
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
        // "org.distro.Other" is kept out only because it shares a vendor with the desktop entry's
        // id.
        QTest::newRow("same vendor as a desktop entry") << ".cache/org.distro.Other" << false;
        QTest::newRow("user's own desktop entry") << ".local/share/com.user.Launcher" << false;
        // "io.installed.Paint.Plugin" sits below the installed Flatpak id, so it counts as that
        // app's.
        QTest::newRow("extension of an installed app") << ".cache/io.installed.Paint.Plugin" << false;
        QTest::newRow("bundle under home") << ".cache/net.homeonly.app" << false;
        // Flatpak makes the folders of ~/.var/app: a link there is nobody's data, whatever it leads to.
        QTest::newRow("link in ~/.var/app to itself") << "link:.var/app/org.evil.Loop|org.evil.Loop" << false;
        QTest::newRow("link in ~/.var/app to a folder")
            << "link:.var/app/org.evil.Home|../../.cache/com.vendor.big" << false;
    }
    void candidates()
    {
        QFETCH(QString, item);
        QFETCH(bool, ghost);
        FakeSizeProbe probe;
        AppsFixture fixture;
        // The home holds a user Flatpak (io.installed.Paint) and a system Flatpak
        // (org.system.Viewer). It also holds a system desktop entry (org.distro.Editor), a user
        // desktop entry (com.user.Launcher) and a bundle under ~/Applications with the id
        // net.homeonly.app.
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
        QString path;
        // For "link:.var/app/org.evil.Home|../../.cache/com.vendor.big", section(':', 1) gives
        // "PATH|TARGET". The first '|' field is the link path, and the text after '|' is its
        // target, relative to the link's folder.
        if (item.startsWith(QLatin1String("link:"))) {
            const QString link = item.section(u':', 1).section(u'|', 0, 0);
            // What a link may lead to, measured as the big folder it is; its own group is another.
            probe.setSize(fixture.homeFolder(QStringLiteral(".cache/com.vendor.big")), 1 << 20);
            path = fixture.tree.link(QStringLiteral("home/") + link, item.section(u'|', 1));
            // The link itself is also given 1 MiB, so a rejection cannot come from a size below
            // the floor.
            probe.setSize(path, 1 << 20);
        } else {
            // 8192 bytes is well above the 1024-byte floor, so only the naming rules decide each
            // row.
            path = fixture.measuredFolder(probe, item, 8192);
        }

        QVERIFY(fixture.scanGhosts());
        // The row's expectation is compared for the exact path that was created, whether it is a
        // link or a folder.
        QCOMPARE(isGhostFile(fixture, path), ghost);
    }

    // Apps the desktop knows by a name, an AppStream file or what their AppImage holds, each beside data it
    // keeps under an id of another shape. "hidden": not offered; "unticked": offered unticked, looking
    // installed; "ticked": a leftover like any other.
    void installedAppsByNameAndImage_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QString>("offered");
        // The same data sets are reused across rows, so each row differs only in how the app is
        // known to the desktop.
        const QStringList clash{".local/share/io.github.clash-verge-rev.clash-verge-rev",
                                ".config/io.github.clash-verge-rev.clash-verge-rev"};
        const QStringList pot{".config/com.pot-app.desktop", ".cache/com.pot-app.desktop",
                              ".local/share/com.pot-app.desktop"};
        QTest::newRow("packaged app named by its product") << "Clash Verge.desktop" << clash << "unticked";
        QTest::newRow("the same app uninstalled") << "nothing" << clash << "ticked";
        QTest::newRow("AppImage without a launcher") << "pot image" << pot << "unticked";
        QTest::newRow("AppImage whose image is cut short") << "pot truncated" << pot << "unticked";
        QTest::newRow("AppImage of another format (type 1)") << "pot iso" << pot << "unticked";
        QTest::newRow("AppImage's id from inside its image")
            << "kate image" << QStringList{".local/share/org.kde.kate.plugins"} << "hidden";
        // KDE's namespace holds thousands of unrelated apps: data under it may be Kate's, or anybody's.
        QTest::newRow("AppImage's shared namespace from inside its image")
            << "kate image" << QStringList{".local/share/org.kde.syntax-highlighting"} << "unticked";
        QTest::newRow("AppStream component of a package")
            << "metainfo" << QStringList{".config/io.lumen.Reader.plugins", ".cache/io.lumen.Reader"} << "hidden";
        QTest::newRow("launchable of a package's AppStream file")
            << "metainfo" << QStringList{".cache/net.lumenviewer.app"} << "hidden";
        QTest::newRow("user's own AppStream file") << "user metainfo" << QStringList{".cache/io.lumen.Reader"}
                                                   << "hidden";
    }
    void installedAppsByNameAndImage()
    {
        QFETCH(QString, app);
        QFETCH(QStringList, data);
        QFETCH(QString, offered);
        FakeSizeProbe probe;
        AppsFixture fixture;
        withSystemFolders(fixture);
        const QString potFile = fixture.home + QStringLiteral("/Applications/pot_3.0.6_amd64.AppImage");
        const QList<AppImageFixture::Item> potImage = AppImageFixture::app(QStringLiteral("pot"), QStringLiteral("pot"),
                                                                           QStringLiteral("pot"));
        const QByteArray reader = AppImageFixture::metainfo(QStringLiteral("io.lumen.Reader"),
                                                            QStringLiteral("net.lumenviewer.app.desktop"));
        // Building an image needs the tools that AppImageFixture::missing reports on, and a
        // non-empty reason skips the row. "pot truncated" holds no "image", so it is named on its
        // own. "pot iso" is written by hand and needs no tools.
        if (app.contains(QLatin1String("image")) || app == QLatin1String("pot truncated")) {
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
        }
        if (app == QLatin1String("Clash Verge.desktop")) {
            fixture.tree.file(QStringLiteral("usr/share/applications/Clash Verge.desktop"),
                              QByteArray("[Desktop Entry]\nType=Application\nName=Clash Verge\nExec=clash-verge\n"));
        } else if (app == QLatin1String("pot image")) {
            QVERIFY(AppImageFixture::make(potFile, potImage));
        } else if (app == QLatin1String("pot truncated")) {
            QVERIFY(AppImageFixture::make(potFile, potImage));
            QVERIFY(AppImageFixture::cutShort(potFile));
        } else if (app == QLatin1String("pot iso")) {
            // The type-1 image is written directly: the ELF start, then 64 KiB of zeros with a
            // marker placed at a fixed offset.
            QByteArray iso(64 * 1024, '\0');
            iso.replace(0x8001, 5, "CD001");
            fixture.tree.file(QStringLiteral("home/Applications/pot_3.0.6_amd64.AppImage"), QByteArray("\x7f" "ELF") + iso);
        } else if (app == QLatin1String("kate image")) {
            QVERIFY(AppImageFixture::make(fixture.home + QStringLiteral("/Applications/Kate-23.08-x86_64.AppImage"),
                                          AppImageFixture::app(QStringLiteral("org.kde.kate"), QStringLiteral("Kate"),
                                                               QStringLiteral("kate"))));
        } else if (app == QLatin1String("metainfo")) {
            fixture.tree.file(QStringLiteral("usr/share/metainfo/io.lumen.Reader.metainfo.xml"), reader);
        } else if (app == QLatin1String("user metainfo")) {
            fixture.tree.file(QStringLiteral("home/.local/share/metainfo/io.lumen.Reader.appdata.xml"), reader);
        }
        // Every data folder gets 8192 bytes.
        QStringList paths;
        for (const QString &item : std::as_const(data))
            paths.append(fixture.measuredFolder(probe, item, 8192));
        // An ordinary leftover is added in every row, and it must come out ticked whatever else
        // happens.
        const QString leftover = fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.gone"), 8192);

        QVERIFY(fixture.scanGhosts());
        QVERIFY(isGhostFile(fixture, leftover));
        QVERIFY(fixture.ghostFor(QStringLiteral("com.vendor.gone"))->selected);
        const QList<GhostApp> ghosts = fixture.service.ghosts();
        for (const QString &path : std::as_const(paths)) {
            // The test finds the group holding each path. "hidden" means no group holds it.
            const auto holding = std::find_if(ghosts.cbegin(), ghosts.cend(), [&path](const GhostApp &ghost) {
                return AppsFixture::paths(ghost.files).contains(path);
            });
            if (offered == QLatin1String("hidden")) {
                QVERIFY2(holding == ghosts.cend(), qPrintable(path));
                continue;
            }
            QVERIFY2(holding != ghosts.cend(), qPrintable(path));
            const bool ticked = offered == QLatin1String("ticked");
            // An offered group that is not ticked must look installed. Its tick state must also
            // match the tick state of every one of its files.
            QCOMPARE(holding->looksInstalled, !ticked);
            QCOMPARE(holding->selected, ticked);
            for (const AssociatedFile &file : holding->files)
                QCOMPARE(file.selected, ticked);
        }
    }

    // Leftovers under namespaces that unrelated apps share, beside one installed app of the namespace, and the data
    // a Flatpak left in ~/.var/app once a package of the same id replaced it. Each item is STATE:PATH, STATE one of
    // "ticked" (a leftover), "unticked" (offered, looking installed) and "hidden" (an installed app's).
    void leftoversUnderSharedNamespaces_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("items");
        // Each item is STATE:PATH, and section(':', 1) later takes just the path. Items that are
        // not hidden are compared as a sorted list, so the order of groups does not matter.
        QTest::newRow("com.github leftovers beside Flatseal")
            << "Flatseal" << QStringList{"ticked:.var/app/com.github.rafostar.Clapper",
                                         "unticked:.cache/com.github.rafostar.Clapper",
                                         "ticked:.var/app/com.github.wwmm.easyeffects",
                                         "unticked:.local/share/com.github.johnfactotum.Foliate",
                                         "unticked:.config/com.github.xournalpp.xournalpp",
                                         "ticked:.local/share/io.github.celluloid_player.Celluloid",
                                         "hidden:.var/app/com.github.tchx84.Flatseal",
                                         "hidden:.cache/com.github.tchx84.Flatseal.Helper",
                                         "hidden:.local/share/com.github.tchx84.Other"};
        // A desktop installed with the system (its shell) keeps its own data under its namespace; only ~/.var/app
        // holds nothing of it.
        QTest::newRow("org.gnome leftovers beside GNOME Shell and the Nautilus package")
            << "GNOME Shell"
            << QStringList{"ticked:.var/app/org.gnome.Lollypop",
                           "hidden:.local/share/org.gnome.Lollypop",
                           "hidden:.cache/org.gnome.Builder",
                           "hidden:.local/share/org.gnome.Shotwell",
                           "ticked:.var/app/org.gnome.Boxes",
                           "hidden:.config/org.gnome.World.Secrets",
                           "hidden:.cache/org.gnome.Nautilus",
                           "hidden:.local/share/org.gnome.Nautilus.Extension",
                           "unticked:.cache/com.github.rafostar.Clapper"};
        // One app of the namespace is not the desktop: what it does not claim is offered, unticked beside it.
        QTest::newRow("org.gnome leftovers beside the Nautilus package alone")
            << "Nautilus"
            << QStringList{"ticked:.var/app/org.gnome.Lollypop",
                           "unticked:.local/share/org.gnome.Lollypop",
                           "unticked:.cache/org.gnome.Builder",
                           "unticked:.local/share/org.gnome.Shotwell",
                           "ticked:.var/app/org.gnome.Boxes",
                           "unticked:.config/org.gnome.World.Secrets",
                           "hidden:.cache/org.gnome.Nautilus",
                           "hidden:.local/share/org.gnome.Nautilus.Extension",
                           "unticked:.cache/com.github.rafostar.Clapper"};
        // The Flatpak of the id claims only its own ~/.var/app folder. Other data under the
        // namespace is still offered unticked.
        QTest::newRow("org.gnome leftovers beside the Nautilus Flatpak")
            << "Nautilus Flatpak"
            << QStringList{"ticked:.var/app/org.gnome.Lollypop", "unticked:.local/share/org.gnome.Lollypop",
                           "unticked:.config/org.gnome.World.Secrets", "hidden:.var/app/org.gnome.Nautilus"};
        // A package of the id leaves the old Flatpak data ticked and hides the package's own data.
        // Another app of the same namespace is only marked as looking installed unless that
        // desktop's shell is installed.
        QTest::newRow("a Flatpak replaced by the package")
            << "okular package"
            << QStringList{"ticked:.var/app/org.kde.okular", "hidden:.local/share/org.kde.okular",
                           "unticked:.cache/org.kde.kdenlive", "ticked:.cache/org.gnome.Lollypop"};
        QTest::newRow("a Flatpak replaced by the package, on Plasma")
            << "okular package on Plasma"
            << QStringList{"ticked:.var/app/org.kde.okular", "hidden:.local/share/org.kde.okular",
                           "hidden:.cache/org.kde.kdenlive", "ticked:.cache/org.gnome.Lollypop"};
        QTest::newRow("freedesktop's namespace, nothing installed")
            << "nothing"
            << QStringList{"hidden:.cache/org.freedesktop.Tracker3.Miner.Files",
                           "hidden:.local/share/org.freedesktop.IBus", "ticked:.var/app/org.freedesktop.Piper",
                           "ticked:.cache/org.kde.kdenlive"};
        QTest::newRow("an AppImage of the id")
            << "Okular AppImage" << QStringList{"ticked:.var/app/org.kde.okular", "hidden:.cache/org.kde.okular"};
        // The Flatpak hides its own id, a dotted id below it and a dash suffix. "okularx" is a
        // different id and stays a leftover.
        QTest::newRow("the Flatpak of the id or one below it")
            << "Okular Flatpak"
            << QStringList{"hidden:.var/app/org.kde.okular", "hidden:.var/app/org.kde.okular.Plugin",
                           "hidden:.var/app/org.kde.okular-beta", "ticked:.var/app/org.kde.okularx",
                           "ticked:.var/app/org.kde.gwenview"};
    }
    void leftoversUnderSharedNamespaces()
    {
        QFETCH(QString, installed);
        QFETCH(QStringList, items);
        FakeSizeProbe probe;
        AppsFixture fixture;
        withSystemFolders(fixture);
        // flatpak deploys an app into the user installation under home/.local/share/flatpak.
        // package writes a desktop entry with Name and Exec into usr/share/applications.
        const auto flatpak = [&fixture](const char *id, const char *name) {
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                                   {QLatin1String(id), QLatin1String(name), QStringLiteral("1")});
        };
        const auto package = [&fixture](const char *id, const char *name, const char *exec) {
            fixture.tree.file(QStringLiteral("usr/share/applications/%1.desktop").arg(QLatin1String(id)),
                              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                                  .arg(QLatin1String(name), QLatin1String(exec))
                                  .toUtf8());
        };
        if (installed == QLatin1String("Flatseal")) {
            flatpak("com.github.tchx84.Flatseal", "Flatseal");
        } else if (installed == QLatin1String("Nautilus Flatpak")) {
            flatpak("org.gnome.Nautilus", "Files");
        } else if (installed == QLatin1String("Nautilus") || installed == QLatin1String("GNOME Shell")) {
            if (installed == QLatin1String("GNOME Shell"))
                package("org.gnome.Shell", "GNOME Shell", "/usr/bin/gnome-shell");
            flatpak("com.github.tchx84.Flatseal", "Flatseal");
            package("org.gnome.Nautilus", "Files", "nautilus --new-window %U");
            fixture.tree.file(QStringLiteral("usr/share/metainfo/org.gnome.Nautilus.metainfo.xml"),
                              AppImageFixture::metainfo(QStringLiteral("org.gnome.Nautilus"),
                                                        QStringLiteral("org.gnome.Nautilus.desktop")));
        } else if (installed.startsWith(QLatin1String("okular package"))) {
            package("org.kde.okular", "Okular", "okular %U");
            if (installed.endsWith(QLatin1String("on Plasma")))
                package("org.kde.plasmashell", "Plasma Desktop Workspace", "/usr/bin/plasmashell");
        } else if (installed == QLatin1String("Okular AppImage")) {
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            QVERIFY(AppImageFixture::make(fixture.home + QStringLiteral("/Applications/okular-23.08-x86_64.AppImage"),
                                          AppImageFixture::app(QStringLiteral("org.kde.okular"),
                                                               QStringLiteral("Okular"), QStringLiteral("okular"))));
        } else if (installed == QLatin1String("Okular Flatpak")) {
            flatpak("org.kde.okular", "Okular");
        }
        // The hidden items are created too, so the scan has to leave them out on its own.
        for (const QString &item : std::as_const(items))
            fixture.measuredFolder(probe, item.section(u':', 1), 8192);

        QVERIFY(fixture.scanGhosts());
        QStringList found;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files) {
                // On every offered file, looksInstalled is exactly the inverse of its tick.
                QCOMPARE(file.looksInstalled, !file.selected);
                // mid drops the home path and the slash after it, so the entry reads like an
                // item's PATH part.
                found.append((file.selected ? QStringLiteral("ticked:") : QStringLiteral("unticked:"))
                             + file.path.mid(fixture.home.size() + 1));
            }
            // A group is ticked while any of its files is, and warns while any looks installed.
            const auto any = [&ghost](bool AssociatedFile::*flag) {
                // The pointer to member lets one helper test either flag across the group's files.
                return std::any_of(ghost.files.cbegin(), ghost.files.cend(),
                                   [flag](const AssociatedFile &file) { return file.*flag; });
            };
            QCOMPARE(ghost.selected, any(&AssociatedFile::selected));
            QCOMPARE(ghost.looksInstalled, any(&AssociatedFile::looksInstalled));
        }
        QStringList offered;
        for (const QString &item : std::as_const(items)) {
            if (!item.startsWith(QLatin1String("hidden:")))
                offered.append(item);
        }
        // Sorting both lists makes the comparison independent of group and file order.
        found.sort();
        offered.sort();
        QCOMPARE(found, offered);
    }

    // Nothing of a group that looks installed is ticked until the user ticks the group.
    void resemblingGroupIsTickedOnlyByTheUser()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        withSystemFolders(fixture);
        // Only the desktop entry's Name, "Clash Verge", links it to the id's folders.
        fixture.tree.file(QStringLiteral("usr/share/applications/clash.desktop"),
                          QByteArray("[Desktop Entry]\nName=Clash Verge\nExec=clash-verge\n"));
        fixture.measuredFolder(probe, QStringLiteral(".config/io.github.clash-verge-rev.clash-verge-rev"), 8192);
        fixture.measuredFolder(probe, QStringLiteral(".cache/io.github.clash-verge-rev.clash-verge-rev"), 8192);
        fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.gone"), 8192);
        QVERIFY(fixture.scanGhosts());
        const QString id = QStringLiteral("io.github.clash-verge-rev.clash-verge-rev");
        // At first only the ordinary leftover is removable. Ticking the look-alike group ticks
        // each of its files and brings the count to 2.
        QCOMPARE(fixture.service.removableGhosts().size(), 1);
        // The display name comes from the last component with each dash-separated piece
        // capitalised, so it ends in "Rev".
        QCOMPARE(fixture.ghostFor(id)->inferredName, QStringLiteral("Clash Verge Rev"));
        fixture.service.toggleGhostSelection(fixture.ghostFor(id)->id);
        const GhostApp ticked = *fixture.ghostFor(id);
        QVERIFY(ticked.selected);
        for (const AssociatedFile &file : ticked.files)
            QVERIFY(file.selected);
        QCOMPARE(fixture.service.removableGhosts().size(), 2);
        // A file the user then unticks stays unticked when the group is ticked again.
        fixture.service.toggleGhostFile(fixture.ghostFor(id)->id, fixture.ghostFor(id)->files.first().id);
        // After these calls, the file unticked by hand stays unticked while the group's other file
        // keeps its tick.
        fixture.service.toggleGhostSelection(fixture.ghostFor(id)->id);
        fixture.service.toggleAllGhosts(false);
        QVERIFY(!fixture.ghostFor(id)->files.first().selected);
        QVERIFY(fixture.ghostFor(id)->files.last().selected);
    }

    // The system installation holds org.system.Viewer, whose data lives in ~/.var/app; each case leaves the
    // installation readable or not. Unreadable, nobody can tell which data there is an installed app's.
    void unreadableFlatpakInstallationLeavesAppDataAlone_data()
    {
        QTest::addColumn<QString>("installation");
        QTest::addColumn<bool>("leftoverOffered"); // the data of an app that is in no installation
        QTest::addColumn<bool>("logged");
        QTest::newRow("readable") << "readable" << true << false;
        // "file" puts a 10-byte file where the app folder should be. "loop" makes that folder a
        // link to itself. "mode 000" locks the whole folder, and "app mode 000" locks only the
        // Viewer deployment inside it.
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
        // The installed app's data and an unknown app's data both sit in ~/.var/app, while the
        // cache sits outside it.
        const QString installed = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.system.Viewer"), 8192);
        const QString gone = fixture.measuredFolder(probe, QStringLiteral(".var/app/org.example.Gone"), 8192);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/com.vendor.gone"), 8192);
        const QString apps = fixture.tree.path(QStringLiteral("system-flatpak/app"));
        QString locked;
        if (installation == QLatin1String("file")) {
            fixture.tree.file(QStringLiteral("system-flatpak/app"), 10);
        } else if (installation == QLatin1String("loop")) {
            // link() is given the link's own path as its target, so the link leads only back to
            // itself.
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
            // The guard is made only after chmod succeeds. It restores mode 0755 on any exit from
            // this block, including QSKIP and a failed check, so the tree can be cleaned up
            // afterwards.
            QVERIFY(::chmod(FileName::encode(locked).constData(), 0) == 0);
            const auto restore = qScopeGuard([&locked] { ::chmod(FileName::encode(locked).constData(), 0755); });
            // If the locked folder is still readable, as it is for root, mode 000 proves nothing,
            // so the case is skipped.
            if (::access(FileName::encode(locked).constData(), R_OK | X_OK) == 0)
                QSKIP("this user reads folders whatever their mode (root): the seam cases cover the rule");
            QVERIFY(fixture.scanGhosts());
        } else {
            QVERIFY(fixture.scanGhosts());
        }

        // Data in ~/.var/app for the installed Viewer is never offered. The unknown app's data
        // there is offered only in the readable cases. The cache outside ~/.var/app is offered in
        // every case.
        QVERIFY(!isGhostFile(fixture, installed));
        QCOMPARE(isGhostFile(fixture, gone), leftoverOffered);
        QVERIFY(isGhostFile(fixture, cache));
        // The message must match exactly, with the home's ~/.var/app and the system installation's
        // path filled in.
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
        // A bundle nested in another bundle's Contents/Library/LoginItems still counts as
        // installed. Its id covers ".cache/io.helperco.agent-x" through the dash-suffix walk.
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
        // The probe blocks on this folder, so the scan stalls once it reaches the folder.
        probe.setBlocking(blocking);
        fixture.measuredFolder(probe, QStringLiteral(".local/state/com.vendor.later"), 8192);
        fixture.measuredFolder(probe, QStringLiteral(".config/com.vendor.folder"), 8192);
        fixture.homeFile(QStringLiteral(".config/com.vendor.prefs"), 4000);

        fixture.service.scanGhosts();
        // The test waits up to 5 s for the scan to reach the blocking folder, cancels it, then
        // waits up to 10 s for the scan to end.
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(blocking); }, 5000));
        fixture.service.cancelGhostScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
        QStringList found;
        for (const GhostApp &ghost : fixture.service.ghosts())
            found.append(ghost.bundleID);
        found.sort();
        // The rows expect the folder measured before the stall and the config file, sized from its
        // attributes, to be kept. Every folder that was blocked or not yet measured is dropped.
        // hasScannedGhosts still turns true.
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

        // A second fixture shares the same probe and blocks on one of its own bundles during
        // loadInstalledApps.
        AppsFixture other;
        const QString bundle = other.bundle(QStringLiteral("Slow.app"), QStringLiteral("Slow"), QStringLiteral("com.v.s"));
        probe.setBlocking(bundle);
        other.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return probe.probedPaths().contains(bundle); }, 5000));

        fixture.service.cancelGhostScan();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isScanningGhosts(); }, 10000));
        // Cancelling the first scan must not release the other service's probe: 200 ms later it is
        // still loading. It is then cancelled so that the test can end.
        QTest::qWait(200);
        QVERIFY(other.service.isLoading());
        other.service.cancelInstalledScan();
        QVERIFY(QTest::qWaitFor([&] { return !other.service.isLoading(); }, 10000));
    }

    void equalGroupsKeepTheirFirstSeenOrder()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        // These four groups are the same size and are created out of alphabetical order.
        const QStringList names{"com.vendor.delta", "com.vendor.alpha", "com.vendor.kilo", "com.vendor.echo"};
        for (const QString &name : names)
            fixture.measuredFolder(probe, QStringLiteral(".cache/") + name, 8192);
        QVERIFY(fixture.scanGhosts());
        QStringList first;
        for (const GhostApp &ghost : fixture.service.ghosts())
            first.append(ghost.bundleID);
        // Three more scans must each give the order of the first scan.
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
        // No FakeSizeProbe is created here, so every size is measured from the disk.
        const QString cache = fixture.homeFolder(QStringLiteral(".cache/com.vendor.gone"), 50000);
        const QString odd = fixture.homeFolder(QStringLiteral(".cache/com.vendor.Odd_Name-2"), 30000);
        // A file name starting with a dash and holding quotes goes inside the odd folder and has
        // to be measured with the rest.
        fixture.tree.file(QStringLiteral("home/.cache/com.vendor.Odd_Name-2/-it's \"odd\""), 12000);
        const QString state = fixture.homeFile(QStringLiteral(".local/state/com.vendor.log"), 9000);
        // A name that is not UTF-8 is no reverse-domain id; inside a leftover it is measured all the same.
        const QString cafe = fixture.homeFolder(QStringLiteral(".var/app/com.vendor.cafe"), 20000);
        fixture.tree.file(FixtureTree::rawName("home/.var/app/com.vendor.cafe/caf\xe9"), 7000);
        const QString undecodable = fixture.tree.file(FixtureTree::rawName("home/.var/app/com.vendor.caf\xe9/data"), 20000);
        // The empty folder is never offered. A folder whose name is not UTF-8 is not offered
        // either, so its parent path is absent from sizes.
        const QString empty = fixture.tree.folder(QStringLiteral("home/.cache/com.vendor.empty"));
        QVERIFY(fixture.scanGhosts());
        QHash<QString, qint64> sizes;
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                sizes.insert(file.path, file.size);
        }
        // Exactly four paths are offered: the cache, the odd folder, the state file and the cafe
        // folder.
        QCOMPARE(sizes.keys().size(), 4);
        for (const QString &path : {cache, odd, state, cafe}) {
            // The process runner hands names over by their exact bytes.
            const ProcessResult du = ProcessRunner::instance().run(
                QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), path});
            QVERIFY(sizes.value(path) > 0);
            // du -sk prints kilobytes, then a tab, then the path. The first field times 1024 must
            // equal the reported size, so a du output of "52" means 53248 bytes. "--" stops the
            // dash-led name inside the odd folder from being read as an option.
            QCOMPARE(sizes.value(path), du.output.split('\t').first().toLongLong() * 1024);
        }
        QVERIFY(!sizes.contains(empty));
        QVERIFY(!sizes.contains(undecodable.left(undecodable.lastIndexOf(u'/'))));
    }
};

// The .moc include supplies the meta-object code for the Q_OBJECT class declared in this file.
QUILLMERE_TEST(GhostScanTest)
#include "tst_GhostScan.moc"
