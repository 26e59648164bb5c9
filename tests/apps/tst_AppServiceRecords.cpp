/*
 * Drives AppService's records of installed apps and ghosts (data left behind by removed apps)
 * through its public calls. populate lays out a fixture home with two bundles, data for one of
 * them and data for two gone IDs, gives each path a size through FakeSizeProbe, then loads the
 * apps and scans for ghosts. The selection and removal tests then work on the records that result.
 * Other tests cover size totals that saturate instead of overflowing, how AppLocations is derived
 * from environment variables, and a flag that emits its change signal only when its value changes.
 */
#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"

#include "apps/SaturatingSum.h"
#include "platform/FileName.h"

#include <limits>

class AppServiceRecordsTest : public QObject
{
    Q_OBJECT

private:
    // Two apps (one with a cache, its preferences and two "Other" items) and two ghosts.
    static void populate(AppsFixture &fixture, FakeSizeProbe &probe)
    {
        const QString one = fixture.bundle(QStringLiteral("One.app"), QStringLiteral("One"), QStringLiteral("com.v.one"));
        // Sizes come only from the probe. The 9000 and 8000 given to the two bundles add up to the
        // 17000 installed total checked later.
        probe.setSize(one, 9000);
        probe.setSize(fixture.bundle(QStringLiteral("Two.app"), QStringLiteral("Two"), QStringLiteral("com.v.two")), 8000);
        probe.setSize(fixture.homeFolder(QStringLiteral(".cache/com.v.one")), 4096);
        probe.setSize(fixture.homeFolder(QStringLiteral(".config/com.v.one")), 4096);
        probe.setSize(fixture.homeFolder(QStringLiteral(".local/state/com.v.one")), 4096);
        // The desktop entry's Exec names a program inside One.app, which ties this entry to One.
        probe.setSize(fixture.tree.file(QStringLiteral("home/.local/share/applications/com.v.one.desktop"),
                                        "[Desktop Entry]\nExec=" + one.toUtf8() + "/Contents/MacOS/One\n"),
                      4096);
        // com.gone.a gets two folders (8192 and 4096) and com.gone.b gets one (4096), 16384 in
        // all, which is the ghost total checked later.
        probe.setSize(fixture.homeFolder(QStringLiteral(".cache/com.gone.a")), 8192);
        probe.setSize(fixture.homeFolder(QStringLiteral(".var/app/com.gone.a")), 4096);
        probe.setSize(fixture.homeFolder(QStringLiteral(".cache/com.gone.b")), 4096);
        QVERIFY(fixture.load());
        QVERIFY(fixture.scanGhosts());
        // Two ghosts for three folders: each gone ID forms one group, however many folders it has.
        QCOMPARE(fixture.service.apps().size(), 2);
        QCOMPARE(fixture.service.ghosts().size(), 2);
    }

private Q_SLOTS:
    // Every toggle names its target by ID. An unknown app ID, an unknown file ID, or a category
    // the app has no file in changes nothing and emits no appsChanged.
    void appMarksByIdOnly()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        populate(fixture, probe);
        AppService &service = fixture.service;
        QSignalSpy changed(&service, &AppService::appsChanged);
        // A copy taken before any toggle, so its file IDs and categories keep their loaded values
        // while the service's own record changes.
        const RealInstalledApp one = *fixture.appNamed(QStringLiteral("One"));

        service.toggleAppSelection(QUuid::createUuid());
        service.toggleAssociatedFile(one.id, QUuid::createUuid());
        service.toggleAssociatedCategory(one.id, QStringLiteral("Container"));
        QCOMPARE(changed.size(), 0);

        // One starts unselected, so a single toggle selects it while Two stays unselected.
        service.toggleAppSelection(one.id);
        QVERIFY(service.app(one.id)->selected);
        QVERIFY(!fixture.appNamed(QStringLiteral("Two"))->selected);
        // As the checks show, passing false selects every app and passing true clears them all.
        service.toggleAllApps(false);
        QVERIFY(fixture.appNamed(QStringLiteral("Two"))->selected);
        service.toggleAllApps(true);
        QVERIFY(!service.app(one.id)->selected);

        QCOMPARE(one.associatedFiles.at(2).category, QStringLiteral("Other"));
        QCOMPARE(one.associatedFiles.at(3).category, QStringLiteral("Other"));
        service.toggleAssociatedFile(one.id, one.associatedFiles.at(2).id);
        QCOMPARE(service.app(one.id)->associatedFiles.at(2).selected, false);
        // Not all "Other" files ticked: the category's box ticks them all, then unticks them all.
        service.toggleAssociatedCategory(one.id, QStringLiteral("Other"));
        QVERIFY(service.app(one.id)->associatedFiles.at(2).selected && service.app(one.id)->associatedFiles.at(3).selected);
        service.toggleAssociatedCategory(one.id, QStringLiteral("Other"));
        QVERIFY(!service.app(one.id)->associatedFiles.at(2).selected && !service.app(one.id)->associatedFiles.at(3).selected);
        // File 0 is outside "Other", so the category toggles leave it ticked.
        QVERIFY(service.app(one.id)->associatedFiles.at(0).selected);

        // 17000 is 9000 + 8000, the two bundles' probed sizes; their data files are not added.
        QCOMPARE(service.installedTotalSize(), 17000);
        // The unknown ID in the list is skipped, so only One is removed.
        service.removeApps({one.id, QUuid::createUuid()});
        QCOMPARE(service.apps().size(), 1);
        QVERIFY(!service.app(one.id));
    }

    // Ghosts are loaded selected, so one toggle unselects a. Unknown IDs in toggles and removals
    // change nothing and emit no ghostsChanged.
    void ghostMarksAndRemovals()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        populate(fixture, probe);
        AppService &service = fixture.service;
        const GhostApp a = *fixture.ghostFor(QStringLiteral("com.gone.a"));
        const GhostApp b = *fixture.ghostFor(QStringLiteral("com.gone.b"));
        QSignalSpy changed(&service, &AppService::ghostsChanged);
        service.toggleGhostSelection(QUuid::createUuid());
        service.toggleAllGhostFiles(QUuid::createUuid());
        service.removeGhosts({QUuid::createUuid()});
        QCOMPARE(changed.size(), 0);

        service.toggleGhostSelection(a.id);
        QVERIFY(!service.ghost(a.id)->selected);
        // As with apps, passing false selects every ghost.
        service.toggleAllGhosts(false);
        QVERIFY(service.ghost(a.id)->selected && service.ghost(b.id)->selected);

        // Unticking a's first file leaves its files mixed. The next toggleAllGhostFiles then ticks
        // them all, and the one after it unticks them all.
        service.toggleGhostFile(a.id, a.files.first().id);
        QVERIFY(!service.ghost(a.id)->files.first().selected);
        service.toggleAllGhostFiles(a.id);
        QVERIFY(service.ghost(a.id)->files.first().selected && service.ghost(a.id)->files.last().selected);
        service.toggleAllGhostFiles(a.id);
        QVERIFY(!service.ghost(a.id)->files.last().selected);
        // a's first file is in "Container", so toggling that category ticks it again.
        service.toggleGhostCategory(a.id, QStringLiteral("Container"));
        QVERIFY(service.ghost(a.id)->files.first().selected);

        // 8192 + 4096 for a's two folders plus 4096 for b's one, 16384 in all.
        QCOMPARE(service.ghostTotalSize(), 8192 + 4096 + 4096);
        // A group keeps the files still on disk and leaves the list once it has none.
        service.removeGhostFiles({a.files.first().id, b.files.first().id});
        // b lost its only file and left the list; a kept its second file.
        QCOMPARE(service.ghosts().size(), 1);
        QCOMPARE(service.ghost(a.id)->files.size(), 1);
    }

    // saturatingAdd and both totalSize methods stop at the largest qint64 instead of wrapping:
    // (max − 1) + 5 gives max, (max − 10) + 20 + 20 gives max, and two files of max give max.
    void totalsStopAtTheLargestSize()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        QCOMPARE(saturatingAdd(max - 1, 5), max);
        RealInstalledApp app;
        app.size = max - 10;
        app.cacheSize = 20;
        app.supportSize = 20;
        QCOMPARE(app.totalSize(), max);
        GhostApp ghost;
        ghost.files.append(AssociatedFile::make(QStringLiteral("/a"), QStringLiteral("Cache"), max, {}));
        ghost.files.append(AssociatedFile::make(QStringLiteral("/b"), QStringLiteral("Cache"), max, {}));
        QCOMPARE(ghost.totalSize(), max);
    }

    // Derives AppLocations from the environment. Relative entries in the XDG lists and in PATH are
    // dropped, an unset or relative variable falls back to a home-based default, and duplicate
    // installations are listed once.
    void locationsComeFromTheEnvironment()
    {
        ScopedEnvironment environment;
        environment.set("HOME", QByteArray("/home/u"));
        environment.set("XDG_DATA_HOME", QByteArray("/home/u/data"));
        environment.set("XDG_CONFIG_HOME", QByteArray("relative/is/ignored"));
        environment.set("XDG_DATA_DIRS", QByteArray("/opt/share:relative:/usr/share"));
        // std::nullopt unsets a variable, so the defaults for an unset variable are exercised.
        environment.set("XDG_CONFIG_DIRS", std::nullopt);
        environment.set("FLATPAK_USER_DIR", std::nullopt);
        environment.set("FLATPAK_SYSTEM_DIR", QByteArray("/srv/flatpak"));
        environment.set(AppService::ApplicationsRootVariable, std::nullopt);
        environment.set("PATH", QByteArray("/home/u/.cargo/bin:relative:/usr/bin:/usr/games"));
        environment.set("USER", QByteArray("u"));
        FixtureTree tree;
        tree.file(
            QStringLiteral("flatpak/installations.d/extra.conf"),
            QByteArray("[Installation \"extra\"]\nPath=/srv/extra\n[Installation \"same\"]\nPath=/srv/flatpak\n"));
        // FLATPAK_CONFIG_DIR points at a tree whose installations.d declares /srv/extra and also
        // /srv/flatpak again, the same path FLATPAK_SYSTEM_DIR gives.
        environment.set("FLATPAK_CONFIG_DIR", FileName::encode(tree.path(QStringLiteral("flatpak"))));
        const AppLocations defaults = AppService().locations();
        QCOMPARE(defaults.bundleRoots, (QStringList{"/Applications", "/home/u/Applications"}));
        QCOMPARE(defaults.configHome, QStringLiteral("/home/u/.config"));
        // With FLATPAK_USER_DIR unset, the user installation is flatpak under XDG_DATA_HOME.
        QCOMPARE(defaults.userFlatpak, QStringLiteral("/home/u/data/flatpak"));
        QCOMPARE(defaults.systemFlatpak, QStringLiteral("/srv/flatpak"));
        QCOMPARE(defaults.appImageFolders,
                 (QStringList{"/home/u/Applications", "/home/u/AppImages", "/home/u/.local/bin", "/home/u/bin"}));
        // User first, then system, then declared. The "same" installation repeats /srv/flatpak and
        // is not listed twice.
        QCOMPARE(defaults.flatpakInstallations(), (QStringList{"/home/u/data/flatpak", "/srv/flatpak", "/srv/extra"}));
        // Applications folders run over the data home, then each data dir in order, then each
        // installation's exports; the relative data dir is absent.
        QCOMPARE(defaults.applicationsFolders(),
                 (QStringList{"/home/u/data/applications", "/opt/share/applications", "/usr/share/applications",
                              "/home/u/data/flatpak/exports/share/applications",
                              "/srv/flatpak/exports/share/applications", "/srv/extra/exports/share/applications"}));
        // PATH's absolute entries come first in their order, then the fallback folders PATH does
        // not already hold.
        QCOMPARE(defaults.programFolders,
                 (QStringList{"/home/u/.cargo/bin", "/usr/bin", "/usr/games", "/home/u/bin", "/home/u/.local/bin",
                              "/usr/local/bin", "/bin"}));
        // The per-user mount folders take the user name from USER ("u").
        QCOMPARE(defaults.mountFolders, (QStringList{"/media", "/media/u", "/run/media/u", "/mnt"}));
        QCOMPARE(defaults.desktopFolder, QStringLiteral("/home/u/Desktop"));
        // With XDG_CONFIG_DIRS unset, the system autostart folder is /etc/xdg/autostart. Once it
        // is set, each absolute entry adds its own autostart folder in order.
        QCOMPARE(defaults.autostartFolders(), (QStringList{"/home/u/.config/autostart", "/etc/xdg/autostart"}));
        QCOMPARE(defaults.downloadFolders, (QStringList{"/home/u/Downloads", "/home/u/Desktop"}));
        environment.set("XDG_CONFIG_DIRS", QByteArray("/etc/xdg/xdg-plasma:relative:/etc/xdg"));
        QCOMPARE(AppService().locations().autostartFolders(),
                 (QStringList{"/home/u/.config/autostart", "/etc/xdg/xdg-plasma/autostart", "/etc/xdg/autostart"}));

        // The applications root variable replaces /Applications in the roots. setHomePath moves
        // the home-based paths to /home/v, and the system Flatpak path comes back empty.
        environment.set(AppService::ApplicationsRootVariable, QByteArray("/tmp/fixture root"));
        AppService service;
        service.setHomePath(QStringLiteral("/home/v"));
        QCOMPARE(service.applicationRoots(), (QStringList{"/tmp/fixture root", "/home/v/Applications"}));
        QCOMPARE(service.locations().systemFlatpak, QString());
        QCOMPARE(service.locations().dataHome, QStringLiteral("/home/v/.local/share"));
    }

    // Setting the same value twice emits openOnGhostsTabChanged once; the value is kept after both
    // calls.
    void ghostsTabRequestIsHeld()
    {
        AppService service;
        QSignalSpy changed(&service, &AppService::openOnGhostsTabChanged);
        service.setOpenOnGhostsTab(true);
        service.setOpenOnGhostsTab(true);
        QVERIFY(service.openOnGhostsTab());
        QCOMPARE(changed.size(), 1);
    }
};

QUILLMERE_TEST(AppServiceRecordsTest)
#include "tst_AppServiceRecords.moc"
